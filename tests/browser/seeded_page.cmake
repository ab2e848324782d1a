# The pages of the page's tests, in the web build when the tests are on (see CMakeLists.txt).
# ring-scene-seeded.html is the program with a fault planted in it (tests/support/seeded_main.cpp),
# named by the page's address, as ?planted=gl-error.
set(planted_fault ${PROJECT_SOURCE_DIR}/tests/browser/planted_fault.js)
ring_scene_add_page(ring-scene-seeded ${PROJECT_SOURCE_DIR}/tests/support/seeded_main.cpp
  "--pre-js=${planted_fault}")
set_property(TARGET ring-scene-seeded APPEND PROPERTY LINK_DEPENDS ${planted_fault})

# A page that must not build: its program calls glutFullScreen, which the page's GLUT does not
# define (the test Web.ForeignGlutFailsTheBuild builds it).
ring_scene_add_page(ring-scene-foreign-glut ${PROJECT_SOURCE_DIR}/tests/browser/calls_foreign_glut.cpp)
set_target_properties(ring-scene-foreign-glut PROPERTIES EXCLUDE_FROM_ALL TRUE)
