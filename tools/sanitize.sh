#!/usr/bin/env bash
# Builds the whole tree with a sanitizer and runs the test suite under it, with the checks that
# each suppression still lets a fault of ours through (tools/sanitizer-checks/).
#
#   bash tools/sanitize.sh address     AddressSanitizer with UndefinedBehaviorSanitizer
#   bash tools/sanitize.sh thread      ThreadSanitizer
#
# CXX=clang++ (with CC=clang) builds with clang instead of the default compiler. The build goes
# to build-<sanitizer>[-clang]/; extra arguments go to ctest (e.g. -R core). BUILD_TARGETS="a b"
# builds only those targets (CI links tools/depcheck and one test program that way; give ctest
# a -R that picks their tests). Exits non-zero on any failure or sanitizer report.
#
# Instrumented code runs several times slower (ThreadSanitizer the most), more so on a busy
# machine, so the tests' time limits are stretched by a factor: FYRNE_TEST_TIME_SCALE, 4 for
# address and 8 for thread unless set (see cmake/FyrneTesting.cmake).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

kind=${1:-}
shift || true
case "$kind" in
  address) sanitizers=address,undefined scale=4 test_gb=1 ;;
  thread) sanitizers=thread scale=8 test_gb=2 ;;
  *) echo "usage: bash tools/sanitize.sh address|thread [ctest arguments]" >&2; exit 2 ;;
esac

prefix=$(bash tools/setup.sh | tail -n 1)
[[ -d "$prefix" ]] || { echo "sanitize: tools/setup.sh did not print its prefix" >&2; exit 1; }
build="$root/build-$kind"
source "$root/tools/build-env.sh"
choose_compiler
configure=(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFYRNE_BUILD_TESTS=ON
  -DFYRNE_SANITIZER="$sanitizers" -DCMAKE_C_FLAGS=-fno-sanitize-recover=all
  -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=all -DFYRNE_TEST_TIME_SCALE="${FYRNE_TEST_TIME_SCALE:-$scale}"
  -DCMAKE_PREFIX_PATH="$prefix" "${compilers[@]}" "${launcher[@]}")
if [[ -f "$build/CMakeCache.txt" && "$(cat "$build/.deps-prefix" 2>/dev/null)" != "$prefix" ]]; then
  configure+=(--fresh)
fi
"${configure[@]}"
echo "$prefix" >"$build/.deps-prefix"
# How many jobs of $1 GB each the memory available now holds: at least one, at most one per
# processor.
jobs_for_memory() {
  local jobs
  jobs=$(awk -v gb="$1" '/^MemAvailable:/ { print int($2 / (gb * 1048576)) }' /proc/meminfo)
  echo $((jobs < 1 ? 1 : jobs > $(nproc) ? $(nproc) : jobs))
}
# An instrumented compile of a large test file takes up to 2 GB: one job per 2 GB available, so
# the build is not cut short by the out-of-memory killer. BUILD_JOBS=n sets it (a shared machine).
jobs=${BUILD_JOBS:-$(jobs_for_memory 2)}
targets=()
for target in ${BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$jobs" "${targets[@]}"

# Reports stop the test that caused them; the suppressions name reports from uninstrumented
# system libraries only, each with its reason.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp}
# GLib's slice allocator hands freed blocks to other threads through magazines of its own, which
# ThreadSanitizer cannot see (it took a block that one SVG-decoding worker freed and another got
# for a race); with this every block comes from malloc, whose hand-over it sees.
export G_SLICE=${G_SLICE:-always-malloc}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp}
# An instrumented test process takes many times the memory it would (an end-to-end test under
# ThreadSanitizer about 1 GB, up to 1.5 GB at its peak, beside the servers it starts): one test per
# $test_gb GB available once the build is done, at most one per processor, so that tests running
# beside each other neither crawl past their time limits nor meet the out-of-memory killer on a
# smaller or busier machine. TEST_JOBS=n sets it.
export TEST_JOBS=${TEST_JOBS:-$(jobs_for_memory "$test_gb")}
echo "sanitize: $TEST_JOBS tests at a time ($(awk '/^MemAvailable:/ { printf "%.1f", $2 / 1048576 }' /proc/meminfo) GB available, $(nproc) processors)"
cd "$build"
run_tests "$@"
