#pragma once

// Initialises GLUT with the command line and opens the program's one window, whose context is
// current on return.
void openWindow(int* argc, char** argv);

// Wires the seven event handlers into GLUT, idle first and display last.
void registerHandlers();
