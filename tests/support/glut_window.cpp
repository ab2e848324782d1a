#include "tests/support/glut_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/event_wiring.h"
#include "core/glut.h"
#include "core/scene_state.h"
#include "input/keyboard.h"
#include "render/frame.h"
#include "render/render_state.h"
#include "tests/support/command_line.h"
#include "tests/support/scene_model.h"
#include "tests/support/wait.h"
#include "tests/support/x_window.h"

#include <GL/glx.h>

namespace {

int frameCount = 0;
bool windowOpen = false;

void countingDisplay() {
    onDisplay();
    ++frameCount;
}

// The program's wiring, with frames counted on their way to onDisplay.
void wireHandlers() {
    registerHandlers();
    glutDisplayFunc(countingDisplay);
}

// What runMainLoopAndExit watches for, from a timer that fires once a pass of GLUT's loop.
struct LoopWatch {
    float orbitFrom = 0;
    bool advanced = false;
    int stillPasses = 0; // passes still to see without a step, before the fence
    std::chrono::steady_clock::time_point deadline;
    int status = 1;
    const char* outcome = "";
};
LoopWatch loopWatch;

// Paused, this many passes of the loop must make no idle step; freeglut calls the idle handler
// on every pass while one is registered.
constexpr int kStillPasses = 50;

void endLoop(int status, const char* outcome) {
    loopWatch.status = status;
    loopWatch.outcome = outcome;
    glutLeaveMainLoop();
}

void watchLoopPass(int) {
    const bool moved = scene.orbitAngle != loopWatch.orbitFrom;
    if (loopWatch.stillPasses > 0) {
        if (moved)
            return endLoop(1, "an idle step moved the angle while paused");
        // The fence: space resumes, and its steps must then move the angle.
        if (--loopWatch.stillPasses == 0)
            onKey(' ', 0, 0);
    } else if (moved) {
        return endLoop(0, loopWatch.advanced ? "an idle step moved the angle"
                                             : "no step while paused, and steps after the fence");
    }
    if (std::chrono::steady_clock::now() > loopWatch.deadline)
        return endLoop(1, "no idle step moved the angle within the bound");
    glutTimerFunc(1, watchLoopPass, 0);
}

} // namespace

int framesDrawn() {
    return frameCount;
}

void openProgramWindow() {
    const CommandLine line = testCommandLine();
    openWindow(line.argc, line.argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    initRenderState();
    wireHandlers();
    windowOpen = true;
}

void ProgramWindowTest::SetUp() {
    scene = SceneState{};
    if (!windowOpen)
        openProgramWindow();
    wireHandlers();
    // The first frame shows that the window is mapped and reshaped.
    ASSERT_TRUE(waitUntil(
        [] {
            glutMainLoopEvent();
            return frameCount > 0;
        },
        kProgramBound, std::chrono::milliseconds(5)))
        << "the window was never drawn";
    ASSERT_TRUE(settle()) << "the window went on being redrawn";
}

bool settleWindow(const std::function<int()>& framesDrawn) {
    // Settled when a pass draws nothing and, after a round trip to the server, no event of the
    // window is left for GLUT to handle: every event the server made before it has arrived.
    Display* display = glXGetCurrentDisplay();
    return waitUntil(
        [display, &framesDrawn] {
            const int before = framesDrawn();
            glutMainLoopEvent();
            XSync(display, False);
            return framesDrawn() == before && XPending(display) == 0;
        },
        kProgramBound, std::chrono::milliseconds(0));
}

bool ProgramWindowTest::settle() {
    return settleWindow([] { return frameCount; });
}

int ProgramWindowTest::framesOnNextPasses() {
    const int before = frameCount;
    for (int i = 0; i < 5; ++i)
        glutMainLoopEvent();
    return frameCount - before;
}

void ProgramWindowTest::runMainLoopAndExit(float orbitFrom, bool advanced) {
    loopWatch = LoopWatch{};
    loopWatch.orbitFrom = orbitFrom;
    loopWatch.advanced = advanced;
    loopWatch.stillPasses = advanced ? 0 : kStillPasses;
    loopWatch.deadline = std::chrono::steady_clock::now() + kProgramBound;
    glutTimerFunc(0, watchLoopPass, 0);
    glutMainLoop();
    std::fprintf(stderr, "%s: orbitAngle went from %.9g to %.9g\n", loopWatch.outcome, orbitFrom,
                 scene.orbitAngle);
    std::fflush(stderr);
    std::_Exit(loopWatch.status);
}

int ProgramWindowTest::width() {
    return glutGet(GLUT_WINDOW_WIDTH);
}

int ProgramWindowTest::height() {
    return glutGet(GLUT_WINDOW_HEIGHT);
}

Rgb readFrontPixel(int x, int y) {
    const std::vector<unsigned char> rgb =
        readPresentedRegion(x, glutGet(GLUT_WINDOW_HEIGHT) - 1 - y, 1, 1);
    return colourOfBytes(rgb.data());
}

::testing::AssertionResult probe(const char* what, const WindowPoint& at, const Rgb& expected,
                                 double tolerance) {
    return probe(what, at, expected, expected, tolerance);
}

::testing::AssertionResult probe(const char* what, const WindowPoint& at, const Rgb& low,
                                 const Rgb& high, double tolerance) {
    const Rgb seen = at.visible ? readFrontPixel(static_cast<int>(std::floor(at.x)),
                                                 static_cast<int>(std::floor(at.y)))
                                : Rgb{0, 0, 0};
    ::testing::AssertionResult result = compareColour(what, at, seen, low, high, tolerance);
    if (!result && at.visible)
        result << "; frame saved as " << saveFrontBuffer(what);
    return result;
}

::testing::AssertionResult matricesNear(const Mat4& expected, const Mat4& seen) {
    for (int i = 0; i < 16; ++i) {
        const double tolerance = 1e-6 * std::max(1.0, std::abs(expected[i]));
        if (std::abs(seen[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "element " << i << ": expected " << expected[i] << ", saw " << seen[i];
    }
    return ::testing::AssertionSuccess();
}

std::string saveFrontBuffer(const std::string& name) {
    Picture picture;
    picture.width = glutGet(GLUT_WINDOW_WIDTH);
    picture.height = glutGet(GLUT_WINDOW_HEIGHT);
    picture.rgb = readPresentedRegion(0, 0, picture.width, picture.height);
    return savePicture(picture, outputPath(name, "ppm"));
}
