# fyrne_compile_shaders(<target> SYMBOL <function> NAMESPACE <namespace> SOURCES <files>...)
#
# Compiles GLSL 4.50 sources to SPIR-V 1.0 with glslc at build time ("clip.vert" becomes
# "clip.vert.spv") and links the results into <target>. The generated header "<function>.h"
# declares in <namespace>:
#   struct EmbeddedShader { std::string_view name; std::span<const std::uint8_t> bytes; };
#   std::span<const EmbeddedShader> <function>();   every compiled file, sorted by name
find_program(FYRNE_GLSLC glslc REQUIRED)

function(fyrne_compile_shaders target)
  cmake_parse_arguments(ARG "" "SYMBOL;NAMESPACE" "SOURCES" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/fyrne_shaders/${target}")
  set(asm "")
  set(entries "")
  set(outputs "")
  list(SORT ARG_SOURCES)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE)
    get_filename_component(name "${source}" NAME)
    set(spv "${out}/${name}.spv")
    add_custom_command(
      OUTPUT "${spv}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${out}"
      COMMAND "${FYRNE_GLSLC}" --target-env=vulkan1.0 -o "${spv}" "${source}"
      DEPENDS "${source}"
      COMMENT "Compiling shader ${name}"
      VERBATIM)
    list(APPEND outputs "${spv}")
    string(MAKE_C_IDENTIFIER "fyrne_shader_${name}" label)
    string(APPEND asm "__asm__(\".section .rodata\\n.balign 16\\n.globl ${label}_begin\\n.hidden ${label}_begin\\n.globl ${label}_end\\n.hidden ${label}_end\\n${label}_begin:\\n.incbin \\\"${spv}\\\"\\n${label}_end:\\n.byte 0\\n.previous\\n\");\n")
    string(APPEND asm "extern \"C\" __attribute__((visibility(\"hidden\"))) const std::uint8_t ${label}_begin[];\n")
    string(APPEND asm "extern \"C\" __attribute__((visibility(\"hidden\"))) const std::uint8_t ${label}_end[];\n")
    string(APPEND entries "      {\"${name}.spv\", {${label}_begin, ${label}_end}},\n")
  endforeach()

  file(WRITE "${out}/include/${ARG_SYMBOL}.h.in" [=[
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace @ARG_NAMESPACE@ {

struct EmbeddedShader {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

// The shaders compiled at build time and linked into the program, sorted by name.
std::span<const EmbeddedShader> @ARG_SYMBOL@();

}  // namespace @ARG_NAMESPACE@
]=])
  file(WRITE "${out}/${ARG_SYMBOL}.cpp.in" [=[
#include "@ARG_SYMBOL@.h"

@asm@
namespace @ARG_NAMESPACE@ {

std::span<const EmbeddedShader> @ARG_SYMBOL@() {
  static const EmbeddedShader shaders[] = {
@entries@  };
  return shaders;
}

}  // namespace @ARG_NAMESPACE@
]=])
  configure_file("${out}/include/${ARG_SYMBOL}.h.in" "${out}/include/${ARG_SYMBOL}.h" @ONLY)
  configure_file("${out}/${ARG_SYMBOL}.cpp.in" "${out}/${ARG_SYMBOL}.cpp" @ONLY)
  set_source_files_properties("${out}/${ARG_SYMBOL}.cpp" PROPERTIES OBJECT_DEPENDS "${outputs}")
  target_sources(${target} PRIVATE "${out}/${ARG_SYMBOL}.cpp" ${outputs})
  target_include_directories(${target} PRIVATE "${out}/include")
  # The compiled files, for tools that check them (spirv-val).
  set_property(TARGET ${target} PROPERTY FYRNE_SHADER_DIR "${out}")
endfunction()
