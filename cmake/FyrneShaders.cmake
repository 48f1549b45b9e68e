# fyrne_compile_shaders(<target> SYMBOL <function> NAMESPACE <namespace> SOURCES <files>...)
#
# Compiles GLSL 4.50 sources at build time to SPIR-V 1.0 with glslc ("clip.vert" becomes
# "clip.vert.spv") and the SPIR-V on to Metal source with spirv-cross ("clip.vert.msl", entry
# point "main0"), and links both forms into <target> with fyrne_embed_files: per source, in the
# order given, the ".msl" file, then the ".spv" file. The generated header "<function>.h"
# declares in <namespace> the EmbeddedFile record and std::span<const EmbeddedFile> <function>().
# The target property FYRNE_SHADER_DIR names the folder of the compiled files.
include(FyrneEmbed)

find_program(FYRNE_GLSLC glslc)
find_program(FYRNE_SPIRV_CROSS spirv-cross)
foreach(tool IN ITEMS GLSLC SPIRV_CROSS)
  if(NOT FYRNE_${tool})
    string(TOLOWER "${tool}" program)
    string(REPLACE "_" "-" program "${program}")
    message(FATAL_ERROR "The shader compiler ${program} was not found: install the Debian package ${program} "
      "(tools/setup.sh does) or set FYRNE_${tool} to the program.")
  endif()
endforeach()

function(fyrne_compile_shaders target)
  cmake_parse_arguments(ARG "" "SYMBOL;NAMESPACE" "SOURCES" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/fyrne_shaders/${target}")
  set(files "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE)
    get_filename_component(name "${source}" NAME)
    set(spv "${out}/${name}.spv")
    set(msl "${out}/${name}.msl")
    add_custom_command(
      OUTPUT "${spv}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${out}"
      COMMAND "${FYRNE_GLSLC}" --target-env=vulkan1.0 -Werror -o "${spv}" "${source}"
      DEPENDS "${source}"
      COMMENT "Compiling shader ${name} to SPIR-V"
      VERBATIM)
    add_custom_command(
      OUTPUT "${msl}"
      COMMAND "${FYRNE_SPIRV_CROSS}" --msl --output "${msl}" "${spv}"
      DEPENDS "${spv}"
      COMMENT "Translating shader ${name} to Metal source"
      VERBATIM)
    list(APPEND files "${name}.msl=${msl}" "${name}.spv=${spv}")
  endforeach()
  fyrne_embed_files(${target} SYMBOL ${ARG_SYMBOL} NAMESPACE ${ARG_NAMESPACE} FILES ${files})
  set_property(TARGET ${target} PROPERTY FYRNE_SHADER_DIR "${out}")
endfunction()
