#!/usr/bin/env bash
# Builds and runs the program doravin. Does all set-up itself (tools/setup.sh).
#
#   bash tools/run.sh [arguments for doravin]
#
# With DORAVIN_CLOUD_API_ENDPOINT or DORAVIN_SIGNIN_ENDPOINT set, doravin runs against that service
# in the user's own folders. With neither set it runs as the demo (tools/demo/demo.py): against
# stand-in servers on this machine, with its own home and XDG folders under build/demo.
# Without a desktop session (no DISPLAY and no WAYLAND_DISPLAY) the program runs under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

say() { printf 'run: %s\n' "$*"; }

say "setting up dependencies (tools/setup.sh; the first time installs packages and builds libraries)"
prefix=$(bash tools/setup.sh | tail -n 1)
build="$root/build"
source "$root/tools/build-env.sh"
mkdir -p "$build"
log="$build/run-build.log"
: >"$log"

# The build tool re-runs CMake by itself when a CMakeLists.txt or a globbed folder changed, so
# configuring is needed only without a build folder or with a new dependency prefix (then afresh,
# so no package is still found in the old one).
if [[ ! -f "$build/build.ninja" || "$(cat "$build/.deps-prefix" 2>/dev/null)" != "$prefix" ]]; then
  configure=(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "${launcher[@]}")
  [[ -f "$build/CMakeCache.txt" ]] && configure+=(--fresh)
  say "configuring the build in $build"
  if ! "${configure[@]}" >>"$log" 2>&1; then
    cat "$log" >&2
    say "configuring failed (the output above is kept in $log)" >&2
    exit 1
  fi
  echo "$prefix" >"$build/.deps-prefix"
fi

if ! grep -q '^build doravin: phony' "$build/build.ninja"; then
  echo "run: the program is not built yet (the tree has no target named doravin)."
  exit 0
fi
program="$build/doravin/doravin"
if [[ -x "$program" ]]; then
  say "building doravin (only what changed; log: $log)"
else
  say "building doravin: the first build takes several minutes (log: $log)"
fi
if ! build_with_progress "$log" cmake --build "$build" -j "$(nproc)" --target doravin; then
  cat "$log" >&2
  say "the build failed (the output above is kept in $log)" >&2
  exit 1
fi
[[ -x "$program" ]] || { echo "run: built doravin but cannot find the executable $program" >&2; exit 1; }

if [[ -z "${DORAVIN_CLOUD_API_ENDPOINT:-}" && -z "${DORAVIN_SIGNIN_ENDPOINT:-}" ]]; then
  # The demo starts Xvfb itself when there is no display. Debian's own interpreter, as in the
  # demo's test: tools/setup.sh installs for it, and it starts at once where a version manager's
  # python3 on PATH takes seconds.
  exec /usr/bin/python3 "$root/tools/demo/demo.py" --program "$program" --folder "$build/demo" \
    --modules "$prefix/share/signin-server/node_modules" -- "$@"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display; running doravin under Xvfb" >&2
  # A hardware driver cannot present to Xvfb: the tests' software Vulkan driver (lavapipe) does.
  export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@"
fi
exec "$program" "$@"
