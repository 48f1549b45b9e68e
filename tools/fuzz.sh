#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (address and undefined-behaviour sanitizers)
# in build-fuzz/ and runs each one.
#
#   bash tools/fuzz.sh            every target for 60 seconds
#   bash tools/fuzz.sh 600        every target for 600 seconds
#   bash tools/fuzz.sh 0          replays the committed corpus once (a quick check)
#   bash tools/fuzz.sh 60 zip_read path      only the named targets
#
# FUZZ_JOBS=n runs n targets at a time (default 1); BUILD_JOBS=n compiles with n jobs (default
# one per processor). New inputs go to
# build-fuzz/corpus/<target>/, crashes, leaks and stalls to build-fuzz/findings/<target>/,
# each target's output to build-fuzz/logs/<target>.log. A target's process still running 120 s
# after its time is stopped and counts as failed. Exits non-zero when a target failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

seconds=${1:-60}
shift || true
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz: the time must be a whole number of seconds" >&2; exit 2; }
jobs=${FUZZ_JOBS:-1}

prefix=$(bash tools/setup.sh | tail -n 1)
[[ -d "$prefix" ]] || { echo "fuzz: tools/setup.sh did not print its prefix" >&2; exit 1; }
build="$root/build-fuzz"
source "$root/tools/build-env.sh"
sanitizers=fuzzer-no-link,address,undefined
configure=(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFYRNE_BUILD_FUZZERS=ON
  -DFYRNE_SANITIZER="$sanitizers" -DCMAKE_C_FLAGS=-fno-sanitize-recover=all
  -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=all -DCMAKE_PREFIX_PATH="$prefix" "${launcher[@]}")
if [[ -f "$build/CMakeCache.txt" && "$(cat "$build/.deps-prefix" 2>/dev/null)" != "$prefix" ]]; then
  configure+=(--fresh)
fi
"${configure[@]}" >/dev/null
echo "$prefix" >"$build/.deps-prefix"
cmake --build "$build" -j "${BUILD_JOBS:-$(nproc)}" --target fuzzers

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  # A target's source defines the fuzzer entry point; the others are shared support (the replay
  # program's main only declares and calls it).
  for source in fuzz/*.cpp; do
    grep -Eq '^extern "C" int LLVMFuzzerTestOneInput\(.*\) *\{' "$source" &&
      targets+=("$(basename "$source" .cpp)")
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# The suite's leak suppressions and those only the damaged inputs reach (tools/lsan-fuzz.supp).
cat "$root/tools/lsan.supp" "$root/tools/lsan-fuzz.supp" >"$build/lsan.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$build/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Each target's process is stopped when it runs this long past its time (TERM, then KILL 30 s
# later): libFuzzer ends by itself at -max_total_time, but a process stuck in its own timeout or
# crash handler (seen on a loaded machine) would otherwise hold the whole run. The margin covers
# the replay of the inputs kept from earlier runs before fuzzing starts, on a loaded machine.
limit=$((seconds + 120))

# One target with its seeds and dictionary: those of its own name, or else its family's
# (zip_read uses corpus/zip/ and dict/zip.dict); a 10 s limit per input catches stalls.
# Returns 124 when the target's process had to be stopped (timeout(1)'s status).
run_target() {
  local name=$1 binary="$build/fuzz/fuzz_$1" seeds="fuzz/corpus/$1" args=()
  [[ -d "$seeds" ]] || seeds="fuzz/corpus/${name%%_*}"
  local corpus="$build/corpus/$name" findings="$build/findings/$name" log="$build/logs/$name.log"
  mkdir -p "$corpus" "$findings" "$build/logs"
  [[ -x "$binary" ]] || { echo "fuzz: no target $name" >&2; return 1; }
  for dict in "fuzz/dict/$name.dict" "fuzz/dict/${name%%_*}.dict"; do
    if [[ -f "$dict" ]]; then
      args+=("-dict=$dict")
      break
    fi
  done
  args+=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "-artifact_prefix=$findings/")
  local status=0
  if [[ "$seconds" -eq 0 ]]; then
    timeout --kill-after=30 "$limit" "$binary" "${args[@]}" -runs=0 "$seeds" >"$log" 2>&1 || status=$?
  else
    timeout --kill-after=30 "$limit" "$binary" "${args[@]}" -max_total_time="$seconds" "$corpus" "$seeds" \
      >"$log" 2>&1 || status=$?
  fi
  # timeout(1) says 137 when its TERM was not enough and it killed the process.
  ((status == 137)) && status=124
  return "$status"
}

for name in "${targets[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do
    wait -n || true
  done
  mkdir -p "$build/logs"
  (status=0; run_target "$name" || status=$?; echo "$status") >"$build/logs/$name.status" &
done
wait

status=0
for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  result=$(cat "$build/logs/$name.status")
  if [[ "$result" == 0 ]]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $name passed ($runs runs)"
  elif [[ "$result" == 124 ]]; then
    echo "fuzz: $name FAILED: its process was still running after $limit s and was stopped, see $log" >&2
    status=1
  else
    echo "fuzz: $name FAILED, see $log and $build/findings/$name/" >&2
    status=1
  fi
done
exit "$status"
