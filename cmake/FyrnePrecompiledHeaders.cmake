# Precompiled headers: the standard library, nlohmann/json, GoogleTest and the core's type
# headers, which most sources include, parsed once per target instead of once per source.
#
# Off by default: with gcc 12 at -O2 -g the precompiled header of a target is large (170 MB for a
# test program) and costs minutes to write, and loading it made most sources slower to compile, not
# faster (README, "Build times"). On, the compiler cache still serves every object: tools/build-env.sh
# sets the sloppiness it needs (pch_defines, time_macros, include_file_mtime, include_file_ctime),
# and clang's precompiled headers leave out their time stamp. CMake marks the precompiled header
# a system header, which keeps gcc's false warnings inside the standard library quiet.
option(FYRNE_PRECOMPILED_HEADERS "Precompile the most included headers of the libraries and test programs" OFF)

set(fyrne_pch_std <algorithm> <array> <atomic> <chrono> <cstdint> <filesystem> <functional> <map>
  <memory> <mutex> <optional> <span> <string> <string_view> <thread> <unordered_map> <utility>
  <variant> <vector>)
set(fyrne_pch_third_party <nlohmann/json.hpp> <fmt/format.h>)
set(fyrne_pch_core <fyrne/Any.h> <fyrne/TypeBuilder.h> <fyrne/TypeDb.h>)

# fyrne_precompile_headers(<target> <level> [TEST])
#   level std:   the standard library only (targets below the core)
#   level core:  with nlohmann/json and {fmt} (the core itself)
#   level types: with the core's type headers too (everything above the core)
#   TEST:        with GoogleTest
# Targets of fewer than four sources gain nothing and are left alone.
function(fyrne_precompile_headers target level)
  if(NOT FYRNE_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 4)
    return()
  endif()
  set(headers ${fyrne_pch_std})
  if(level STREQUAL "core" OR level STREQUAL "types")
    list(APPEND headers ${fyrne_pch_third_party})
  endif()
  if(level STREQUAL "types")
    list(APPEND headers ${fyrne_pch_core})
  endif()
  if("TEST" IN_LIST ARGN)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()
