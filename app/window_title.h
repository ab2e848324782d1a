#pragma once

// The window's title, "Programmation événementielle avec GLUt", in the bytes that the window
// system in use needs for its two accented letters.

// The first freeglut version that hands X11 the title as UTF-8 (see window_title.cpp).
constexpr int kFirstUtf8TitleGlut = 30800;

#if defined(_WIN32)
// Writes the title, ending in a zero byte, in the given Windows code page; false when it does
// not fit or the code page is unknown.
bool windowTitleInCodePage(unsigned codePage, char* out, int size);
#else
// The title's bytes for an X11 GLUT that reports the given version (0 when it reports none).
const char* windowTitleFor(int glutVersion);
#endif

// The version the running GLUT reports, as major * 10000 + minor * 100 + patch, or 0.
int runningGlutVersion();

// The title for the running GLUT, once it is initialised; on Windows written into the buffer,
// in the process's code page.
const char* windowTitle(char* buffer, int size);
