# fyrne_embed_zip(<target> FOLDER <folder> NAME <archive name> SYMBOL <function> [NAMESPACE <namespace>]
#                 [FILES <name>=<path>...])
#
# Packs every file below <folder> into the ZIP archive <archive name> at build time (sorted,
# with a fixed time stamp, so the bytes only change when the files do) and links the archive's
# bytes into <target>. With FILES, <folder> is a staging folder in the build tree instead: the
# build copies each <path> to <folder>/<name> when it changed, and the archive holds exactly
# those names. The generated header "<function>.h" declares, in <namespace> (default
# fyrne::embedded):
#   std::span<const std::uint8_t> <function>();   the archive's bytes, static for the process
#   inline constexpr std::string_view <function>Name = "<archive name>";
# The archive is rebuilt when a file below <folder> changes; adding or removing files takes a
# CMake re-run, which the build triggers by itself.
function(fyrne_embed_zip target)
  cmake_parse_arguments(ARG "" "FOLDER;NAME;SYMBOL;NAMESPACE" "FILES" ${ARGN})
  if(NOT ARG_FOLDER OR NOT ARG_NAME OR NOT ARG_SYMBOL)
    message(FATAL_ERROR "fyrne_embed_zip: FOLDER, NAME and SYMBOL are required")
  endif()
  if(NOT ARG_NAMESPACE)
    set(ARG_NAMESPACE fyrne::embedded)
  endif()
  get_filename_component(folder "${ARG_FOLDER}" ABSOLUTE)
  if(ARG_FILES)
    # Staged at build time, each copy depending on its source: a change repacks the archive,
    # while configuring again touches nothing.
    set(files "")
    foreach(entry IN LISTS ARG_FILES)
      if(NOT entry MATCHES "^([^=]+)=(.+)$")
        message(FATAL_ERROR "fyrne_embed_zip: \"${entry}\" is not <name>=<path>")
      endif()
      set(staged "${folder}/${CMAKE_MATCH_1}")
      add_custom_command(
        OUTPUT "${staged}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_MATCH_2}" "${staged}"
        DEPENDS "${CMAKE_MATCH_2}"
        VERBATIM)
      list(APPEND files "${CMAKE_MATCH_1}")
    endforeach()
  else()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  endif()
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
  # Kept out of unity sources: a unity object does not carry OBJECT_DEPENDS, so it would keep the
  # old bytes after the archive changed (and the same below).
  set_source_files_properties("${out}/${ARG_SYMBOL}.cpp" PROPERTIES OBJECT_DEPENDS "${archive}" SKIP_PRECOMPILE_HEADERS ON
                                                                     SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE "${out}/${ARG_SYMBOL}.cpp" "${archive}")
  target_include_directories(${target} PRIVATE "${out}/include")
endfunction()

# fyrne_embed_files(<target> SYMBOL <function> [NAMESPACE <namespace>] FILES <name>=<path>...)
#
# Links each file into <target> as it stands (no archive), under the name before the "=". The
# generated header "<function>.h" declares, in <namespace> (default fyrne::embedded):
#   struct EmbeddedFile { std::string_view name; std::span<const std::uint8_t> bytes; };
#   std::span<const EmbeddedFile> <function>();   the files in the order given, static for the process
# The files may be outputs of custom commands of the same directory; <target> is rebuilt when
# one of them changes.
function(fyrne_embed_files target)
  cmake_parse_arguments(ARG "" "SYMBOL;NAMESPACE" "FILES" ${ARGN})
  if(NOT ARG_SYMBOL OR NOT ARG_FILES)
    message(FATAL_ERROR "fyrne_embed_files: SYMBOL and FILES are required")
  endif()
  if(NOT ARG_NAMESPACE)
    set(ARG_NAMESPACE fyrne::embedded)
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/fyrne_embed/${target}/${ARG_SYMBOL}")
  set(asm "")
  set(entries "")
  set(paths "")
  foreach(entry IN LISTS ARG_FILES)
    if(NOT entry MATCHES "^([^=]+)=(.+)$")
      message(FATAL_ERROR "fyrne_embed_files: \"${entry}\" is not <name>=<path>")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    list(APPEND paths "${path}")
    # The bytes come in through the assembler's .incbin, so no giant array has to be compiled.
    string(MAKE_C_IDENTIFIER "fyrne_embedded_${ARG_SYMBOL}_${name}" label)
    string(APPEND asm "__asm__(\".section .rodata\\n.balign 16\\n.globl ${label}_begin\\n.hidden ${label}_begin\\n"
      ".globl ${label}_end\\n.hidden ${label}_end\\n${label}_begin:\\n.incbin \\\"${path}\\\"\\n${label}_end:\\n"
      ".byte 0\\n.previous\\n\");\n"
      "extern \"C\" __attribute__((visibility(\"hidden\"))) const std::uint8_t ${label}_begin[];\n"
      "extern \"C\" __attribute__((visibility(\"hidden\"))) const std::uint8_t ${label}_end[];\n")
    string(APPEND entries "      {\"${name}\", {${label}_begin, ${label}_end}},\n")
  endforeach()

  file(WRITE "${out}/include/${ARG_SYMBOL}.h.in" [=[
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace @ARG_NAMESPACE@ {

struct EmbeddedFile {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

// The files linked into the program, in the order the build lists them.
std::span<const EmbeddedFile> @ARG_SYMBOL@();

}  // namespace @ARG_NAMESPACE@
]=])
  file(WRITE "${out}/${ARG_SYMBOL}.cpp.in" [=[
#include "@ARG_SYMBOL@.h"

@asm@
namespace @ARG_NAMESPACE@ {

std::span<const EmbeddedFile> @ARG_SYMBOL@() {
  static const EmbeddedFile files[] = {
@entries@  };
  return files;
}

}  // namespace @ARG_NAMESPACE@
]=])
  configure_file("${out}/include/${ARG_SYMBOL}.h.in" "${out}/include/${ARG_SYMBOL}.h" @ONLY)
  configure_file("${out}/${ARG_SYMBOL}.cpp.in" "${out}/${ARG_SYMBOL}.cpp" @ONLY)
  set_source_files_properties("${out}/${ARG_SYMBOL}.cpp" PROPERTIES OBJECT_DEPENDS "${paths}" SKIP_PRECOMPILE_HEADERS ON
                                                                     SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE "${out}/${ARG_SYMBOL}.cpp" ${paths})
  target_include_directories(${target} PRIVATE "${out}/include")
endfunction()
