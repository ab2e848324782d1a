#pragma once

#include <string>
#include <vector>

// The GL and GLUT calls that one call of display makes, with their arguments, as a JSON array of
// [name, argument, ...]: floats and doubles with the digits that give the same value back, and a
// light's or a material's values as an array.
std::string traceFrame(void (*display)());

// From now on, the call at this place of every frame (0 for its first call) is made with these
// arguments in place of the program's: for glLightfv and glMaterialfv, the values it points to.
void overrideCall(int place, const std::vector<float>& values);
