# ring-scene-seeded.html, for the page's tests: the program with a fault planted in it
# (tests/support/seeded_main.cpp), named by the page's address, as ?planted=gl-error. Included
# in the web build (web/web.cmake) when the tests are on.
set(planted_fault ${PROJECT_SOURCE_DIR}/tests/browser/planted_fault.js)
ring_scene_add_page(ring-scene-seeded ${PROJECT_SOURCE_DIR}/tests/support/seeded_main.cpp
  "--pre-js=${planted_fault}")
set_property(TARGET ring-scene-seeded APPEND PROPERTY LINK_DEPENDS ${planted_fault})
