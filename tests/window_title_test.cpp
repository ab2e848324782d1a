// The title's bytes, for each freeglut the program may run on, and as the running one leaves
// them on the X server.

#include <gtest/gtest.h>

#include "app/window_title.h"
#include "tests/support/glut_window.h"
#include "tests/support/own_display.h"
#include "tests/support/x_window.h"

namespace {

struct TitleCase {
    int glutVersion;
    const char* bytes;
};

TEST(WindowTitle, EncodingFollowsTheGlutVersion) {
    const TitleCase cases[] = {
        {0, kTitleLatin1}, // a GLUT that reports no version
        {30400, kTitleLatin1},
        {kFirstUtf8TitleFreeglut - 1, kTitleLatin1},
        {kFirstUtf8TitleFreeglut, kTitleUtf8},
        {40000, kTitleUtf8},
    };
    for (const TitleCase& c : cases)
        EXPECT_STREQ(c.bytes, windowTitleFor(c.glutVersion)) << "GLUT " << c.glutVersion;
}

using WindowTitleShown = ProgramWindowTest;

TEST_F(WindowTitleShown, IsWhatTheRunningFreeglutNeeds) {
    EXPECT_TRUE(
        titleAsFreeglutWritesIt(readProgramTitle(), runningGlutVersion(), windowManagerRunning()));
}

} // namespace
