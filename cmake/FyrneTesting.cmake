include(GoogleTest)

# Instrumented builds run several times slower, so their tests get FYRNE_TEST_TIME_SCALE times
# the time: CTest's limits here, and the tests' own waits through the variable of that name in
# their environment (support/TimeScale.h in the core tests).
if(NOT FYRNE_TEST_TIME_SCALE MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "FYRNE_TEST_TIME_SCALE must be a positive whole number, not '${FYRNE_TEST_TIME_SCALE}'")
endif()
math(EXPR fyrne_test_timeout "120 * ${FYRNE_TEST_TIME_SCALE}")
math(EXPR fyrne_discovery_timeout "60 * ${FYRNE_TEST_TIME_SCALE}")

# Test programs given UNITY compile their files in batches, several test files to one translation
# unit: the files include the same heavy headers (GoogleTest, nlohmann/json, the framework's), which
# are then parsed and instantiated once per batch instead of once per file. Their files share the
# anonymous namespace then, so a helper needs a name of its own or a place in the test support.
option(FYRNE_UNITY_TEST_PROGRAMS "Compile the test programs' files in batches (unity build)" ON)
set(FYRNE_UNITY_TEST_BATCH_SIZE 8 CACHE STRING "Test files per translation unit of a test program's unity build")

# One test executable per module: <prefix>_<module>_tests, registered with CTest. PROPERTIES
# adds CTest properties to every test of it; UNITY compiles its files in batches (above).
function(fyrne_add_test_executable prefix module)
  cmake_parse_arguments(ARG "UNITY" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  set(target ${prefix}_${module}_tests)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${prefix}::${module} ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  fyrne_configure_target(${target})
  target_compile_options(${target} PRIVATE ${FYRNE_TEST_PROGRAM_OPTIONS})
  if(ARG_UNITY AND FYRNE_UNITY_TEST_PROGRAMS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${FYRNE_UNITY_TEST_BATCH_SIZE})
  endif()
  if(prefix STREQUAL "fyrne" AND module STREQUAL "platform")
    fyrne_precompile_headers(${target} std TEST)
  else()
    fyrne_precompile_headers(${target} types TEST)
  endif()
  # Tests find their scripts and data from the checkout's root; __FILE__ is no help, as the
  # compiler cache may compile with paths relative to the build folder.
  target_compile_definitions(${target} PRIVATE FYRNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT ${fyrne_discovery_timeout} PROPERTIES TIMEOUT ${fyrne_test_timeout}
    ENVIRONMENT FYRNE_TEST_TIME_SCALE=${FYRNE_TEST_TIME_SCALE} ${ARG_PROPERTIES})
endfunction()

# The tests of framework module <module> (target fyrne::<module>).
function(fyrne_add_tests module)
  fyrne_add_test_executable(fyrne ${module} ${ARGN})
endfunction()

# The tests of application module <module> (target qeth::<module>).
function(qeth_add_tests module)
  fyrne_add_test_executable(qeth ${module} ${ARGN})
endfunction()

# Window tests keep screenshots of what they showed (support/WindowScreenshot.h of the graphics
# tests) in build/test-artefacts/, to be looked at after a run.
function(fyrne_add_window_screenshots target)
  find_package(X11 REQUIRED)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fyrne/gfx/tests/support/WindowScreenshot.cpp)
  target_link_libraries(${target} PRIVATE deps::stb X11::X11)
  target_compile_definitions(${target} PRIVATE FYRNE_TEST_ARTEFACTS="${PROJECT_BINARY_DIR}/test-artefacts")
endfunction()

# Programs that render through the Vulkan software driver under test: in AddressSanitizer builds
# they keep the driver loaded, so its lasting blocks are not reported as leaks from an unknown
# module.
function(fyrne_add_gpu_driver_asan_options target)
  if(FYRNE_SANITIZER MATCHES "address")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fyrne/gfx/tests/support/GpuDriverAsanOptions.cpp)
  endif()
endfunction()
