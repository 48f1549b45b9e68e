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

prefix=$(bash tools/setup.sh | tail -n 1)
build="$root/build"
source "$root/tools/build-env.sh"
configure=(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "${launcher[@]}")
if [[ -f "$build/CMakeCache.txt" && "$(cat "$build/.deps-prefix" 2>/dev/null)" != "$prefix" ]]; then
  configure+=(--fresh)
fi
"${configure[@]}" >/dev/null
echo "$prefix" >"$build/.deps-prefix"

# The whole list first: grep -q stops reading at its match, and under pipefail the build tool's
# broken pipe would count as no match.
targets=$(cmake --build "$build" --target help)
if ! grep -q '^doravin:' <<<"$targets"; then
  echo "run: the program is not built yet (the tree has no target named doravin)."
  exit 0
fi
cmake --build "$build" -j "$(nproc)" --target doravin
program=$(find "$build" -type f -name doravin -perm -u+x -not -path '*/CMakeFiles/*' | head -n 1)
[[ -n "$program" ]] || { echo "run: built doravin but cannot find the executable under $build" >&2; exit 1; }

if [[ -z "${DORAVIN_CLOUD_API_ENDPOINT:-}" && -z "${DORAVIN_SIGNIN_ENDPOINT:-}" ]]; then
  # The demo starts Xvfb itself when there is no display.
  exec python3 "$root/tools/demo/demo.py" --program "$program" --folder "$build/demo" \
    --modules "$prefix/share/signin-server/node_modules" -- "$@"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display; running doravin under Xvfb" >&2
  # A hardware driver cannot present to Xvfb: the tests' software Vulkan driver (lavapipe) does.
  export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@"
fi
exec "$program" "$@"
