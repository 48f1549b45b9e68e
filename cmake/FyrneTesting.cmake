include(GoogleTest)

# One test executable per module: <prefix>_<module>_tests, registered with CTest. PROPERTIES
# adds CTest properties to every test of it.
function(fyrne_add_test_executable prefix module)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  set(target ${prefix}_${module}_tests)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${prefix}::${module} ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  fyrne_configure_target(${target})
  # Tests find their scripts and data from the checkout's root; __FILE__ is no help, as the
  # compiler cache may compile with paths relative to the build folder.
  target_compile_definitions(${target} PRIVATE FYRNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()

# The tests of framework module <module> (target fyrne::<module>).
function(fyrne_add_tests module)
  fyrne_add_test_executable(fyrne ${module} ${ARGN})
endfunction()

# The tests of application module <module> (target qeth::<module>).
function(qeth_add_tests module)
  fyrne_add_test_executable(qeth ${module} ${ARGN})
endfunction()
