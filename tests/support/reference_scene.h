#pragma once

// The program's starting picture drawn with none of the program's code: the same GL and GLUT
// calls, in the same order and with the same arguments, from constants rather than from the
// scene state. It is the floor under the program's frame.

// Fixed lighting, depth, culling and blending, as the program sets them.
void initReferenceState();

// One whole frame of the starting picture: clear, lights, the transform, the primitives, flush,
// swap and the error check.
void drawReferenceFrame();
