# The check of the page's words fails, naming the table and the key, when one language lacks a
# key that the other has, or that a control of input/keyboard.h needs; the tables as they are
# pass it.
#
#   cmake -DSOURCE=<the project> -DWORK=<a folder of the test's own> -P strings_check_test.cmake
function(check expect_ok expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DPROJECT_SOURCE_DIR=${SOURCE}
    -DRING_SCENE_STRINGS_DIR=${WORK}/strings -P ${SOURCE}/web/build/page_strings.cmake
    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  # CMake wraps its messages: the words are compared with their spacing made one space.
  string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
  if(expect_ok AND NOT status EQUAL 0)
    message(FATAL_ERROR "the tables as they are failed the check: ${errors}")
  elseif(NOT expect_ok AND status EQUAL 0)
    message(FATAL_ERROR "the check passed without ${expected}")
  elseif(NOT expect_ok AND NOT errors MATCHES "${expected}")
    message(FATAL_ERROR "the check failed, but did not say ${expected}: ${errors}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/web/page/strings DESTINATION ${WORK})
check(TRUE "")
foreach(case "fr.json;button.clear" "en.json;events.heading" "fr.json;control.space.effect"
             "en.json;control.Escape.onPage")
  list(GET case 0 table)
  list(GET case 1 key)
  file(REMOVE_RECURSE ${WORK})
  file(COPY ${SOURCE}/web/page/strings DESTINATION ${WORK})
  file(READ ${WORK}/strings/${table} json)
  string(JSON json REMOVE "${json}" "${key}")
  file(WRITE ${WORK}/strings/${table} "${json}")
  check(FALSE "strings/${table} lacks the key \"${key}\"")
  message(STATUS "without \"${key}\" in ${table}, the check fails and names it")
endforeach()
