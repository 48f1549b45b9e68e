# The include rules of the modules (tools/includes.py): no module includes another module's
# private headers (its src/ folder, or a detail/ folder outside include/), and no include circle
# between source files.
#
# The private-header rule is checked when CMake configures, and again in the build whenever a
# source file changes, so a wrong include fails the build, not only a later test. Both rules are
# tests too (includes.private, includes.circles), for CI's test run.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(fyrne_includes_tool ${PROJECT_SOURCE_DIR}/tools/includes.py)

execute_process(COMMAND ${Python3_EXECUTABLE} ${fyrne_includes_tool} private
  RESULT_VARIABLE fyrne_includes_result OUTPUT_VARIABLE fyrne_includes_output)
if(NOT fyrne_includes_result EQUAL 0)
  message(FATAL_ERROR "A module includes another module's private headers:\n${fyrne_includes_output}")
endif()

file(GLOB_RECURSE fyrne_include_checked_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/fyrne/*.h ${PROJECT_SOURCE_DIR}/fyrne/*.cpp
  ${PROJECT_SOURCE_DIR}/doravin/*.h ${PROJECT_SOURCE_DIR}/doravin/*.cpp)
set(fyrne_includes_stamp ${CMAKE_CURRENT_BINARY_DIR}/include-rules.stamp)
add_custom_command(OUTPUT ${fyrne_includes_stamp}
  COMMAND ${Python3_EXECUTABLE} ${fyrne_includes_tool} private --quiet
  COMMAND ${CMAKE_COMMAND} -E touch ${fyrne_includes_stamp}
  DEPENDS ${fyrne_includes_tool} ${fyrne_include_checked_sources}
  COMMENT "Checking that no module includes another module's private headers")
add_custom_target(fyrne_include_rules ALL DEPENDS ${fyrne_includes_stamp})

if(FYRNE_BUILD_TESTS)
  add_test(NAME includes.private COMMAND ${Python3_EXECUTABLE} ${fyrne_includes_tool} private)
  add_test(NAME includes.circles COMMAND ${Python3_EXECUTABLE} ${fyrne_includes_tool} circles)
endif()
