# Sourced by tools/test.sh, tools/run.sh, tools/sanitize.sh and tools/fuzz.sh after tools/setup.sh
# printed its prefix ($prefix): compiles through ccache, with the cache beside the dependency
# prefixes (outside the tree), so a clean clone on a warm machine recompiles only what changed
# (but for the unity batches of the libraries and test programs, which name the clone's absolute
# paths).
# Paths under the checkout are hashed relative to it, so clones in other folders share the cache.
cache_root=$(dirname "$prefix")
export CCACHE_DIR="$cache_root/ccache"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
# Objects built with a precompiled header are cached only with these (cmake/FyrnePrecompiledHeaders.cmake).
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

tools_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Runs ctest in the current build folder the way every test run sees the machine: under one Xvfb
# server (xvfb-run -a) with Vulkan forced onto Mesa's lavapipe, so windows and the GPU work
# without a screen or graphics card. Each window keeps its own contents there, however the
# windows of tests running beside it cover it (tools/keep-window-contents.py). That server has no
# session bus, and the tests talk to none: without an address libdbus, asked by SDL, would try to
# start a bus for the display, fail (no dbus-launch) and lose the buffer it read the failure into
# (a leak report in every window test under the sanitizers); it refuses the address "disabled:" at
# once, and SDL goes on without D-Bus as before. Arguments go to ctest. After a failure the run
# ends with each failed test's first failure messages (tools/failure-summary.py): ctest prints a
# test's output where it ended, far from the end when it was not among the last. Runs one test
# per processor at a time, or TEST_JOBS (tools/sanitize.sh sets it by the memory available).
run_tests() {
  export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
  export DBUS_SESSION_BUS_ADDRESS=disabled:
  local status=0
  xvfb-run -a -s "-screen 0 1920x1080x24" python3 "$tools_dir/keep-window-contents.py" \
    ctest --output-on-failure --no-tests=error -j "${TEST_JOBS:-$(nproc)}" "$@" || status=$?
  if ((status != 0)); then
    python3 "$tools_dir/failure-summary.py" Testing/Temporary/LastTest.log
  fi
  return "$status"
}

# With CXX set (and CC, e.g. CXX=clang++ CC=clang), builds with that compiler into a folder of
# its own, $build-<compiler> (build-clang++/), so its objects never mix with the default's. Sets
# $build and the CMake arguments $compilers.
choose_compiler() {
  compilers=()
  if [[ -n "${CXX:-}" ]]; then
    build+="-$(basename "$CXX")"
    compilers=(-DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_C_COMPILER="${CC:-cc}")
  fi
}

# Runs a build command (the remaining arguments) with its whole output appended to the file $1,
# showing only the build tool's progress ("[done/total]" lines): one line rewritten in place on
# a terminal, a line at every tenth of the steps otherwise. Returns the command's status.
build_with_progress() {
  local log=$1 line shown=-1 tenth
  shift
  local interactive=false
  [[ -t 1 ]] && interactive=true
  "$@" 2>&1 | {
    while IFS= read -r line; do
      printf '%s\n' "$line" >&3
      # "[0/2]" is the build tool checking whether CMake must run again.
      [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] && ((BASH_REMATCH[1] > 0)) || continue
      if $interactive; then
        printf '\r  %s of %s steps' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
        shown=0
      else
        tenth=$((BASH_REMATCH[1] * 10 / BASH_REMATCH[2]))
        # The count starts again after the build tool re-ran CMake.
        ((BASH_REMATCH[1] == 1)) && shown=-1
        if ((tenth > shown)); then
          shown=$tenth
          printf '  %s of %s steps\n' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
        fi
      fi
    done 3>>"$log"
    if $interactive && ((shown == 0)); then
      printf '\r\033[K'
    fi
  }
  return "${PIPESTATUS[0]}"
}
