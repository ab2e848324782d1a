#pragma once

// The program's own window, opened once per test process on the X server of DISPLAY, with the
// program's render state and handlers. Tests call the handlers directly and pump freeglut's
// event loop to see what GLUT makes of their requests.

#include <array>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/view_math.h"

// Opens the program's window with its render state and handlers, once per process; its frames
// are counted on their way to onDisplay.
void openProgramWindow();
// The frames drawn in that window so far.
int framesDrawn();

// Passes of glutMainLoopEvent until one draws nothing (by the count given) and no event is left
// to handle; false if that never came within the bound.
bool settleWindow(const std::function<int()>& framesDrawn);

class ProgramWindowTest : public ::testing::Test {
  protected:
    // Fresh scene state, the program's handlers wired again, and the window settled: mapped,
    // drawn, and with no redisplay left pending.
    void SetUp() override;

    // Passes of glutMainLoopEvent until one draws nothing and no event is left to handle.
    static bool settle();
    // Frames that GLUT draws when the event loop is pumped now.
    static int framesOnNextPasses();

    // Runs glutMainLoop and ends the process, with status 0 if the angle behaves as expected and
    // 1 otherwise, saying which on stderr. Advanced: an idle step moves it, within the bound.
    // Not: over many passes of the loop no idle step moves it, and then space, the fence, makes
    // the steps move it. Meant for death tests: freeglut tears itself down when its loop returns
    // and does not come back reliably in the same process.
    [[noreturn]] static void runMainLoopAndExit(float orbitFrom, bool advanced);

    static int width();
    static int height();
};

// Reads the presented frame, as the X server shows it, at a window pixel, origin bottom-left.
Rgb readFrontPixel(int x, int y);

// Compares the presented pixel with the expected colour, channel by channel within the
// tolerance, and describes the difference when there is one.
::testing::AssertionResult probe(const char* what, const WindowPoint& at, const Rgb& expected,
                                 double tolerance);
// The same for a colour that may lie anywhere between two bounds, channel by channel, as it
// does where a pixel straddles an edge or a highlight.
::testing::AssertionResult probe(const char* what, const WindowPoint& at, const Rgb& low,
                                 const Rgb& high, double tolerance);

// Element by element, within single-precision rounding of each element's size: OpenGL keeps
// its matrices in floats.
::testing::AssertionResult matricesNear(const Mat4& expected, const Mat4& seen);

// Saves the presented frame as a binary PPM under the build folder and returns the path.
std::string saveFrontBuffer(const std::string& name);
