#pragma once

// Calls to malloc, calloc and realloc made by anything in the process (the program, GLUT,
// Mesa), counted by wrappers that this executable puts in front of the C library's.
long allocationsSoFar();
