# fyrne_package_file(<out> <package> <file regex>): the path of a file that a Debian package
# installed, found through the package's file list; configure stops when it is missing.
function(fyrne_package_file out package file)
  execute_process(COMMAND dpkg -L ${package} OUTPUT_VARIABLE listed RESULT_VARIABLE status ERROR_QUIET)
  string(REGEX MATCH "[^\n]*/${file}" path "${listed}")
  if(NOT status EQUAL 0 OR NOT path)
    message(FATAL_ERROR "${file} not found in the package ${package} (tools/setup.sh installs it)")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
