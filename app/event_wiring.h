#pragma once

// The window title's bytes for a GLUT that reports the given version (0 when it reports none).
const char* windowTitleFor(int glutVersion);

// The version the running GLUT reports, as major * 10000 + minor * 100 + patch, or 0.
int runningGlutVersion();

// Initialises GLUT with the command line and opens the program's one window, whose context is
// current on return.
void openWindow(int* argc, char** argv);

// Wires the seven event handlers into GLUT, idle first and display last.
void registerHandlers();
