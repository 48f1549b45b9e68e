#!/usr/bin/env bash
# Installs every dependency of doravin (the fyrne framework and the qeth application) on a
# Debian 12 (bookworm) x86-64 machine, and builds the libraries that bookworm lacks into one
# prefix outside the work tree.
#
#   bash tools/setup.sh            install what is missing; the last line printed is the prefix
#   bash tools/setup.sh --prefix   only print the prefix this recipe installs into
#
# Beside the prefixes, "$cache_root/ccache" holds the compiler cache that tools/test.sh and
# tools/run.sh use (see tools/build-env.sh).
#
# Pass the prefix to CMake:  cmake -DCMAKE_PREFIX_PATH="$(bash tools/setup.sh | tail -n1)" ...
#
# Idempotent: a second run checks the installed packages and a stamp file, prints the prefix and
# exits in well under a second. Progress goes to stderr; stdout carries only the prefix.
#
# What comes from where:
#   bookworm (apt-get)      build tools, most libraries, Xvfb + lavapipe, SDL3's build deps, test tools
#   trixie, source package  SDL3 3.2.10, built static (bookworm has no SDL3)
#   sid, binary packages    miniaudio 0.11.25 (compiled here into a static library), sol2 3.5, stb
#                           (headers only: their shared objects need a newer glibc)
#   npm (react-native)      Yoga 3.2.1 sources, built here into a static library
#   npm (npm ci)            oidc-provider 9.13.3 with its dependencies, from the committed lockfile of
#                           the cloud tests' sign-in server, into share/signin-server/node_modules
# The newer Debian suites are reached through a private apt state (own sources, lists and cache);
# the machine's apt configuration is never changed.
set -euo pipefail

log() { printf 'setup: %s\n' "$*" >&2; }
die() { printf 'setup: error: %s\n' "$*" >&2; exit 1; }

# ---------------------------------------------------------------------------------------------
# Pins. Changing anything in this file changes the recipe hash and so the prefix.
SDL3_SRC_VERSION=3.2.10+ds-1                       # trixie
MINIAUDIO_DEB_VERSION=0.11.25+dfsg-1               # sid
MINIAUDIO_VERSION=0.11.25
SOL2_DEB_VERSION=3.5.0-3.1                         # sid
STB_DEB_VERSION=0.0~git20250907.fede005+ds-1+b2    # sid: the snapshot with stb_image_resize2.h
STB_VERSION=2025.9.7                               # the snapshot's date, as a CMake version
YOGA_VERSION=3.2.1
# react-native 0.77.3 carries ReactCommon/yoga identical to Yoga v3.2.1 (later releases carry
# newer, unreleased Yoga).
YOGA_NPM_PACKAGE=react-native@0.77.3
YOGA_NPM_TARBALL=react-native-0.77.3.tgz
YOGA_NPM_SHA256=f8883a0eb6eec82148af185d219414ebe43401d68ce64dc8fb2ee7434bac9010
# The sign-in server of the cloud tests: its package.json and package-lock.json pin every package.
SIGNIN_SERVER_DIR=doravin/src/cloud/tests/support/signin-server

APT_PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config dpkg-dev xz-utils ca-certificates lld
  # libraries
  libcurl4-openssl-dev libssl-dev libharfbuzz-dev libfreetype-dev libboost-dev
  libopus-dev libopusfile-dev libogg-dev libvorbis-dev libsndfile1-dev libfast-float-dev
  libzip-dev zlib1g-dev liblua5.4-dev librsvg2-dev libcairo2-dev libfmt-dev libspdlog-dev libtinyxml2-dev
  libwebp-dev libfribidi-dev libfontconfig-dev
  nlohmann-json3-dev googletest libgtest-dev libbenchmark-dev unicode-data
  # windows and the GPU in tests: Xvfb + lavapipe (Vulkan 1.3)
  xvfb xauth libxcomposite1 mesa-vulkan-drivers libvulkan-dev glslc spirv-tools spirv-cross
  # SDL3's build
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev libxi-dev libxss-dev
  libxtst-dev libxkbcommon-dev libwayland-dev wayland-protocols libdecor-0-dev libegl-dev
  libgl-dev libgles-dev libdbus-1-dev libudev-dev
  # test tools (the python3-* modules are for /usr/bin/python3)
  vulkan-validationlayers zip unzip sox libsox-fmt-mp3 opus-tools python3-msgpack python3-bson python3-cbor2 nginx-light openssl jq locales
  # fonts and font tools for the font tests; the fallback fonts the tests and the demo show names
  # in, found through fontconfig: DejaVu Sans also covers Arabic and Hebrew, VL Gothic Japanese,
  # Noto Color Emoji the emoji
  fonts-dejavu-core fonts-inter-variable python3-fonttools libharfbuzz-bin fonts-vlgothic fonts-noto-color-emoji
  # compiler cache for the README's commands; clang for tools/fuzz.sh; ICU (the text layout's
  # grapheme boundaries, a benchmark baseline)
  ccache clang libclang-rt-14-dev libicu-dev
)
# npm: these machines carry Node.js 20 from NodeSource, whose nodejs package provides and
# conflicts with Debian's npm (apt refuses to install it). Ask apt for npm only where no npm
# command exists at all.
if ! command -v npm >/dev/null 2>&1; then
  APT_PACKAGES+=(npm)
fi

# ---------------------------------------------------------------------------------------------
script_path=$(readlink -f "${BASH_SOURCE[0]}")
signin_server="$(dirname "$script_path")/../$SIGNIN_SERVER_DIR"
patches="$(dirname "$script_path")/patches"
# The hash covers the recipe, its patches and the npm lockfile, not the Debian package list: adding
# a package to APT_PACKAGES installs it without rebuilding the prefix.
recipe_hash=$( { sed '/^APT_PACKAGES=(/,/^)/d' "$script_path"; cat "$patches"/*.patch \
  "$signin_server/package.json" "$signin_server/package-lock.json"; } | sha256sum | cut -c1-16)
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache_root="${XDG_CACHE_HOME:-$home/.cache}/doravin-deps"
prefix="$cache_root/$recipe_hash"
stamp="$prefix/.complete"

if [[ "${1:-}" == "--prefix" ]]; then
  echo "$prefix"
  exit 0
elif [[ $# -gt 0 ]]; then
  die "unknown argument: $1 (usage: setup.sh [--prefix])"
fi

[[ "$(uname -m)" == x86_64 ]] || die "this set-up is written for x86-64 Debian 12"

as_root() {
  if [[ $EUID -eq 0 ]]; then "$@"; else sudo -n env DEBIAN_FRONTEND=noninteractive "$@"; fi
}

missing_apt_packages() {
  local -A installed=()
  local name abbrev
  while read -r name abbrev; do
    if [[ "$abbrev" == ii ]]; then installed[$name]=1; fi
  done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${APT_PACKAGES[@]}" 2>/dev/null || true)
  for name in "${APT_PACKAGES[@]}"; do
    [[ -n "${installed[$name]:-}" ]] || echo "$name"
  done
}

# Fast path: everything present.
mapfile -t missing < <(missing_apt_packages)
if [[ ${#missing[@]} -eq 0 && -f "$stamp" ]]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
if ! flock -n 9; then
  log "waiting for another set-up run to finish ($cache_root/.lock)"
  flock 9
fi

# ---------------------------------------------------------------------------------------------
# 1. bookworm packages
APT=(apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
export DEBIAN_FRONTEND=noninteractive
mapfile -t missing < <(missing_apt_packages)
if [[ ${#missing[@]} -gt 0 ]]; then
  apt_log="$cache_root/apt.log"
  log "installing ${#missing[@]} Debian packages (log: $apt_log): ${missing[*]}"
  if ! { as_root "${APT[@]}" -q update && as_root "${APT[@]}" -q -y install "${missing[@]}"; } >"$apt_log" 2>&1; then
    tail -n 30 "$apt_log" >&2
    die "apt-get failed"
  fi
  mapfile -t missing < <(missing_apt_packages)
  [[ ${#missing[@]} -eq 0 ]] || die "still missing after apt-get install: ${missing[*]}"
fi

if [[ -f "$stamp" ]]; then
  echo "$prefix"
  exit 0
fi

# ---------------------------------------------------------------------------------------------
# 2. the prefix
jobs=$(nproc)
work="$cache_root/.work-$recipe_hash"
logfile="$work/build.log"
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"
: >"$logfile"
show_log_on_failure() {
  local status=$?
  if [[ $status -ne 0 ]]; then
    log "failed; the last lines of $logfile:"
    tail -n 40 "$logfile" >&2
  fi
}
trap show_log_on_failure EXIT

run() { "$@" >>"$logfile" 2>&1; }

started=$SECONDS
log "building the dependency prefix $prefix (log: $logfile)"

# The private apt state for trixie and sid. The mirror is the one this machine uses for bookworm.
mirror=""
if [[ -r /etc/apt/sources.list.d/debian.sources ]]; then
  mirror=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' \
    /etc/apt/sources.list.d/debian.sources)
fi
if [[ -z "$mirror" && -r /etc/apt/sources.list ]]; then
  mirror=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' \
    /etc/apt/sources.list)
fi
mirror=${mirror:-http://deb.debian.org/debian}

aptdir="$work/apt"
mkdir -p "$aptdir/sources" "$aptdir/state/lists/partial" "$aptdir/cache/archives/partial"
cat >"$aptdir/sources/newer.sources" <<EOF
Types: deb deb-src
URIs: $mirror
Suites: trixie sid
Components: main
Architectures: amd64
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
# Debian's release files as served here are older than their validity window; the machines'
# apt configuration already turns the two date checks off, and they are repeated here so the
# private calls behave the same on a machine without that configuration.
APTX=(apt-get -q
  -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$aptdir/sources"
  -o Dir::State="$aptdir/state" -o Dir::Cache="$aptdir/cache" -o APT::Sandbox::User=root
  -o Acquire::Check-Valid-Until=false -o Acquire::Check-Date=false -o Acquire::Retries=3)

log "reading the trixie and sid package lists"
run "${APTX[@]}" update

mkdir -p "$work/dl"
log "fetching SDL3 $SDL3_SRC_VERSION (source), miniaudio, sol2, stb"
(cd "$work/dl" &&
  run "${APTX[@]}" source --download-only "libsdl3=$SDL3_SRC_VERSION" &&
  run "${APTX[@]}" download "libminiaudio-dev=$MINIAUDIO_DEB_VERSION" "sol2-dev=$SOL2_DEB_VERSION" \
    "libstb-dev=$STB_DEB_VERSION") ||
  die "could not fetch the trixie/sid packages (pinned versions gone from the archive?)"

common_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

# --- SDL3: static, Release; audio is miniaudio's, so SDL's own audio is left out.
log "building SDL3 (a few minutes)"
run dpkg-source -x "$work/dl/libsdl3_${SDL3_SRC_VERSION}.dsc" "$work/sdl3-src"
# SDL 3.2.10's Linux tray code (which loads GTK at run time) defines the global function pointers
# g_object_ref and g_object_ref_sink and three name lists. In a static SDL those globals take the
# place of GLib's functions in the whole program, and the first GObject call (librsvg's) jumps into
# a data pointer and crashes. Make them file-local (nothing outside SDL_tray.c uses them).
tray="$work/sdl3-src/src/tray/unix/SDL_tray.c"
tray_globals='^(gpointer \(\*g_object_ref(_sink)?\)|const char \*(appindicator|gtk|gdk)_names\[\])'
[[ $(grep -cE "$tray_globals" "$tray") -eq 5 ]] || die "SDL_tray.c is not the 3.2.10 file this recipe patches"
sed -i -E "s/$tray_globals/static \\1/" "$tray"
# SDL 3.2.10's X11 clipboard takes a late answer to its question for another client's formats, and
# a late notice that another client took the clipboard, as news even when this process owns the
# clipboard again: it drops the data just set, and after the answer keeps serving pointers into
# it, freed (a crash when the next client pastes).
run patch -d "$work/sdl3-src" -p1 -i "$patches/sdl3-x11-stale-clipboard-events.patch"
run cmake -S "$work/sdl3-src" -B "$work/sdl3-build" "${common_cmake[@]}" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_AUDIO=OFF \
  -DSDL_X11=ON -DSDL_WAYLAND=ON -DSDL_GPU=ON -DSDL_VULKAN=ON -DSDL_DBUS=ON -DSDL_LIBUDEV=ON
run cmake --build "$work/sdl3-build" -j "$jobs"
run cmake --install "$work/sdl3-build"
if nm -g --defined-only "$prefix/lib/libSDL3.a" 2>/dev/null | awk 'NF == 3 && $3 ~ /^(g|gtk|gdk)_[a-z]/' | grep -q .; then
  die "libSDL3.a still defines GLib/GTK names that would take the place of the real ones"
fi

# --- header-only packages from sid: unpack and copy the headers (and sol2's CMake package).
unpack() { rm -rf "$work/x-$1"; run dpkg-deb -x "$2" "$work/x-$1"; }
mkdir -p "$prefix/include" "$prefix/share/doc"

unpack sol2 "$work"/dl/sol2-dev_*.deb
cp -a "$work/x-sol2/usr/include/sol" "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -a "$work/x-sol2/usr/share/cmake/sol2" "$prefix/share/cmake/"   # relocatable: finds ../../../include
cp -a "$work/x-sol2/usr/share/doc/sol2-dev" "$prefix/share/doc/"

unpack stb "$work"/dl/libstb-dev_*.deb
cp -a "$work/x-stb/usr/include/stb" "$prefix/include/"
cp -a "$work/x-stb/usr/share/doc/libstb-dev" "$prefix/share/doc/"
mkdir -p "$prefix/lib/cmake/stb"
cat >"$prefix/lib/cmake/stb/stb-config.cmake" <<'EOF'
# stb, headers only (sid's libstb-dev snapshot of 2025-09-07). Include as <stb_image.h> etc.;
# define the STB_*_IMPLEMENTATION macro in exactly one source file of the program.
get_filename_component(_stb_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET stb::stb)
  add_library(stb::stb INTERFACE IMPORTED)
  set_target_properties(stb::stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_stb_prefix}/include/stb")
endif()
unset(_stb_prefix)
EOF
cat >"$prefix/lib/cmake/stb/stb-config-version.cmake" <<EOF
set(PACKAGE_VERSION "$STB_VERSION")
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
  if(PACKAGE_FIND_VERSION STREQUAL PACKAGE_VERSION)
    set(PACKAGE_VERSION_EXACT TRUE)
  endif()
endif()
EOF

# --- miniaudio: one static library, with a CMake package.
log "building miniaudio $MINIAUDIO_VERSION"
unpack miniaudio "$work"/dl/libminiaudio-dev_*.deb
ma="$work/miniaudio-src"
mkdir -p "$ma/include"
cp "$work/x-miniaudio/usr/include/miniaudio.h" "$ma/include/"
if ! grep -qE "^#define MA_VERSION_MINOR +$(cut -d. -f2 <<<"$MINIAUDIO_VERSION")\$" "$ma/include/miniaudio.h" ||
  ! grep -qE "^#define MA_VERSION_REVISION +${MINIAUDIO_VERSION##*.}\$" "$ma/include/miniaudio.h"; then
  die "miniaudio.h is not version $MINIAUDIO_VERSION"
fi
cp -a "$work/x-miniaudio/usr/share/doc/libminiaudio-dev" "$prefix/share/doc/"
printf '#define MINIAUDIO_IMPLEMENTATION\n#include "miniaudio.h"\n' >"$ma/miniaudio.c"
cat >"$ma/miniaudio-config.cmake.in" <<'EOF'
@PACKAGE_INIT@
include(CMakeFindDependencyMacro)
find_dependency(Threads)
include("${CMAKE_CURRENT_LIST_DIR}/miniaudio-targets.cmake")
check_required_components(miniaudio)
EOF
cat >"$ma/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(miniaudio VERSION $MINIAUDIO_VERSION LANGUAGES C)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
# The playback back ends (PulseAudio, ALSA, JACK) are loaded at run time with dlopen.
add_library(miniaudio STATIC miniaudio.c)
target_include_directories(miniaudio PUBLIC
  "\$<BUILD_INTERFACE:\${CMAKE_CURRENT_SOURCE_DIR}/include>" "\$<INSTALL_INTERFACE:include>")
target_link_libraries(miniaudio PUBLIC Threads::Threads m \${CMAKE_DL_LIBS})
install(TARGETS miniaudio EXPORT miniaudio-targets ARCHIVE DESTINATION lib)
install(FILES include/miniaudio.h DESTINATION include)
install(EXPORT miniaudio-targets NAMESPACE miniaudio:: DESTINATION lib/cmake/miniaudio)
configure_package_config_file(miniaudio-config.cmake.in miniaudio-config.cmake
  INSTALL_DESTINATION lib/cmake/miniaudio)
write_basic_package_version_file(miniaudio-config-version.cmake COMPATIBILITY SameMinorVersion)
install(FILES "\${CMAKE_CURRENT_BINARY_DIR}/miniaudio-config.cmake"
  "\${CMAKE_CURRENT_BINARY_DIR}/miniaudio-config-version.cmake" DESTINATION lib/cmake/miniaudio)
EOF
run cmake -S "$ma" -B "$work/miniaudio-build" "${common_cmake[@]}"
run cmake --build "$work/miniaudio-build" -j "$jobs"
run cmake --install "$work/miniaudio-build"

# --- Yoga from the react-native npm tarball (no install, no package scripts).
log "building Yoga $YOGA_VERSION"
mkdir -p "$work/npm"
(cd "$work/npm" && run npm pack "$YOGA_NPM_PACKAGE" --ignore-scripts --silent) ||
  die "npm pack $YOGA_NPM_PACKAGE failed"
echo "$YOGA_NPM_SHA256  $work/npm/$YOGA_NPM_TARBALL" | sha256sum -c --quiet - ||
  die "$YOGA_NPM_TARBALL does not have the pinned sha256"
yg="$work/yoga-src"
mkdir -p "$yg"
tar -xzf "$work/npm/$YOGA_NPM_TARBALL" -C "$yg" --strip-components=2 package/ReactCommon/yoga
[[ -f "$yg/yoga/yoga/Yoga.h" ]] || die "no ReactCommon/yoga in $YOGA_NPM_TARBALL"
mkdir -p "$prefix/share/doc/yoga"
tar -xzf "$work/npm/$YOGA_NPM_TARBALL" -O package/LICENSE >"$prefix/share/doc/yoga/LICENSE"
cat >"$yg/yoga-config.cmake.in" <<'EOF'
@PACKAGE_INIT@
include("${CMAKE_CURRENT_LIST_DIR}/yoga-targets.cmake")
check_required_components(yoga)
EOF
cat >"$yg/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(yoga VERSION $YOGA_VERSION LANGUAGES CXX)
include(CMakePackageConfigHelpers)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
file(GLOB_RECURSE yoga_sources CONFIGURE_DEPENDS "\${CMAKE_CURRENT_SOURCE_DIR}/yoga/yoga/*.cpp")
add_library(yogacore STATIC \${yoga_sources})
target_include_directories(yogacore PUBLIC
  "\$<BUILD_INTERFACE:\${CMAKE_CURRENT_SOURCE_DIR}/yoga>" "\$<INSTALL_INTERFACE:include>")
target_compile_features(yogacore PUBLIC cxx_std_20)
install(TARGETS yogacore EXPORT yoga-targets ARCHIVE DESTINATION lib)
install(DIRECTORY yoga/yoga DESTINATION include FILES_MATCHING PATTERN "*.h")
install(EXPORT yoga-targets NAMESPACE yoga:: DESTINATION lib/cmake/yoga)
configure_package_config_file(yoga-config.cmake.in yoga-config.cmake INSTALL_DESTINATION lib/cmake/yoga)
write_basic_package_version_file(yoga-config-version.cmake COMPATIBILITY SameMinorVersion)
install(FILES "\${CMAKE_CURRENT_BINARY_DIR}/yoga-config.cmake"
  "\${CMAKE_CURRENT_BINARY_DIR}/yoga-config-version.cmake" DESTINATION lib/cmake/yoga)
EOF
run cmake -S "$yg" -B "$work/yoga-build" "${common_cmake[@]}"
run cmake --build "$work/yoga-build" -j "$jobs"
run cmake --install "$work/yoga-build"

# --- the sign-in test server's packages, exactly as locked; no package scripts run.
log "installing the sign-in test server's npm packages"
modules_root="$prefix/share/signin-server"
mkdir -p "$modules_root"
cp "$signin_server/package.json" "$signin_server/package-lock.json" "$modules_root/"
(cd "$modules_root" && run npm ci --ignore-scripts --no-audit --no-fund) ||
  die "npm ci of the sign-in test server failed"
[[ -f "$modules_root/node_modules/oidc-provider/package.json" ]] || die "npm ci installed no oidc-provider"

# ---------------------------------------------------------------------------------------------
# Done: mark the prefix complete, drop the work folder.
{
  echo "recipe $recipe_hash"
  echo "sdl3 $SDL3_SRC_VERSION"
  echo "miniaudio $MINIAUDIO_DEB_VERSION"
  echo "sol2 $SOL2_DEB_VERSION"
  echo "stb $STB_DEB_VERSION"
  echo "yoga $YOGA_VERSION ($YOGA_NPM_PACKAGE, sha256 $YOGA_NPM_SHA256)"
  echo "signin-server $(sha256sum <"$signin_server/package-lock.json" | cut -c1-16) (package-lock.json)"
  echo "built $(date -u +%FT%TZ) in $((SECONDS - started)) s"
} >"$prefix/.complete.tmp"
mv "$prefix/.complete.tmp" "$stamp"
trap - EXIT
rm -rf "$work"
log "prefix complete in $((SECONDS - started)) s"
echo "$prefix"
