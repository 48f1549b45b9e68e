include(GoogleTest)

# One test executable per module: fyrne_<module>_tests, registered with CTest.
function(fyrne_add_tests module)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target fyrne_${module}_tests)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE fyrne::${module} ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  fyrne_configure_target(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
