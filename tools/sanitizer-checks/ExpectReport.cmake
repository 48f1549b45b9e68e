# Runs one planted-fault program of this folder under the tree's suppressions and passes only when
# the sanitizer reported the fault: the program failed, its output holds REPORT (the sanitizer's
# heading) and names every string of EXPECT (the planted function, the library's function it went
# through). A suppression that swallowed the fault leaves the program passing or the names out.
#
#   cmake -DPROGRAM=<program> -DOPTIONS=<LSAN_OPTIONS, TSAN_OPTIONS or ASAN_OPTIONS>
#         [-DSUPPRESSIONS=<file>] -DREPORT=<heading> -DEXPECT=<a|b> [-DEXTRA=<option|option>]
#         -P ExpectReport.cmake
foreach(required PROGRAM OPTIONS REPORT EXPECT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "ExpectReport.cmake needs -D${required}=...")
  endif()
endforeach()
# Lists come joined by "|", as a test's command splits its arguments at ";".
string(REPLACE "|" ";" EXPECT "${EXPECT}")
string(REPLACE "|" ";" EXTRA "${EXTRA}")
set(added ${EXTRA})
if(SUPPRESSIONS)
  if(NOT EXISTS "${SUPPRESSIONS}")
    message(FATAL_ERROR "no suppressions file ${SUPPRESSIONS}")
  endif()
  list(APPEND added "suppressions=${SUPPRESSIONS}")
endif()

# The suppressions come last, so they hold whatever the caller's options name; EXTRA adds options
# of the same sanitizer.
set(options "$ENV{${OPTIONS}}")
foreach(option IN LISTS added)
  if(options STREQUAL "")
    set(options "${option}")
  else()
    string(APPEND options ":${option}")
  endif()
endforeach()
set(ENV{${OPTIONS}} "${options}")

execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(missing)
if(status EQUAL 0)
  list(APPEND missing "a failing exit status")
endif()
foreach(text IN ITEMS "${REPORT}" ${EXPECT})
  string(FIND "${output}" "${text}" at)
  if(at EQUAL -1)
    list(APPEND missing "\"${text}\"")
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR
    "The planted fault was not reported (${OPTIONS}=${options}); missing: ${missing}. Output:\n${output}")
endif()
message(STATUS "Reported as planted:\n${output}")
