# Sourced by tools/test.sh and tools/run.sh after tools/setup.sh printed its prefix ($prefix):
# compiles through ccache, with the cache beside the dependency prefixes (outside the tree), so a
# clean clone on a warm machine recompiles only what changed. Paths under the checkout are hashed
# relative to it, so clones in other folders share the cache.
cache_root=$(dirname "$prefix")
export CCACHE_DIR="$cache_root/ccache"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
