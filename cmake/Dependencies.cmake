# Every third-party library is found here, each with a version constraint, so a stray
# older copy on a machine cannot be picked up by accident.
#
# Most libraries come from Debian 12's packages; SDL3, miniaudio, sol2, stb and Yoga come from the
# prefix that tools/setup.sh builds (pass it as -DCMAKE_PREFIX_PATH=<prefix>).
#
# Modules link the deps::<name> targets only:
#   deps::sdl3 deps::curl deps::curl_headers deps::harfbuzz deps::freetype deps::boost deps::opus
#   deps::vorbis deps::sndfile deps::fast_float deps::zip deps::zlib deps::lua deps::sol2 deps::rsvg
#   deps::rsvg_headers deps::tinyxml2 deps::json deps::miniaudio deps::stb deps::yoga deps::vulkan
#   deps::fmt deps::spdlog deps::crypto deps::webp deps::fribidi deps::fontconfig deps::icu
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(fmt 9.1 REQUIRED CONFIG)
find_package(spdlog 1.10 REQUIRED CONFIG)

if(FYRNE_BUILD_TESTS)
  find_package(GTest 1.12 REQUIRED CONFIG)
endif()
if(FYRNE_BUILD_BENCHMARKS)
  find_package(benchmark 1.7 REQUIRED CONFIG)
endif()

find_package(PkgConfig REQUIRED)

# deps::<name>: an interface target that forwards to the libraries given.
function(fyrne_dependency name)
  add_library(fyrne_dep_${name} INTERFACE)
  target_link_libraries(fyrne_dep_${name} INTERFACE ${ARGN})
  add_library(deps::${name} ALIAS fyrne_dep_${name})
endfunction()

# deps::<name>: the include folders and compile options of the imported target <library> without
# its libraries, for code that opens the library itself at run time (fyrne/platform/SharedLibrary.h).
function(fyrne_headers_dependency name library)
  add_library(fyrne_dep_${name} INTERFACE)
  target_include_directories(fyrne_dep_${name} SYSTEM INTERFACE
    $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(fyrne_dep_${name} INTERFACE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_OPTIONS>)
  add_library(deps::${name} ALIAS fyrne_dep_${name})
endfunction()

# --- built into the tools/setup.sh prefix
find_package(SDL3 3.2 REQUIRED CONFIG COMPONENTS SDL3-static)  # 3.2.10, static; windows, input, GPU (Vulkan)
find_package(miniaudio 0.11.25 REQUIRED CONFIG)               # our static build of miniaudio.h
find_package(sol2 3.5 REQUIRED CONFIG)                        # headers; binds Lua 5.4
find_package(stb 2025.9 REQUIRED CONFIG)                      # headers; has stb_image_resize2.h
find_package(yoga 3.2.1 REQUIRED CONFIG)                      # flexbox layout, static

# --- Debian 12 packages with CMake packages
find_package(Boost 1.74 REQUIRED CONFIG COMPONENTS headers)   # Interprocess is header-only
find_package(nlohmann_json 3.11 REQUIRED CONFIG)
find_package(tinyxml2 9.0 REQUIRED CONFIG)
find_package(FastFloat 3.9 REQUIRED CONFIG)
find_package(OpenSSL 3.0 REQUIRED COMPONENTS Crypto)          # libcrypto: SHA-256; libcurl's TLS back end

# --- Debian 12 packages through pkg-config
pkg_check_modules(PC_CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl>=7.88)  # OpenSSL back end
pkg_check_modules(PC_HARFBUZZ REQUIRED IMPORTED_TARGET GLOBAL harfbuzz>=6.0)
# freetype2.pc carries the libtool version: 24.3.18 is FreeType 2.12.1 (has the OT-SVG hooks).
pkg_check_modules(PC_FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2>=24.3.18)
pkg_check_modules(PC_OPUS REQUIRED IMPORTED_TARGET GLOBAL opusfile>=0.12 opus>=1.3 ogg>=1.3.5)
pkg_check_modules(PC_VORBIS REQUIRED IMPORTED_TARGET GLOBAL vorbisfile>=1.3.7 vorbis>=1.3.7 ogg>=1.3.5)
# libzip through pkg-config: Debian's libzip CMake package also imports zipcmp, zipmerge and
# ziptool and fails when those separate tool packages are not installed.
pkg_check_modules(PC_ZIP REQUIRED IMPORTED_TARGET GLOBAL libzip>=1.7.3)
pkg_check_modules(PC_ZLIB REQUIRED IMPORTED_TARGET GLOBAL zlib>=1.2.13)
pkg_check_modules(PC_SNDFILE REQUIRED IMPORTED_TARGET GLOBAL sndfile>=1.2.0)
pkg_check_modules(PC_LUA REQUIRED IMPORTED_TARGET GLOBAL lua5.4>=5.4.4)
pkg_check_modules(PC_RSVG REQUIRED IMPORTED_TARGET GLOBAL librsvg-2.0>=2.54 cairo>=1.16)
pkg_check_modules(PC_VULKAN REQUIRED IMPORTED_TARGET GLOBAL vulkan>=1.3)
pkg_check_modules(PC_WEBP REQUIRED IMPORTED_TARGET GLOBAL libwebp>=1.2.4)
pkg_check_modules(PC_FRIBIDI REQUIRED IMPORTED_TARGET GLOBAL fribidi>=1.0.8)
pkg_check_modules(PC_FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig>=2.14)
# ICU: grapheme boundaries and emoji properties of the text layout; the benchmarks' baseline of
# Unicode normalisation.
pkg_check_modules(PC_ICU REQUIRED IMPORTED_TARGET GLOBAL icu-uc>=72.1)

fyrne_dependency(fmt fmt::fmt)
fyrne_dependency(spdlog spdlog::spdlog)
fyrne_dependency(sdl3 SDL3::SDL3)
if(FYRNE_SANITIZER MATCHES "thread|address")
  # ThreadSanitizer sees only the synchronisation of instrumented code, and miniaudio orders its
  # streamed pages and its job queue with atomics of its own; AddressSanitizer sees a stray read
  # only in instrumented code. Under either, the library is compiled here with the sanitizer from
  # the same installed header, so both see inside it.
  get_target_property(fyrne_miniaudio_include miniaudio::miniaudio INTERFACE_INCLUDE_DIRECTORIES)
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/miniaudio-instrumented/miniaudio.c"
    CONTENT "#define MINIAUDIO_IMPLEMENTATION\n#include <miniaudio.h>\n")
  add_library(fyrne_miniaudio_instrumented STATIC "${CMAKE_BINARY_DIR}/miniaudio-instrumented/miniaudio.c")
  target_include_directories(fyrne_miniaudio_instrumented SYSTEM PUBLIC ${fyrne_miniaudio_include})
  # At -O1 (the level the sanitizers are documented for) with line tables: at the build type's
  # -O2 -g the one 90,000-line source took three times as long, most of what CI's address build
  # adds to a run.
  target_compile_options(fyrne_miniaudio_instrumented PRIVATE -w -fsanitize=${FYRNE_SANITIZER} -O1 -g1)
  target_link_libraries(fyrne_miniaudio_instrumented PUBLIC Threads::Threads m ${CMAKE_DL_LIBS})
  # Instrumented code calls into the sanitizer's run time: whatever links the library links that
  # too, be it built with the sanitizer or not (tools/depcheck is not).
  target_link_options(fyrne_miniaudio_instrumented INTERFACE -fsanitize=${FYRNE_SANITIZER})
  fyrne_dependency(miniaudio fyrne_miniaudio_instrumented)
else()
  fyrne_dependency(miniaudio miniaudio::miniaudio)
endif()
fyrne_dependency(lua PkgConfig::PC_LUA)
fyrne_dependency(sol2 sol2::sol2 PkgConfig::PC_LUA)
fyrne_dependency(stb stb::stb)
fyrne_dependency(yoga yoga::yogacore)
fyrne_dependency(boost Boost::headers Threads::Threads rt)
fyrne_dependency(json nlohmann_json::nlohmann_json)
fyrne_dependency(tinyxml2 tinyxml2::tinyxml2)
fyrne_dependency(zip PkgConfig::PC_ZIP)
fyrne_dependency(zlib PkgConfig::PC_ZLIB)
fyrne_dependency(fast_float FastFloat::fast_float)
fyrne_dependency(curl PkgConfig::PC_CURL)
# libcurl's headers alone, for code that opens the library at its first use (net does, so that the
# library and its twenty-five dependencies are not loaded at the program's start).
fyrne_headers_dependency(curl_headers PkgConfig::PC_CURL)
fyrne_dependency(crypto OpenSSL::Crypto)
fyrne_dependency(harfbuzz PkgConfig::PC_HARFBUZZ)
fyrne_dependency(freetype PkgConfig::PC_FREETYPE)
fyrne_dependency(opus PkgConfig::PC_OPUS)        # opusfile + opus + ogg
fyrne_dependency(vorbis PkgConfig::PC_VORBIS)    # vorbisfile + vorbis + ogg
fyrne_dependency(sndfile PkgConfig::PC_SNDFILE)
fyrne_dependency(rsvg PkgConfig::PC_RSVG)        # librsvg + cairo
# librsvg's and cairo's headers alone, for code that opens the library at its first use (gfx does,
# so that the library and its thirty dependencies are not loaded at the program's start).
fyrne_headers_dependency(rsvg_headers PkgConfig::PC_RSVG)
fyrne_dependency(vulkan PkgConfig::PC_VULKAN)
fyrne_dependency(webp PkgConfig::PC_WEBP)        # WebP image files
fyrne_dependency(fribidi PkgConfig::PC_FRIBIDI)  # the bidirectional algorithm of the text layout
fyrne_dependency(fontconfig PkgConfig::PC_FONTCONFIG)  # the system's fonts, for fallback fonts
fyrne_dependency(icu PkgConfig::PC_ICU)

