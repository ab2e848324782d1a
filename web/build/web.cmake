# ring-scene.html: the program for the browser, one self-contained page (code and WebAssembly
# inlined) that runs from disk as well as from a server. Built with emscripten's toolchain file
# (scripts/web.sh); everything here is the web's alone.

set(web_dir ${PROJECT_SOURCE_DIR}/web)
include(${web_dir}/build/frame_calls.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The page as it is handed out is minified: its scripts, the program's JavaScript and its CSS,
# by esbuild at the version of web/build/package-lock.json (scripts/web.sh installs it there).
# Without bundling, esbuild keeps the top-level names of a plain script and every property name,
# so that the names the page and the program share (web/README.md) stay as they are; the
# strings it keeps as they are too, the source view's lines among them. A readable page, for
# development, is built with this OFF (scripts/web.sh --readable).
option(RING_SCENE_WEB_MINIFY "Minify the page's scripts, the program's JavaScript and the CSS" ON)
set(ring_scene_minifier "")
if(RING_SCENE_WEB_MINIFY)
  set(ring_scene_minifier ${web_dir}/build/node_modules/.bin/esbuild)
  if(NOT EXISTS ${ring_scene_minifier})
    message(FATAL_ERROR "The page's minifier is not installed: run npm ci --prefix web/build (scripts/web.sh "
                        "does), or configure with -DRING_SCENE_WEB_MINIFY=OFF for a readable page")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web_dir}/build/package-lock.json)
endif()
set(minify_dir ${PROJECT_BINARY_DIR}/minify)
# A text of the page minified by esbuild, as LOADER (js or css) reads it, without its final line
# break. Its non-ASCII characters stay as they are: the page is UTF-8.
function(ring_scene_minify loader name text out)
  file(WRITE ${minify_dir}/${name} "${text}")
  execute_process(COMMAND ${ring_scene_minifier} --minify --loader=${loader} --charset=utf8 --log-level=warning
    INPUT_FILE ${minify_dir}/${name} OUTPUT_FILE ${minify_dir}/${name}.min
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR errors)
    message(FATAL_ERROR "esbuild could not minify ${name}:\n${errors}")
  endif()
  file(READ ${minify_dir}/${name}.min minified)
  string(REGEX REPLACE "\n$" "" minified "${minified}")
  set(${out} "${minified}" PARENT_SCOPE)
endfunction()


# Fixed-function OpenGL over WebGL; the HTML minifier of emscripten 3.1.6 fails from -O1 on.
# The program is a factory (createRingScene) that the page calls once for each run, so that
# Start again begins with fresh memory. The page's own GLUT (web/glut/) and the lesson over it
# (web/lesson/) are libraries of their own, joined by their __deps (web/README.md names what
# they share with the page).
set(ring_scene_web_libraries
  ${web_dir}/glut/glut.js ${web_dir}/glut/glut_loop.js ${web_dir}/glut/glut_input.js
  ${web_dir}/lesson/scene_state.js ${web_dir}/lesson/words.js ${web_dir}/lesson/events_view.js
  ${web_dir}/lesson/source_view.js ${web_dir}/lesson/frame_capture.js ${web_dir}/lesson/session.js
  ${web_dir}/lesson/timeline.js ${web_dir}/lesson/experiments.js ${web_dir}/lesson/exercise.js)
list(JOIN RING_SCENE_FRAME_CALLS "," frame_calls)
set(ring_scene_web_link_options
  -sLEGACY_GL_EMULATION=1
  -sSINGLE_FILE=1
  -sMINIFY_HTML=0
  -sENVIRONMENT=web
  -sMODULARIZE=1
  -sEXPORT_NAME=createRingScene
  # The smaller of emscripten's allocators: the program allocates little, once.
  -sMALLOC=emmalloc
  # Every browser the page runs in has TextDecoder: no fallback.
  -sTEXTDECODER=2
  # The names of Module that emscripten's runtime reads: those the page gives it (run.js) and
  # the seeded page's preRun (tests/browser/planted_fault.js). The libraries read their own.
  "-sINCOMING_MODULE_JS_API=[canvas,preRun,print,printErr,onRuntimeInitialized]"
  -sEXPORTED_FUNCTIONS=_main,_webSceneState,_webSceneFields,_webSceneFieldCount,_webHandlerNames,_webHandlerCount,_webSourceFlags,_webSourceFlagsCount
  # From a file: a $ on the command line does not survive every generator's escaping.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_BINARY_DIR}/page_libraries.json"
  "--shell-file=${PROJECT_BINARY_DIR}/page.html"
  # What the lesson's libraries take from the build: the display handler's calls, and the
  # version that a session names.
  "-jsDRING_SCENE_FRAME_CALLS=${frame_calls}"
  "-jsDRING_SCENE_VERSION=${PROJECT_VERSION}"
)
file(WRITE ${PROJECT_BINARY_DIR}/page_libraries.json "[\"$EventsView\", \"$SourceView\", \"$FrameCapture\", \"$Session\", \"$Timeline\", \"$Experiments\", \"$Exercise\"]\n")
foreach(library ${ring_scene_web_libraries})
  list(APPEND ring_scene_web_link_options "--js-library=${library}")
endforeach()
# The page shows the build's one version, and the program's icon, inlined so that nothing else
# is fetched.
file(READ ${PROJECT_SOURCE_DIR}/app/ring-scene.svg icon)
string(REGEX REPLACE "[\r\n]+ *" " " icon "${icon}")
string(REPLACE "%" "%25" icon "${icon}")
string(REPLACE "\"" "'" icon "${icon}")
foreach(pair "#;%23" "<;%3C" ">;%3E" " ;%20")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(REPLACE "${from}" "${to}" icon "${icon}")
endforeach()
set(RING_SCENE_ICON_URI "data:image/svg+xml,${icon}")
# The page: its markup (web/page/page.html) with its words in English (and French where no
# script runs) and its table of controls (web/build/page_strings.cmake); the words of both
# languages and the version as data; and the page's scripts, one job a file, each in a script
# element of its own, in this order: the registry, the words and the lesson's controller, which
# the panels use; the panels, in the order the registry tells them of a change; the runs. Before
# them all, and before the page's words, boot.js checks, once the document is parsed, that every
# part arrived whole, each script saying so at its end (Boot.arrived), and starts the program.
set(ring_scene_page_scripts page.js words.js lesson.js controls.js events_panel.js source_panel.js
  frame_panel.js experiments_panel.js step_panel.js timeline_panel.js predict_panel.js sessions_panel.js exercise_panel.js
  fflate.js scorm_package.js platform.js run.js)

# fflate writes the package for a course platform (web/page/scorm_package.js): pinned in
# web/build's lock beside the minifier, and cut by that same esbuild to the functions the page
# calls (its zip functions alone are about a third of the library).
set(page_build_modules ${web_dir}/build/node_modules)
if(NOT EXISTS ${page_build_modules}/.bin/esbuild OR NOT EXISTS ${page_build_modules}/fflate/package.json)
  message(FATAL_ERROR "web/build's packages are not installed: run npm ci --prefix web/build (scripts/web.sh does)")
endif()
set(vendor_dir ${PROJECT_BINARY_DIR}/vendor)
file(MAKE_DIRECTORY ${vendor_dir})
file(WRITE ${vendor_dir}/fflate_entry.js "export { zipSync, strToU8 } from 'fflate';\n")
# The entry lies in the build tree, outside web/build: fflate is found through NODE_PATH.
execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${page_build_modules}
    ${page_build_modules}/.bin/esbuild ${vendor_dir}/fflate_entry.js --bundle --minify --format=iife
    --global-name=fflate --legal-comments=none --log-level=error --outfile=${vendor_dir}/fflate.js
    "--resolve-extensions=.js,.mjs" --platform=browser
  WORKING_DIRECTORY ${web_dir}/build RESULT_VARIABLE vendor_result)
if(NOT vendor_result EQUAL 0)
  message(FATAL_ERROR "esbuild could not cut fflate (${vendor_result})")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web_dir}/build/package-lock.json)
file(READ ${page_build_modules}/fflate/package.json fflate_package)
string(JSON fflate_version GET "${fflate_package}" version)
file(STRINGS ${page_build_modules}/fflate/LICENSE fflate_copyright REGEX "^Copyright" LIMIT_COUNT 1)
# The program's script ends with this line (build/program_as_data.cmake), which boot.js looks for.
set(ring_scene_program_end "// the end of the program")
include(${web_dir}/build/page_strings.cmake)
file(READ ${web_dir}/page/page.html page_template)
string(CONFIGURE "${page_template}" page_text @ONLY)
ring_scene_fill_page_text(page_text)
# Inside a script element: no "<" in the data, so that nothing in it can end the element; and
# written compactly (a JSON string holds no raw line break).
string(REGEX REPLACE "\n *" "" compact_strings "${RING_SCENE_STRINGS}")
if(RING_SCENE_WEB_MINIFY)
  # Without a space between a name and its value either.
  file(WRITE ${minify_dir}/strings.json "${compact_strings}")
  execute_process(COMMAND ${Python3_EXECUTABLE} -c
    "import json, sys; sys.stdout.write(json.dumps(json.load(open(sys.argv[1], encoding='utf-8')), ensure_ascii=False, separators=(',', ':')))"
    ${minify_dir}/strings.json
    OUTPUT_FILE ${minify_dir}/strings.min.json RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the page's words could not be written compactly")
  endif()
  file(READ ${minify_dir}/strings.min.json compact_strings)
endif()
string(REPLACE "<" "\\u003c" page_data "{\"strings\": ${compact_strings}, \"version\": \"${PROJECT_VERSION}\", \"whole\": true}")
set(data_element "<script type=\"application/json\" id=\"page-data\">")
string(REPLACE "${data_element}</script>" "${data_element}${page_data}</script>" page_text "${page_text}")
# A page script's text, checked.
function(ring_scene_page_script script out)
  file(READ ${web_dir}/page/${script} script_text)
  string(FIND "${script_text}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "web/page/${script}: \"</script\" would end its element in the page")
  endif()
  set(${out} "${script_text}" PARENT_SCOPE)
endfunction()
# A page script's code as the page carries it: minified, or for a readable page without its
# lines of comment and its indentation, which stay in the repository (the page's scripts hold no
# template literal, whose lines would keep theirs).
function(ring_scene_page_code script script_text out)
  if(RING_SCENE_WEB_MINIFY)
    ring_scene_minify(js ${script} "${script_text}" script_text)
  else()
    string(REGEX REPLACE "\n *//[^\n]*" "" script_text "\n${script_text}")
    string(REGEX REPLACE "\n[ ]+" "\n" script_text "${script_text}")
    # A comment at a line's end too, where nothing after it is a quote: one inside a string would
    # have the string's closing quote after it.
    string(REGEX REPLACE "[ ]+// [^'\"\n]*\n" "\n" script_text "${script_text}")
  endif()
  set(${out} "${script_text}" PARENT_SCOPE)
endfunction()
set(page_scripts "")
set(page_script_paths ${web_dir}/page/boot.js)
set(page_parts "")
foreach(script ${ring_scene_page_scripts})
  if(script STREQUAL "fflate.js")
    # Vendored, minified already: its licence's notice kept, as its text is.
    file(READ ${vendor_dir}/fflate.js script_text)
    string(STRIP "${script_text}" script_text)
    set(script_text "/*! fflate ${fflate_version}, MIT License, ${fflate_copyright} */\n${script_text}")
    string(FIND "${script_text}" "</script" closing)
    if(NOT closing EQUAL -1)
      message(FATAL_ERROR "fflate.js: \"</script\" would end its element in the page")
    endif()
  else()
    ring_scene_page_script(${script} script_text)
    ring_scene_page_code(${script} "${script_text}" script_text)
    list(APPEND page_script_paths ${web_dir}/page/${script})
  endif()
  string(APPEND page_scripts "<script>${script_text}\nBoot.arrived(\"${script}\");</script>\n")
  list(APPEND page_parts "\"${script}\"")
endforeach()
list(JOIN page_parts ", " page_parts)
# boot.js's own words, in both languages: the page's words may be what did not arrive.
set(boot_words "{}")
foreach(language en fr)
  set(words "{}")
  ring_scene_json_keys("${strings_${language}}" keys)
  foreach(key IN LISTS keys)
    if(key MATCHES "^boot\\.")
      string(JSON text GET "${strings_${language}}" "${key}")
      ring_scene_json_string("${text}" text)
      string(JSON words SET "${words}" "${key}" "${text}")
    endif()
  endforeach()
  string(JSON boot_words SET "${boot_words}" ${language} "${words}")
endforeach()
string(REGEX REPLACE "\n *" "" boot_words "${boot_words}")
string(REPLACE "<" "\\u003c" boot_words "${boot_words}")
ring_scene_page_script(boot.js boot_text)
string(REPLACE "/*@PAGE_PARTS@*/[]" "[${page_parts}]" boot_text "${boot_text}")
string(REPLACE "/*@PROGRAM_END@*/''" "\"${ring_scene_program_end}\"" boot_text "${boot_text}")
string(REPLACE "/*@BOOT_WORDS@*/{}" "${boot_words}" boot_text "${boot_text}")
ring_scene_page_code(boot.js "${boot_text}" boot_text)
set(boot_marker "<!-- the page's start (web/page/boot.js), before every part that it checks -->\n")
string(REPLACE "${boot_marker}" "${boot_marker}<script>${boot_text}</script>\n" page_text "${page_text}")
set(scripts_marker "<!-- the page's scripts (web/page/*.js), one job each, put here by the build in its order -->\n")
string(REPLACE "${scripts_marker}" "${scripts_marker}${page_scripts}" page_text "${page_text}")
if(RING_SCENE_WEB_MINIFY)
  string(FIND "${page_text}" "<style>" style_at)
  string(FIND "${page_text}" "</style>" style_end)
  if(style_at EQUAL -1 OR style_end EQUAL -1)
    message(FATAL_ERROR "web/page/page.html: no <style> element for its CSS")
  endif()
  math(EXPR css_at "${style_at} + 7")
  math(EXPR css_length "${style_end} - ${css_at}")
  string(SUBSTRING "${page_text}" ${css_at} ${css_length} css)
  ring_scene_minify(css page.css "${css}" css)
  string(SUBSTRING "${page_text}" 0 ${css_at} before_css)
  string(SUBSTRING "${page_text}" ${style_end} -1 after_css)
  set(page_text "${before_css}${css}${after_css}")
endif()
# Written only when it changes, so that an unchanged page does not link the program again.
set(page_written "")
if(EXISTS ${PROJECT_BINARY_DIR}/page.html)
  file(READ ${PROJECT_BINARY_DIR}/page.html page_written)
endif()
if(NOT page_written STREQUAL page_text)
  file(WRITE ${PROJECT_BINARY_DIR}/page.html "${page_text}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${web_dir}/page/page.html ${page_script_paths} ${PROJECT_SOURCE_DIR}/app/ring-scene.svg)

# The source view's files: the handlers and their wiring, compiled for the page with a coverage
# flag in every basic block and with debug lines, as LLVM IR; web/build/source_lines.py maps each flag
# to the lines its block runs, names the flags' arrays for the page and compiles the IR. The
# page clears the flags before a step and reads them after (web/lesson/source_view.js).
set(ring_scene_source_view_files
  input/keyboard.cpp input/mouse.cpp input/animation.cpp
  render/frame.cpp render/render_state.cpp app/event_wiring.cpp)
set(source_view_dir ${PROJECT_BINARY_DIR}/source_view)
set(source_view_sources)
set(source_view_objects)
foreach(file ${ring_scene_source_view_files})
  list(APPEND source_view_sources ${PROJECT_SOURCE_DIR}/${file})
  string(REGEX REPLACE "[^A-Za-z0-9_]" "_" unit "${file}")
  list(APPEND source_view_objects ${source_view_dir}/${unit}.o)
endforeach()
list(REMOVE_ITEM RING_SCENE_CORE_SOURCES ${source_view_sources})
add_library(ring_scene_source_view_ir OBJECT ${source_view_sources})
target_include_directories(ring_scene_source_view_ir PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(ring_scene_source_view_ir PRIVATE ring_scene_warnings)
# Unoptimised, so that every statement keeps a block and a line of its own: what the page
# highlights is what the code says. No path of this machine's reaches the page.
target_compile_options(ring_scene_source_view_ir PRIVATE
  -O0 -g -fsanitize-coverage=inline-bool-flag,no-prune -S -emit-llvm)
add_custom_command(
  OUTPUT ${source_view_objects} ${source_view_dir}/source_arrays.inc ${source_view_dir}/source_map.js
  COMMAND ${Python3_EXECUTABLE} ${web_dir}/build/source_lines.py ${source_view_dir} ${PROJECT_SOURCE_DIR}
          ${CMAKE_CXX_COMPILER} -Wno-override-module
          -- ${source_view_sources} -- $<TARGET_OBJECTS:ring_scene_source_view_ir>
  DEPENDS ${web_dir}/build/source_lines.py ${source_view_sources} $<TARGET_OBJECTS:ring_scene_source_view_ir>
  COMMAND_EXPAND_LISTS VERBATIM)
add_custom_target(ring_scene_source_view DEPENDS ${source_view_objects} ${source_view_dir}/source_map.js)
add_dependencies(ring_scene_source_view ring_scene_source_view_ir)
set_source_files_properties(${source_view_objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)

# A page: the program's sources with the given main, and what the browser lacks.
function(ring_scene_add_page name main)
  add_executable(${name}
    ${main}
    ${RING_SCENE_CORE_SOURCES}
    ${source_view_objects}
    ${web_dir}/glut/glut_shapes.cpp
    ${web_dir}/glut/glu_look_at.cpp
    ${web_dir}/lesson/scene_state.cpp
    ${web_dir}/lesson/source_view.cpp
  )
  add_dependencies(${name} ring_scene_source_view)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${source_view_dir})
  target_link_libraries(${name} PRIVATE ring_scene_warnings)
  set_target_properties(${name} PROPERTIES SUFFIX ".html")
  target_link_options(${name} PRIVATE ${ring_scene_web_link_options}
    "--pre-js=${source_view_dir}/source_map.js" ${ARGN})
  # The steps after the link too: the page is remade when they change.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ring_scene_web_libraries}
    ${PROJECT_BINARY_DIR}/page.html ${source_view_dir}/source_map.js
    ${web_dir}/build/program_as_data.cmake ${web_dir}/build/page_self.py ${web_dir}/glut/only_our_glut.cmake)
  if(RING_SCENE_WEB_MINIFY)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${web_dir}/build/package-lock.json)
  endif()
  # Only the GLUT of web/glut/glut.js may be in the page: emscripten links a GLUT function of its
  # own for any that glut.js does not define, against state that glut.js does not share. Such a
  # function fails the build, by its name, and the page is removed. Then the program's script
  # is minified (where the page is) and made data that the page starts once its text is
  # painted (see web/page/run.js).
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPAGE=$<TARGET_FILE:${name}> -DGLUT=${web_dir}/glut/glut.js
            -P ${web_dir}/glut/only_our_glut.cmake
    COMMAND ${CMAKE_COMMAND} -DPAGE=$<TARGET_FILE:${name}> "-DEND=${ring_scene_program_end}"
            "-DMINIFIER=${ring_scene_minifier}" -DPYTHON=${Python3_EXECUTABLE} -P ${web_dir}/build/program_as_data.cmake
    COMMAND ${Python3_EXECUTABLE} ${web_dir}/build/page_self.py $<TARGET_FILE:${name}>
    VERBATIM)
endfunction()

ring_scene_add_page(ring-scene app/main.cpp)
