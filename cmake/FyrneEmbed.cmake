# fyrne_embed_zip(<target> FOLDER <folder> NAME <archive name> SYMBOL <function> [NAMESPACE <namespace>])
#
# Packs every file below <folder> into the ZIP archive <archive name> at build time (sorted,
# with a fixed time stamp, so the bytes only change when the files do) and links the archive's
# bytes into <target>. The generated header "<function>.h" declares, in <namespace> (default
# fyrne::embedded):
#   std::span<const std::uint8_t> <function>();   the archive's bytes, static for the process
#   inline constexpr std::string_view <function>Name = "<archive name>";
# The archive is rebuilt when a file below <folder> changes; adding or removing files takes a
# CMake re-run, which the build triggers by itself.
function(fyrne_embed_zip target)
  cmake_parse_arguments(ARG "" "FOLDER;NAME;SYMBOL;NAMESPACE" "" ${ARGN})
  if(NOT ARG_FOLDER OR NOT ARG_NAME OR NOT ARG_SYMBOL)
    message(FATAL_ERROR "fyrne_embed_zip: FOLDER, NAME and SYMBOL are required")
  endif()
  if(NOT ARG_NAMESPACE)
    set(ARG_NAMESPACE fyrne::embedded)
  endif()
  get_filename_component(folder "${ARG_FOLDER}" ABSOLUTE)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  list(SORT files)
  if(NOT files)
    message(FATAL_ERROR "fyrne_embed_zip: ${folder} holds no files")
  endif()
  list(TRANSFORM files PREPEND "${folder}/" OUTPUT_VARIABLE dependencies)

  set(out "${CMAKE_CURRENT_BINARY_DIR}/fyrne_embed/${target}/${ARG_SYMBOL}")
  set(archive "${out}/${ARG_NAME}")
  add_custom_command(
    OUTPUT "${archive}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out}"
    COMMAND "${CMAKE_COMMAND}" -E rm -f "${archive}"
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${archive}" --format=zip "--mtime=2000-01-01 00:00:00 UTC" -- ${files}
    WORKING_DIRECTORY "${folder}"
    DEPENDS ${dependencies}
    COMMENT "Packing ${ARG_NAME} from ${folder}"
    VERBATIM)

  # The bytes come in through the assembler's .incbin, so no giant array has to be compiled.
  set(label "fyrne_embedded_${ARG_SYMBOL}")
  file(WRITE "${out}/include/${ARG_SYMBOL}.h.in" [=[
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace @ARG_NAMESPACE@ {

// The bytes of "@ARG_NAME@", packed at build time and linked into the program.
std::span<const std::uint8_t> @ARG_SYMBOL@();

inline constexpr std::string_view @ARG_SYMBOL@Name = "@ARG_NAME@";

}  // namespace @ARG_NAMESPACE@
]=])
  file(WRITE "${out}/${ARG_SYMBOL}.cpp.in" [=[
#include "@ARG_SYMBOL@.h"

__asm__(".section .rodata\n"
        ".balign 16\n"
        ".globl @label@_begin\n"
        ".hidden @label@_begin\n"
        ".globl @label@_end\n"
        ".hidden @label@_end\n"
        "@label@_begin:\n"
        ".incbin \"@archive@\"\n"
        "@label@_end:\n"
        ".byte 0\n"
        ".previous\n");

extern "C" __attribute__((visibility("hidden"))) const std::uint8_t @label@_begin[];
extern "C" __attribute__((visibility("hidden"))) const std::uint8_t @label@_end[];

namespace @ARG_NAMESPACE@ {

std::span<const std::uint8_t> @ARG_SYMBOL@() { return {@label@_begin, @label@_end}; }

}  // namespace @ARG_NAMESPACE@
]=])
  configure_file("${out}/include/${ARG_SYMBOL}.h.in" "${out}/include/${ARG_SYMBOL}.h" @ONLY)
  configure_file("${out}/${ARG_SYMBOL}.cpp.in" "${out}/${ARG_SYMBOL}.cpp" @ONLY)
  set_source_files_properties("${out}/${ARG_SYMBOL}.cpp" PROPERTIES OBJECT_DEPENDS "${archive}")
  target_sources(${target} PRIVATE "${out}/${ARG_SYMBOL}.cpp" "${archive}")
  target_include_directories(${target} PRIVATE "${out}/include")
endfunction()
