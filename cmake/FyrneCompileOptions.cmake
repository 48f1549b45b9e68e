# Linked programs keep their debug information compressed: the tests and benchmarks link the same
# libraries into many executables, and uncompressed their debug sections fill a disk. Objects stay
# as they are, so the compiler cache still serves them.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_link_options(-gz)
endif()
# Programs link with lld where the compiler can use it (tools/setup.sh installs it): it links
# doravin about six times faster than the default linker, and the build links some forty
# programs against the same libraries, again after every change to one of them.
option(FYRNE_USE_LLD "Link programs with lld when the compiler accepts -fuse-ld=lld" ON)
if(FYRNE_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld FYRNE_HAVE_LLD)
  if(FYRNE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
# The modules' static libraries are thin archives: they name their objects instead of copying them.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

include(FyrnePrecompiledHeaders)

# CI's build turns warnings into errors (.ci/run through tools/test.sh); developers' builds only
# show them.
option(FYRNE_WARNINGS_AS_ERRORS "Make every compiler warning of the project's targets an error" OFF)

# Options added after the build type's for every program but doravin: the test programs, their
# helper programs, the benchmarks and tools. By default they keep line tables only (-g1: file and
# line in backtraces, no variables), since writing full debug information was about a quarter of
# their compile time; -DFYRNE_TEST_COMPILE_OPTIONS=-g gives it back for a debugger session.
set(FYRNE_TEST_COMPILE_OPTIONS "-g1" CACHE STRING
  "Compile options of the test programs, benchmarks and tools, after the build type's (a list)")

# Options added after those above for the test programs only (not their helper programs, the
# benchmarks or tools). -Og keeps gcc's flow-based warnings and runs the tests' own code fast
# enough (the work they check is in the libraries, at the build type's level), and compiles
# about a fifth faster than -O2; -DFYRNE_TEST_PROGRAM_OPTIONS= gives them the build type's level.
set(FYRNE_TEST_PROGRAM_OPTIONS "-Og" CACHE STRING
  "Compile options of the test programs, after the build type's and FYRNE_TEST_COMPILE_OPTIONS (a list)")

# Warnings and sanitizers applied to every target of the project.
function(fyrne_configure_target target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wconversion -Wshadow -Wno-sign-conversion)
  # clang names a template used where its definition is not visible: the object then links
  # only when another object happens to carry a copy.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wundefined-func-template)
  endif()
  if(FYRNE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "doravin")
    target_compile_options(${target} PRIVATE ${FYRNE_TEST_COMPILE_OPTIONS})
  endif()
  if(FYRNE_SANITIZER)
    target_compile_options(${target} PRIVATE -fsanitize=${FYRNE_SANITIZER} -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=${FYRNE_SANITIZER})
  endif()
endfunction()

# The libraries compile their files in batches too (unity build, as the test programs): most of a
# library source's compile time is the framework's, the standard library's and nlohmann/json's
# headers, parsed once per batch then. A source whose file-local names clash with another's in
# its batch is marked SKIP_UNITY_BUILD_INCLUSION in its module's CMakeLists.txt.
option(FYRNE_UNITY_LIBRARIES "Compile the libraries' files in batches (unity build)" ON)
set(FYRNE_UNITY_LIBRARY_BATCH_SIZE 8 CACHE STRING "Source files per translation unit of a library's unity build")

# A module: a static library <prefix>_<name> with the alias <prefix>::<name>.
function(fyrne_add_library prefix name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;INCLUDE_DIRS" ${ARGN})
  set(target ${prefix}_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(${prefix}::${name} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${ARG_INCLUDE_DIRS})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  fyrne_configure_target(${target})
  if(FYRNE_UNITY_LIBRARIES)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${FYRNE_UNITY_LIBRARY_BATCH_SIZE})
    # gcc takes a source included into a batch for a header, and a class of a source whose field
    # has a type of that source's anonymous namespace for one that every includer would see.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(FYRNE_SANITIZER)
    target_link_options(${target} INTERFACE -fsanitize=${FYRNE_SANITIZER})
  endif()
  if(target STREQUAL "fyrne_core")
    fyrne_precompile_headers(${target} core)
  elseif("fyrne::core" IN_LIST ARG_PUBLIC_DEPS)
    fyrne_precompile_headers(${target} types)
  else()
    fyrne_precompile_headers(${target} std)
  endif()
endfunction()

# A framework module, fyrne::<name>.
function(fyrne_add_module name)
  fyrne_add_library(fyrne ${name} ${ARGN})
endfunction()

# An application module, qeth::<name>.
function(qeth_add_module name)
  fyrne_add_library(qeth ${name} ${ARGN})
endfunction()
