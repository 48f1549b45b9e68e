# Sourced by tools/test.sh, tools/run.sh, tools/sanitize.sh and tools/fuzz.sh after tools/setup.sh
# printed its prefix ($prefix): compiles through ccache, with the cache beside the dependency
# prefixes (outside the tree), so a clean clone on a warm machine recompiles only what changed.
# Paths under the checkout are hashed relative to it, so clones in other folders share the cache.
cache_root=$(dirname "$prefix")
export CCACHE_DIR="$cache_root/ccache"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

tools_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Runs ctest in the current build folder the way every test run sees the machine: under one Xvfb
# server (xvfb-run -a) with Vulkan forced onto Mesa's lavapipe, so windows and the GPU work
# without a screen or graphics card. Each window keeps its own contents there, however the
# windows of tests running beside it cover it (tools/keep-window-contents.py). Arguments go to
# ctest.
run_tests() {
  export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
  xvfb-run -a -s "-screen 0 1920x1080x24" python3 "$tools_dir/keep-window-contents.py" \
    ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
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
