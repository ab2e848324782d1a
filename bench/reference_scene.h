#pragma once

// The program's picture drawn with none of the program's code: the same GLUT primitives at the
// same places, in the same colours, from constants. It is the floor under the program's frame.

// Fixed lighting, depth, culling and blending, as the program sets them.
void initReferenceState();

// One whole frame of the starting picture: clear, lights, the primitives, swap.
void drawReferenceFrame();
