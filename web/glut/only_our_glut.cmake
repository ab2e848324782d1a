cmake_minimum_required(VERSION 3.22)
# Fails when the page PAGE defines a GLUT function that GLUT (web/glut/glut.js) does not: one that
# emscripten's own GLUT supplied because the program calls it and glut.js lacks it. The page is
# removed, so that it cannot be used by mistake.
file(READ "${GLUT}" ours)
string(REGEX MATCHALL "\n  (glut[A-Za-z]+):" our_functions "${ours}")
list(TRANSFORM our_functions REPLACE "\n  (glut[A-Za-z]+):" "\\1")
file(READ "${PAGE}" page)
string(REGEX MATCHALL "function _glut[A-Za-z]+\\(" foreign "${page}")
list(TRANSFORM foreign REPLACE "function _(glut[A-Za-z]+)\\(" "\\1")
if(our_functions)
  list(REMOVE_ITEM foreign ${our_functions})
endif()
if(foreign)
  list(REMOVE_DUPLICATES foreign)
  file(REMOVE "${PAGE}")
  list(JOIN foreign ", " names)
  message(FATAL_ERROR "${names}: not defined by web/glut/glut.js, the page's GLUT; the program calls "
                      "it, and emscripten's GLUT would stand in with state of its own")
endif()
