# ring-scene.html: the program for the browser, one self-contained page (code and WebAssembly
# inlined) that runs from disk as well as from a server. Built with emscripten's toolchain file
# (scripts/web.sh); everything here is the web's alone.

set(web_dir ${PROJECT_SOURCE_DIR}/web)

add_library(ring_scene_web_warnings INTERFACE)
target_compile_options(ring_scene_web_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${RING_SCENE_WARNINGS_AS_ERRORS}>:-Werror>)

add_executable(ring-scene
  app/main.cpp
  ${RING_SCENE_CORE_SOURCES}
  ${web_dir}/glut_shapes.cpp
  ${web_dir}/glu_look_at.cpp
  ${web_dir}/page_state.cpp
)
target_include_directories(ring-scene PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(ring-scene PRIVATE ring_scene_web_warnings)
set_target_properties(ring-scene PROPERTIES SUFFIX ".html")

# Fixed-function OpenGL over WebGL; the HTML minifier of emscripten 3.1.6 fails from -O1 on.
set(ring_scene_web_link_options
  -sLEGACY_GL_EMULATION=1
  -sSINGLE_FILE=1
  -sMINIFY_HTML=0
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_webSceneState
  "--js-library=${web_dir}/glut.js"
  "--shell-file=${web_dir}/page.html"
)
target_link_options(ring-scene PRIVATE ${ring_scene_web_link_options})
set_property(TARGET ring-scene APPEND PROPERTY LINK_DEPENDS ${web_dir}/glut.js ${web_dir}/page.html)

# The program with a fault planted in it, for the page's tests (tests/acceptance/seeded_main.cpp);
# the fault is named by the page's address, as ?planted=gl-error.
if(BUILD_TESTING)
  add_executable(ring-scene-seeded
    tests/acceptance/seeded_main.cpp
    ${RING_SCENE_CORE_SOURCES}
    ${web_dir}/glut_shapes.cpp
    ${web_dir}/glu_look_at.cpp
    ${web_dir}/page_state.cpp
  )
  target_include_directories(ring-scene-seeded PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(ring-scene-seeded PRIVATE ring_scene_web_warnings)
  set_target_properties(ring-scene-seeded PROPERTIES SUFFIX ".html")
  target_link_options(ring-scene-seeded PRIVATE ${ring_scene_web_link_options}
    "--pre-js=${PROJECT_SOURCE_DIR}/tests/browser/planted_fault.js")
  set_property(TARGET ring-scene-seeded APPEND PROPERTY LINK_DEPENDS
    ${web_dir}/glut.js ${web_dir}/page.html ${PROJECT_SOURCE_DIR}/tests/browser/planted_fault.js)
endif()
