# Warnings and sanitizers applied to every target of the project.
function(fyrne_configure_target target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wconversion -Wshadow -Wno-sign-conversion)
  if(FYRNE_SANITIZER)
    target_compile_options(${target} PRIVATE -fsanitize=${FYRNE_SANITIZER} -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=${FYRNE_SANITIZER})
  endif()
endfunction()

# A framework module: a static library with the alias fyrne::<name>.
function(fyrne_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;INCLUDE_DIRS" ${ARGN})
  add_library(fyrne_${name} STATIC ${ARG_SOURCES})
  add_library(fyrne::${name} ALIAS fyrne_${name})
  target_include_directories(fyrne_${name} PUBLIC ${ARG_INCLUDE_DIRS})
  target_link_libraries(fyrne_${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  fyrne_configure_target(fyrne_${name})
  if(FYRNE_SANITIZER)
    target_link_options(fyrne_${name} INTERFACE -fsanitize=${FYRNE_SANITIZER})
  endif()
endfunction()
