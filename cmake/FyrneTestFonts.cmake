# The fonts of the font tests and benchmarks, from Debian's packages (tools/setup.sh installs
# them), found through the packages' file lists:
#   FYRNE_DEJAVU_SANS_FONT   DejaVu Sans (fonts-dejavu-core)
#   FYRNE_INTER_FONT         the Inter variable font, upright (fonts-inter-variable)
function(fyrne_package_file out package file)
  execute_process(COMMAND dpkg -L ${package} OUTPUT_VARIABLE listed RESULT_VARIABLE status ERROR_QUIET)
  string(REGEX MATCH "[^\n]*/${file}" path "${listed}")
  if(NOT status EQUAL 0 OR NOT path)
    message(FATAL_ERROR "${file} not found in the package ${package} (tools/setup.sh installs it)")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

fyrne_package_file(FYRNE_DEJAVU_SANS_FONT fonts-dejavu-core "DejaVuSans\\.ttf")
fyrne_package_file(FYRNE_INTER_FONT fonts-inter-variable "Inter-roman\\.var\\.ttf")
