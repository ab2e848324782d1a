# ring-scene.html: the program for the browser, one self-contained page (code and WebAssembly
# inlined) that runs from disk as well as from a server. Built with emscripten's toolchain file
# (scripts/web.sh); everything here is the web's alone.

set(web_dir ${PROJECT_SOURCE_DIR}/web)

add_library(ring_scene_web_warnings INTERFACE)
target_compile_options(ring_scene_web_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${RING_SCENE_WARNINGS_AS_ERRORS}>:-Werror>)

# Fixed-function OpenGL over WebGL; the HTML minifier of emscripten 3.1.6 fails from -O1 on.
set(ring_scene_web_link_options
  -sLEGACY_GL_EMULATION=1
  -sSINGLE_FILE=1
  -sMINIFY_HTML=0
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_webSceneState,_webSceneFields,_webSceneFieldCount
  "--js-library=${web_dir}/glut.js"
  "--shell-file=${PROJECT_BINARY_DIR}/page.html"
)
# The page shows the build's one version.
configure_file(${web_dir}/page.html ${PROJECT_BINARY_DIR}/page.html @ONLY)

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
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${web_dir}/glut.js ${PROJECT_BINARY_DIR}/page.html)
endfunction()

ring_scene_add_page(ring-scene app/main.cpp)
