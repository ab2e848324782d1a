#pragma once

// What the X server holds for the program's window, and input sent to it through the XTEST
// extension, as a window manager, a screenshot tool or a user would see and act, apart from
// OpenGL and GLUT.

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

// A picture of a window: rows top to bottom, three bytes per pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int yFromTop) const {
        return &rgb[(static_cast<size_t>(yFromTop) * width + x) * 3];
    }
};
// Pixels where the two pictures differ by more than the tolerance in some channel (all of
// them when the sizes differ).
int differingPixels(const Picture& a, const Picture& b, int tolerance = 0);
// Where a test keeps what it leaves behind (pictures, logs, reports): the build folder's test
// output, with every character of the stem that is not a letter or digit turned into '_'.
std::string outputPath(const std::string& stem, const std::string& extension);
// Writes a binary PPM and returns its path.
std::string savePicture(const Picture& picture, const std::string& path);

struct WindowGeometry {
    int x, y, width, height; // client area, in root coordinates
    bool viewable;
};

// A connection of the test's own to the X server of DISPLAY, for a program in another process.
namespace xclient {
bool connect();
void disconnect();
// The program's top-level window (the one named "Programmation..."), 0 while there is none.
unsigned long findProgramWindow();
unsigned long waitForProgramWindow(int timeoutMs);
WindowGeometry geometry(unsigned long window);
Picture grab(unsigned long window);
void focus(unsigned long window);
// Key presses by keysym name ("space", "Return", "plus", "Up"), with modifiers held by name
// ("Shift_L", "Control_L", "Alt_L").
void tapKey(const std::string& keysym, const std::vector<std::string>& modifiers = {});
// Pointer motion and buttons, in the window's own pixels (origin top-left).
void movePointer(unsigned long window, int x, int y);
void pressButton(int button);
void releaseButton(int button);
void resize(unsigned long window, int width, int height);
// The request a window manager sends when the user closes the window.
void sendDeleteRequest(unsigned long window);
// Waits until the server has handled everything sent so far.
void sync();
} // namespace xclient
