#pragma once

// What the X server holds for the program's window, read as a window manager or a screenshot
// tool would, apart from OpenGL.

#include <string>
#include <vector>

// The name property of the top-level window whose name starts with "Programmation"; empty when
// there is no such window.
struct WindowTitle {
    std::string bytes;
    std::string encoding; // the property's type, such as STRING or UTF8_STRING
};
WindowTitle readProgramTitle();

// The pixels of the current GLX drawable (the window GLUT made current) as the X server shows
// them, after every request made so far on GLUT's connection: rows from top to bottom, three
// bytes red, green, blue per pixel.
std::vector<unsigned char> readPresentedRegion(int x, int yFromTop, int width, int height);
