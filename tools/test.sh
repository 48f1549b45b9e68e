#!/usr/bin/env bash
# Builds everything (tests and benchmarks) and runs the tests. Does all set-up itself: on a fresh
# Debian 12 machine it first installs the dependencies through tools/setup.sh.
#
#   bash tools/test.sh              configure build/, build all targets, run ctest
#   bash tools/test.sh -R json      extra arguments go to ctest
#   CXX=clang++ CC=clang bash tools/test.sh     the same with clang, in build-clang++/
#   FYRNE_WARNINGS_AS_ERRORS=ON bash tools/test.sh   compiler warnings fail the build (CI does this)
#   FYRNE_DEBUG_INFO=lines bash tools/test.sh  the libraries and doravin with line tables only
#                                               (-g1, as the test programs are): a fifth less of
#                                               their compile time, backtraces keep file and line
#                                               (CI does this; the default "full" is -g)
#
# The tests run under one Xvfb server (xvfb-run -a) with Vulkan forced onto Mesa's lavapipe, so
# windows and the GPU work without a screen or graphics card. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

prefix=$(bash tools/setup.sh | tail -n 1)
[[ -d "$prefix" ]] || { echo "test: tools/setup.sh did not print its prefix" >&2; exit 1; }

build="$root/build"
case "${FYRNE_DEBUG_INFO:-full}" in
  full) debug=-g ;;
  lines) debug=-g1 ;;
  *) echo "test: FYRNE_DEBUG_INFO is full or lines" >&2; exit 2 ;;
esac
source "$root/tools/build-env.sh"
choose_compiler
configure=(cmake -S "$root" -B "$build" -G Ninja -DFYRNE_BUILD_TESTS=ON -DFYRNE_BUILD_BENCHMARKS=ON
  -DFYRNE_WARNINGS_AS_ERRORS="${FYRNE_WARNINGS_AS_ERRORS:-OFF}" -DCMAKE_PREFIX_PATH="$prefix" "${compilers[@]}"
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $debug -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 $debug -DNDEBUG"
  "${launcher[@]}")
# A new dependency prefix (tools/setup.sh changed) starts the CMake cache afresh, so no package
# is still found in the old prefix.
if [[ -f "$build/CMakeCache.txt" && "$(cat "$build/.deps-prefix" 2>/dev/null)" != "$prefix" ]]; then
  configure+=(--fresh)
fi
"${configure[@]}"
echo "$prefix" >"$build/.deps-prefix"
cmake --build "$build" -j "$(nproc)"

cd "$build"
run_tests "$@"
