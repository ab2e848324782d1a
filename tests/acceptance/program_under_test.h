#pragma once

// The program started in its own process and reached through the X server only.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/acceptance/program_process.h"
#include "tests/x_window.h"

class ProgramUnderTest : public ::testing::Test {
  protected:
    // Starts the program, waits for its window and its first drawn frame, and gives it the
    // keyboard focus.
    void SetUp() override;
    void TearDown() override;

    void start(const std::vector<std::string>& command, int timeoutMs);

    // A picture once the window has stopped changing (two grabs apart are identical).
    Picture settledPicture();
    // Space, then the picture once the last requested frame is drawn.
    Picture pause();
    // Press, move in steps, release, with the button numbered as X numbers them (1 left,
    // 2 middle, 3 right), in window pixels.
    void drag(int button, int fromX, int fromY, int toX, int toY, int steps);
    // Escape, and the exit status that followed.
    int quitWithEscape();
    // Saves a picture under the build folder for a failure message.
    std::string keep(const Picture& picture, const std::string& what);

    ProgramProcess process;
    unsigned long window = 0;
};
