#pragma once

#if defined(_WIN32)
// Writes the window title, ending in a zero byte, in the given Windows code page; false when it
// does not fit or the code page is unknown.
bool windowTitleInCodePage(unsigned codePage, char* out, int size);
#else
// The window title's bytes for an X11 GLUT that reports the given version (0 when it reports
// none).
const char* windowTitleFor(int glutVersion);
#endif

// The version the running GLUT reports, as major * 10000 + minor * 100 + patch, or 0.
int runningGlutVersion();

// Initialises GLUT with the command line and opens the program's one window, whose context is
// current on return.
void openWindow(int* argc, char** argv);

// Wires the seven event handlers into GLUT, idle first and display last.
void registerHandlers();
