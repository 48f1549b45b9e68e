# Precompiled headers: the standard library, nlohmann/json, GoogleTest and the core's type
# headers, which most sources include, are parsed once per target instead of once per source.
#
# The compiler cache serves objects built with them only with the sloppiness tools/build-env.sh
# sets (pch_defines, time_macros, include_file_mtime, include_file_ctime); clang's precompiled
# headers must also leave out their time stamp.
option(FYRNE_PRECOMPILED_HEADERS "Precompile the most included headers of the libraries and test programs" ON)

# The precompiled header keeps the warnings of the project's own headers: without this CMake
# makes it a system header, and warnings in the headers it includes would go unseen.
set(CMAKE_PCH_PROLOGUE "")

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
