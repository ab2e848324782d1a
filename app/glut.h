#pragma once

// GLUT lives under a different path on macOS; freeglut's extensions (GLUT_VERSION, glutExit,
// glutMainLoopEvent) are used only where its header is present.
#if defined(__APPLE__)
#include <GLUT/glut.h>
#elif __has_include(<GL/freeglut.h>)
#include <GL/freeglut.h>
#else
#include <GL/glut.h>
#endif
