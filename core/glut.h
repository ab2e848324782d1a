#pragma once

// GLUT lives under a different path on macOS. freeglut's own header, where there is one, also
// declares its extensions: the program asks for GLUT_VERSION, and the tests use
// glutMainLoopEvent and glutLeaveMainLoop.
#if defined(__APPLE__)
#include <GLUT/glut.h>
#elif __has_include(<GL/freeglut.h>)
#include <GL/freeglut.h>
#else
#include <GL/glut.h>
#endif
