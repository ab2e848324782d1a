// The window the program opens, which handlers ask GLUT for a frame, pausing, and quitting.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/event_wiring.h"
#include "core/glut.h"
#include "core/scene_state.h"
#include "input/animation.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "render/render_state.h"
#include "tests/support/cases.h"
#include "tests/support/glut_window.h"
#include "tests/support/own_display.h"
#include "tests/support/x_window.h"

namespace {

using cases::operator<<;

using EventWiringTest = ProgramWindowTest;

TEST_F(EventWiringTest, WindowHasTheProgramsSizePlaceAndBuffers) {
    EXPECT_EQ(width(), 450);
    EXPECT_EQ(height(), 250);
    // The window, or the frame a window manager puts around it, stands at 50, 50.
    ASSERT_TRUE(xclient::connect());
    // Asked over a separate X connection, because the outer frame belongs to the window manager
    // and GLUT's position queries describe the program's own window.
    const WindowGeometry g = xclient::geometry(xclient::findProgramWindow());
    xclient::disconnect();
    EXPECT_EQ(g.frameX, 50);
    EXPECT_EQ(g.frameY, 50);
    // A window manager's borders and title bar shift the inner window, so its position is
    // predictable only without one.
    if (!windowManagerRunning()) {
        EXPECT_EQ(glutGet(GLUT_WINDOW_X), 50);
        EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 50);
    }
    EXPECT_EQ(glutGet(GLUT_WINDOW_DOUBLEBUFFER), 1);
    EXPECT_EQ(glutGet(GLUT_WINDOW_RGBA), 1);
    EXPECT_GT(glutGet(GLUT_WINDOW_DEPTH_SIZE), 0);
}

struct RedrawCase {
    const char* name;
    // Calls the handlers directly in this process, so no X event delivery is involved in what the
    // case measures.
    std::function<void()> input;
    bool redraws;
};

class RedisplayTest : public ProgramWindowTest, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(RedisplayTest, AsksForAFrameOnlyWhereItShould) {
    GetParam().input();
    // freeglut merges all requests made before a pass into one frame.
    EXPECT_EQ(framesOnNextPasses(), GetParam().redraws ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, RedisplayTest,
    ::testing::Values(RedrawCase{"IdleStep", [] { onIdle(); }, true},
                      RedrawCase{"TwoIdleStepsOneFrame", [] { onIdle(), onIdle(); }, true},
                      RedrawCase{"UpArrow", [] { onSpecialKey(GLUT_KEY_UP, 0, 0); }, true},
                      RedrawCase{"DownArrow", [] { onSpecialKey(GLUT_KEY_DOWN, 0, 0); }, true},
                      RedrawCase{"LeftArrow", [] { onSpecialKey(GLUT_KEY_LEFT, 0, 0); }, false},
                      RedrawCase{"CommandKeys",
                                 [] {
                                     // The keys are sent together before the frames are counted,
                                     // so a request made by any one of them fails the case.
                                     for (unsigned char key : {13, 43, 45, 120})
                                         onKey(key, 0, 0);
                                 },
                                 false},
                      RedrawCase{"SpaceTwice", [] { onKey(' ', 0, 0), onKey(' ', 0, 0); }, false},
                      RedrawCase{"ButtonPressAndRelease",
                                 [] {
                                     // Press and release share one point and no motion comes
                                     // between, so this covers the button handler alone.
                                     onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 5);
                                     onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 5, 5);
                                 },
                                 false},
                      RedrawCase{"LeftDrag",
                                 [] {
                                     // The press sets the point that motion is measured from; one
                                     // pixel to the right is already enough to ask for a frame.
                                     onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 5);
                                     onMouseMotion(6, 5);
                                 },
                                 true},
                      RedrawCase{"RightDragSideways",
                                 [] {
                                     // Only x changes, by 45 pixels, and a frame is still expected
                                     // from this sideways motion.
                                     onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 5, 5);
                                     onMouseMotion(50, 5);
                                 },
                                 true},
                      RedrawCase{"MiddleDrag",
                                 [] {
                                     // Moves on both axes, so neither direction of a middle drag
                                     // may ask for a frame.
                                     onMouseButton(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 5, 5);
                                     onMouseMotion(50, 50);
                                 },
                                 false},
                      RedrawCase{"MotionAfterRelease",
                                 [] {
                                     // The same motion with no button held, to show that moving
                                     // the pointer alone requests nothing.
                                     onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 5, 5);
                                     onMouseMotion(50, 50);
                                 },
                                 false},
                      RedrawCase{"Reshape", [] { onReshape(450, 250); }, false}),
    cases::Name());

// Each runs GLUT's own loop in a child process, which reports how the angles moved.
class IdleRegistrationTest : public ProgramWindowTest {
  protected:
    void SetUp() override {
        // In this style the child runs the test binary afresh up to the death test, instead of
        // continuing from a fork that shares the parent's X connection. It is set before the
        // window opens and in each test, since GoogleTest restores its flags after every test.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ProgramWindowTest::SetUp();
    }
};

TEST_F(IdleRegistrationTest, AnimatesFromTheStart) {
    // The starting angle is read in the child just before the loop begins. The child has run SetUp
    // too, so it has a window of its own.
    EXPECT_EXIT(runMainLoopAndExit(scene.orbitAngle, true), ::testing::ExitedWithCode(0), "");
}

TEST_F(IdleRegistrationTest, SpaceStopsTheIdleSteps) {
    // The space is pressed inside the statement because only the child executes it; the parent's
    // animation state is left as it was.
    EXPECT_EXIT(
        {
            onKey(' ', 0, 0);
            runMainLoopAndExit(scene.orbitAngle, false);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(IdleRegistrationTest, SpaceAgainResumesFromThePausedAngles) {
    // The angle is read after both presses, so movement is measured from the value the pause left.
    EXPECT_EXIT(
        {
            onKey(' ', 0, 0);
            onKey(' ', 0, 0);
            runMainLoopAndExit(scene.orbitAngle, true);
        },
        ::testing::ExitedWithCode(0), "");
}

// Uses no fixture, so the window is opened inside the statement, in the child alone. If onKey()
// returned instead of ending the process, the death test would fail, as its statement must not run
// to completion.
TEST(EscapeKey, EndsTheProcessWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            openProgramWindow();
            onKey(27, 0, 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
