# Included by CTest (from the file vesk_test_folder writes): adds one CTest
# test per suite of a GoogleTest program, which runs the suite's tests in one
# process. The list is made again whenever the program is newer than it.
#
# In: VESK_SUITES_EXECUTABLE, VESK_SUITES_FOLDER (the label and name prefix),
#     VESK_SUITES_CMAKE (the cmake program),
#     VESK_SUITES_WORKING_DIRECTORY, VESK_SUITES_FILE (the list kept).

if(EXISTS "${VESK_SUITES_FILE}" AND NOT "${VESK_SUITES_EXECUTABLE}" IS_NEWER_THAN "${VESK_SUITES_FILE}")
  include("${VESK_SUITES_FILE}")
  return()
endif()

execute_process(
  COMMAND "${VESK_SUITES_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${VESK_SUITES_WORKING_DIRECTORY}"
  TIMEOUT 120
  RESULT_VARIABLE _vesk_result
  OUTPUT_VARIABLE _vesk_output
  ERROR_VARIABLE _vesk_errors)
if(NOT _vesk_result EQUAL 0)
  # A program that cannot list its tests fails as one test that says why,
  # and is listed again on the next run.
  file(REMOVE "${VESK_SUITES_FILE}")
  string(REPLACE "\n" " " _vesk_errors "${_vesk_errors}")
  add_test("${VESK_SUITES_FOLDER}:LISTING_FAILED" "${VESK_SUITES_CMAKE}" -E echo
           "${VESK_SUITES_EXECUTABLE} --gtest_list_tests failed: ${_vesk_result}: ${_vesk_errors}")
  set_tests_properties("${VESK_SUITES_FOLDER}:LISTING_FAILED" PROPERTIES
                       LABELS "${VESK_SUITES_FOLDER}" FAIL_REGULAR_EXPRESSION "failed")
  return()
endif()

# A suite's line stands at the start ("Suite." or "Prefix/Suite.  # TypeParam = ..."),
# its tests' lines are indented.
string(REPLACE ";" "\\;" _vesk_output "${_vesk_output}")
string(REPLACE "\n" ";" _vesk_lines "${_vesk_output}")
set(_vesk_suites "")
set(_vesk_counts "")
set(_vesk_count -1)
foreach(_vesk_line IN LISTS _vesk_lines)
  if(_vesk_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    if(_vesk_count GREATER 0)
      list(APPEND _vesk_counts ${_vesk_count})
    elseif(_vesk_count EQUAL 0)
      list(POP_BACK _vesk_suites)
    endif()
    list(APPEND _vesk_suites "${CMAKE_MATCH_1}")
    set(_vesk_count 0)
  elseif(_vesk_line MATCHES "^  [^ ]" AND _vesk_count GREATER -1)
    math(EXPR _vesk_count "${_vesk_count} + 1")
  endif()
endforeach()
if(_vesk_count GREATER 0)
  list(APPEND _vesk_counts ${_vesk_count})
elseif(_vesk_count EQUAL 0)
  list(POP_BACK _vesk_suites)
endif()

set(_vesk_script "")
foreach(_vesk_suite _vesk_count IN ZIP_LISTS _vesk_suites _vesk_counts)
  # A hung test must still end the run: a suite may take a minute per test,
  # and never less than the five minutes one test may take.
  math(EXPR _vesk_limit "${_vesk_count} * 60")
  if(_vesk_limit LESS 300)
    set(_vesk_limit 300)
  endif()
  set(_vesk_name "${VESK_SUITES_FOLDER}:${_vesk_suite}")
  string(APPEND _vesk_script
    "add_test([==[${_vesk_name}]==] [==[${VESK_SUITES_EXECUTABLE}]==] [==[--gtest_filter=${_vesk_suite}.*]==])\n"
    "set_tests_properties([==[${_vesk_name}]==] PROPERTIES WORKING_DIRECTORY [==[${VESK_SUITES_WORKING_DIRECTORY}]==]"
    " LABELS [==[${VESK_SUITES_FOLDER}]==] ENVIRONMENT [==[LANG=C.UTF-8]==] TIMEOUT ${_vesk_limit})\n")
endforeach()
file(WRITE "${VESK_SUITES_FILE}" "${_vesk_script}")
include("${VESK_SUITES_FILE}")
