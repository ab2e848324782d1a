#include "tests/support/glut_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/event_wiring.h"
#include "core/glut.h"
#include "core/scene_state.h"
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

void leaveMainLoop(int) {
    glutLeaveMainLoop();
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

void ProgramWindowTest::runMainLoopAndExit(int milliseconds, float orbitFrom, bool advanced) {
    glutTimerFunc(static_cast<unsigned>(milliseconds), leaveMainLoop, 0);
    glutMainLoop();
    const bool moved = scene.orbitAngle != orbitFrom;
    std::fprintf(stderr, "orbitAngle went from %.9g to %.9g\n", orbitFrom, scene.orbitAngle);
    std::fflush(stderr);
    std::_Exit(moved == advanced ? 0 : 1);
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
