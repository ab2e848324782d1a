# ring-scene.html: the program for the browser, one self-contained page (code and WebAssembly
# inlined) that runs from disk as well as from a server. Built with emscripten's toolchain file
# (scripts/web.sh); everything here is the web's alone.

set(web_dir ${PROJECT_SOURCE_DIR}/web)

add_library(ring_scene_web_warnings INTERFACE)
target_compile_options(ring_scene_web_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${RING_SCENE_WARNINGS_AS_ERRORS}>:-Werror>)

# Fixed-function OpenGL over WebGL; the HTML minifier of emscripten 3.1.6 fails from -O1 on.
# The program is a factory (createRingScene) that the page calls once for each run, so that
# Start again begins with fresh memory; the page's own GLUT, its record reader and its Events
# view are libraries of their own (web/README.md names what they share with the page).
set(ring_scene_web_libraries ${web_dir}/glut.js ${web_dir}/page_state.js ${web_dir}/events_view.js)
set(ring_scene_web_link_options
  -sLEGACY_GL_EMULATION=1
  -sSINGLE_FILE=1
  -sMINIFY_HTML=0
  -sENVIRONMENT=web
  -sMODULARIZE=1
  -sEXPORT_NAME=createRingScene
  -sEXPORTED_FUNCTIONS=_main,_webSceneState,_webSceneFields,_webSceneFieldCount,_webHandlerNames,_webHandlerCount
  # From a file: a $ on the command line does not survive every generator's escaping.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_BINARY_DIR}/page_libraries.json"
  "--shell-file=${PROJECT_BINARY_DIR}/page.html"
)
file(WRITE ${PROJECT_BINARY_DIR}/page_libraries.json "[\"$EventsView\"]\n")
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
# The page's table of controls, made from the program's own list of them (input/keyboard.h),
# with what stands for each on the page: its button, or the touch gesture.
set(page_control_pause "the Pause button")
set(page_control_reverse "the Reverse button")
set(page_control_speed "the Faster and Slower buttons")
set(page_control_tilt "the Tilt up and Tilt down buttons")
set(page_control_end "the End button")
set(page_control_pan "one finger")
set(page_control_zoom "two fingers: spreading them is a drag down")
set(page_controls_for_space pause)
set(page_controls_for_Enter reverse)
set(page_controls_for_+_/_- speed)
set(page_controls_for_up_/_down tilt)
set(page_controls_for_Escape end)
set(page_controls_for_left_drag pan)
set(page_controls_for_right_drag zoom)
file(STRINGS ${PROJECT_SOURCE_DIR}/input/keyboard.h control_lines ENCODING UTF-8 REGEX "^//   [^ ]")
set(RING_SCENE_CONTROLS "")
foreach(line IN LISTS control_lines)
  if(NOT line MATCHES "^//   ([^ ]+( [^ ]+)*)  +(.+)$")
    message(FATAL_ERROR "input/keyboard.h: a control line the page cannot read: ${line}")
  endif()
  set(input "${CMAKE_MATCH_1}")
  string(REGEX REPLACE " \\([a-z]+/[a-z_]+\\.h\\)$" "" effect "${CMAKE_MATCH_3}")
  string(REPLACE " " "_" key "${input}")
  set(which "${page_controls_for_${key}}")
  if(NOT which)
    message(FATAL_ERROR "input/keyboard.h: the page has nothing for the control \"${input}\"")
  endif()
  foreach(text input effect)
    string(REPLACE "&" "&amp;" ${text} "${${text}}")
    string(REPLACE "<" "&lt;" ${text} "${${text}}")
  endforeach()
  string(APPEND RING_SCENE_CONTROLS
    "        <tr><td>${input}</td><td>${effect}</td><td>${page_control_${which}}</td></tr>\n")
endforeach()
configure_file(${web_dir}/page.html ${PROJECT_BINARY_DIR}/page.html @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${web_dir}/page.html ${PROJECT_SOURCE_DIR}/app/ring-scene.svg ${PROJECT_SOURCE_DIR}/input/keyboard.h)

# A page: the program's sources with the given main, and what the browser lacks.
function(ring_scene_add_page name main)
  add_executable(${name}
    ${main}
    ${RING_SCENE_CORE_SOURCES}
    ${web_dir}/glut_shapes.cpp
    ${web_dir}/glu_look_at.cpp
    ${web_dir}/page_state.cpp
  )
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ring_scene_web_warnings)
  set_target_properties(${name} PROPERTIES SUFFIX ".html")
  target_link_options(${name} PRIVATE ${ring_scene_web_link_options} ${ARGN})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ring_scene_web_libraries} ${PROJECT_BINARY_DIR}/page.html)
  # Only the GLUT of web/glut.js may be in the page: emscripten links a GLUT function of its own
  # for any that glut.js does not define, against state that glut.js does not share. Such a
  # function fails the build, by its name, and the page is removed. Then the program's script
  # is made data that the page starts once its text is painted (see web/page.html).
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPAGE=$<TARGET_FILE:${name}> -DGLUT=${web_dir}/glut.js
            -P ${web_dir}/only_our_glut.cmake
    COMMAND ${CMAKE_COMMAND} -DPAGE=$<TARGET_FILE:${name}> -P ${web_dir}/program_as_data.cmake
    VERBATIM)
endfunction()

ring_scene_add_page(ring-scene app/main.cpp)
