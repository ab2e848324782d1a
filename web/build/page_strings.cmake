# The page's words, from one table a language (web/page/strings/en.json and fr.json) with the
# same keys in each; the build fails, naming the key, where one language lacks one. The
# table of controls is the program's own list of them (input/keyboard.h): its English effects
# are taken from there, and every control it lists must have its words in both tables.
#
# Sets, for web/page/page.html: RING_SCENE_CONTROLS (the rows of the table of controls),
# RING_SCENE_STRINGS (both tables, as one JSON object by language), and the function
# ring_scene_fill_page_text(PAGE), which writes the English words into the page's elements
# (data-text, data-label, data-content), and the French ones where it asks for them
# (data-text-fr), so that it reads whole before any script runs.

#
# Run as a script (cmake -DPROJECT_SOURCE_DIR=... [-DRING_SCENE_STRINGS_DIR=...] -P this file), it
# only checks the tables, as the test of the check does.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.22)
endif()
if(RING_SCENE_STRINGS_DIR)
  set(strings_dir ${RING_SCENE_STRINGS_DIR})
else()
  set(strings_dir ${PROJECT_SOURCE_DIR}/web/page/strings)
endif()
file(READ ${strings_dir}/en.json strings_en)
file(READ ${strings_dir}/fr.json strings_fr)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${strings_dir}/en.json ${strings_dir}/fr.json ${PROJECT_SOURCE_DIR}/input/keyboard.h)
endif()

function(ring_scene_json_keys json out)
  string(JSON count LENGTH "${json}")
  set(keys "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON key MEMBER "${json}" ${i})
      list(APPEND keys "${key}")
    endforeach()
  endif()
  set(${out} "${keys}" PARENT_SCOPE)
endfunction()

# A text as a JSON string.
function(ring_scene_json_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The controls, as input/keyboard.h lists them: "//   INPUT  EFFECT", words of the input
# separated by single spaces, a file named in parentheses at the end left out.
file(STRINGS ${PROJECT_SOURCE_DIR}/input/keyboard.h control_lines ENCODING UTF-8 REGEX "^//   [^ ]")
set(RING_SCENE_CONTROLS "")
foreach(line IN LISTS control_lines)
  if(NOT line MATCHES "^//   ([^ ]+( [^ ]+)*)  +(.+)$")
    message(FATAL_ERROR "input/keyboard.h: a control line the page cannot read: ${line}")
  endif()
  set(input "${CMAKE_MATCH_1}")
  string(REGEX REPLACE " \\([a-z]+/[a-z_]+\\.h\\)$" "" effect "${CMAKE_MATCH_3}")
  ring_scene_json_string("${effect}" effect_json)
  string(JSON strings_en SET "${strings_en}" "control.${input}.effect" "${effect_json}")
  foreach(part input effect onPage)
    string(JSON missing ERROR_VARIABLE absent GET "${strings_en}" "control.${input}.${part}")
    if(absent)
      message(FATAL_ERROR "${strings_dir}/en.json lacks the key \"control.${input}.${part}\", "
                          "for the control \"${input}\" of input/keyboard.h")
    endif()
  endforeach()
  string(APPEND RING_SCENE_CONTROLS "        <tr><td data-text=\"control.${input}.input\"></td>"
    "<td data-text=\"control.${input}.effect\"></td><td data-text=\"control.${input}.onPage\"></td></tr>\n")
endforeach()

# The same keys in both languages.
ring_scene_json_keys("${strings_en}" keys_en)
ring_scene_json_keys("${strings_fr}" keys_fr)
foreach(pair "en;fr;${strings_dir}/fr.json" "fr;en;${strings_dir}/en.json")
  list(GET pair 0 from)
  list(GET pair 1 to)
  list(GET pair 2 file)
  foreach(key IN LISTS keys_${from})
    if(NOT key IN_LIST keys_${to})
      message(FATAL_ERROR "${file} lacks the key \"${key}\"")
    endif()
  endforeach()
endforeach()
set(RING_SCENE_STRINGS "{\"en\": ${strings_en}, \"fr\": ${strings_fr}}")

# The words of one language's table in the page: each element's content whose text attribute
# (data-text, or data-text-fr for French) names a key, and for the English table also each
# data-label element's aria-label and each data-content element's content attribute.
function(ring_scene_fill_language page_var json text_attribute)
  set(page "${${page_var}}")
  ring_scene_json_keys("${json}" keys)
  foreach(key IN LISTS keys)
    string(JSON text GET "${json}" "${key}")
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE "${text_attribute}=\"${key}\"></" "${text_attribute}=\"${key}\">${text}</" page "${page}")
    if(text_attribute STREQUAL "data-text")
      string(REPLACE "\"" "&quot;" text "${text}")
      string(REPLACE "data-label=\"${key}\"" "data-label=\"${key}\" aria-label=\"${text}\"" page "${page}")
      string(REPLACE "data-content=\"${key}\"" "data-content=\"${key}\" content=\"${text}\"" page "${page}")
    endif()
  endforeach()
  set(${page_var} "${page}" PARENT_SCOPE)
endfunction()

# The page's English words in its elements, and the French ones where the page needs them
# without a script (its notice without JavaScript).
function(ring_scene_fill_page_text page_var)
  set(page "${${page_var}}")
  ring_scene_fill_language(page "${strings_en}" data-text)
  ring_scene_fill_language(page "${strings_fr}" data-text-fr)
  string(REPLACE "{version}" "${PROJECT_VERSION}" page "${page}")
  if(page MATCHES "data-text(-fr)?=\"([^\"]+)\"></")
    message(FATAL_ERROR "web/page/page.html: no words for data-text${CMAKE_MATCH_1}=\"${CMAKE_MATCH_2}\" in web/page/strings/")
  endif()
  set(${page_var} "${page}" PARENT_SCOPE)
endfunction()
