#pragma once

// What the X server holds for the program's window, and input sent to it through the XTEST
// extension, as a window manager, a screenshot tool or a user would see and act, apart from
// OpenGL and GLUT.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The program's title as a user must read it, in UTF-8, and the same text in Latin-1.
extern const char kTitleUtf8[];
extern const char kTitleLatin1[];

// freeglut 3.8.0, as GLUT_VERSION reports it: the first freeglut that writes the title as
// UTF-8, to WM_NAME and _NET_WM_NAME alike. Written here as a literal, apart from the program's
// own constant, so that a wrong one in the program fails the tests.
constexpr int kFirstUtf8TitleFreeglut = 30800;

// One text property of a window: its bytes and its type (STRING, UTF8_STRING, ...).
struct TextProperty {
    bool present = false;
    std::string bytes;
    std::string type;
};
// The name properties of the window whose WM_NAME starts with "Programmation", searched from
// the root through any window manager's frames; nothing present when there is no such window.
struct WindowTitle {
    TextProperty wmName;    // ICCCM WM_NAME
    TextProperty netWmName; // EWMH _NET_WM_NAME, which window managers prefer when it is set
};
WindowTitle readProgramTitle();
// The name a window manager shows, in UTF-8: _NET_WM_NAME when set, else WM_NAME decoded as its
// type says (STRING is Latin-1).
std::string titleAsShown(const WindowTitle& title);
// Whether the title is what the program, on the freeglut of the given version, leaves there:
// WM_NAME typed STRING with the bytes chosen for that freeglut, and _NET_WM_NAME in UTF-8 where
// that freeglut sets it (3.8 and later, when a window manager was running at glutInit). What a
// window manager then shows must be the title, except where only freeglut 3.8's mislabelled
// WM_NAME is there to read.
::testing::AssertionResult titleAsFreeglutWritesIt(const WindowTitle& title, int glutVersion,
                                                   bool managedAtStart);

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
// A picture with anything drawn in it.
bool anyLit(const Picture& picture);
// Pixels where the two pictures differ by more than the tolerance in some channel (all of
// them when the sizes differ).
int differingPixels(const Picture& a, const Picture& b, int tolerance = 0);
// Where a test keeps what it leaves behind (pictures, logs, reports): the build folder's test
// output, with every character of the stem that is not a letter or digit turned into '_'.
std::string outputPath(const std::string& stem, const std::string& extension);
// The running test's name, as Suite.Name, for what it leaves behind.
std::string currentTestName();
// Writes a binary PPM and returns its path.
std::string savePicture(const Picture& picture, const std::string& path);

struct WindowGeometry {
    int x, y, width, height; // client area, in root coordinates
    bool viewable;
    int frameX, frameY; // the top-level window around it (a window manager's frame, if any)
};

// A connection of the test's own to the X server of DISPLAY, for a program in another process.
namespace xclient {
bool connect();
void disconnect();
// The program's top-level window (the one named "Programmation..."), 0 while there is none.
unsigned long findProgramWindow();
// Waits, within the bound, for the program's window to be viewable; 0 if it never was, or once
// the given check (the program still running, say) fails.
unsigned long waitForProgramWindow(std::chrono::milliseconds bound,
                                   const std::function<bool()>& worthWaiting = nullptr);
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
// The same, then waits until the window has that size: at once without a window manager, which
// otherwise applies the request in its own time. False when it never did.
bool resizeAndWait(unsigned long window, int width, int height);
// The request a window manager sends when the user closes the window.
void sendDeleteRequest(unsigned long window);
// Waits until the server has handled everything sent so far.
void sync();
} // namespace xclient
