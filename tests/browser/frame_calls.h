#pragma once

#include <string>

// The GL and GLUT calls that one call of display makes, with their arguments, as a JSON array of
// [name, argument, ...]: floats and doubles with the digits that give the same value back, and a
// light's or a material's values as an array.
std::string traceFrame(void (*display)());
