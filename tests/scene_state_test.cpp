// The shared record and every handler that changes it, to the last bit.

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/event_wiring.h"
#include "core/glut.h"
#include "core/scene_state.h"
#include "input/animation.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "tests/support/cases.h"
#include "tests/support/float_steps.h"
#include "tests/support/glut_window.h"
#include "tests/support/x_window.h"

namespace {

using cases::operator<<;

std::string describe(const SceneState& s) {
    std::ostringstream out;
    out.precision(9);
    out << "{tilt " << s.tilt << ", orbitSpeed " << s.orbitSpeed << ", spinSpeed " << s.spinSpeed
        << ", animating " << s.animating << ", zoom " << s.zoom << ", orbitAngle " << s.orbitAngle
        << ", spinAngle " << s.spinAngle << ", pan " << s.panX << "/" << s.panY << ", button "
        << s.mouseButton << ", down " << s.mouseDown << ", last " << s.lastMouseX << "/"
        << s.lastMouseY << "}";
    return out.str();
}

// Bit for bit: 0.31f and its neighbours must not pass for one another.
::testing::AssertionResult sameState(const SceneState& expected, const SceneState& seen) {
    if (std::memcmp(&expected, &seen, sizeof(SceneState)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << describe(expected) << "\n    saw " << describe(seen);
}

using SceneStateTest = ProgramWindowTest;

// The record's starting values, checked against the literals when the tests compile: the
// record can be formed at compile time, so it needs no code to run.
constexpr SceneState kStart{};
static_assert(
    kStart.tilt == -50.0f && kStart.orbitSpeed == 0.31f && kStart.spinSpeed == 1.81f &&
        kStart.animating == 1 && kStart.zoom == 1.0f && kStart.orbitAngle == 0.0f &&
        kStart.spinAngle == 0.0f && kStart.panX == 0.0f && kStart.panY == 0.0f &&
        kStart.mouseButton == 0 && kStart.mouseDown == 0 && kStart.lastMouseX == 0 &&
        kStart.lastMouseY == 0,
    "the scene starts tilted by -50 degrees, at speeds 0.31 and 1.81, unzoomed, unpanned");

// Copied during dynamic initialisation, which follows the record's constant initialisation
// whatever the order of the translation units: this is the record as every process starts.
const SceneState kAtProcessStart = scene;

TEST(SceneStateRecord, IsSetBeforeAnyCodeRuns) {
    EXPECT_TRUE(sameState(kStart, kAtProcessStart));
}

TEST_F(SceneStateTest, IdleStepsAddTheSpeedsInSinglePrecision) {
    onIdle();
    EXPECT_EQ(scene.orbitAngle, 0.31f);
    EXPECT_EQ(scene.spinAngle, 1.81f);

    const float orbit = steppedSum(0.0f, 0.31f, 10000);
    const float spin = steppedSum(0.0f, 1.81f, 10000);
    // Precondition of the check below: accumulating in double would land elsewhere, so that the
    // check tells the two apart.
    ASSERT_NE(orbit, static_cast<float>(10000 * 0.31));
    for (int i = 1; i < 10000; ++i)
        onIdle();
    EXPECT_EQ(scene.orbitAngle, orbit);
    EXPECT_EQ(scene.spinAngle, spin);
    EXPECT_GT(scene.spinAngle, 18000.0f); // nothing is wrapped at 360
    EXPECT_EQ(scene.orbitSpeed, 0.31f);
    EXPECT_EQ(scene.spinSpeed, 1.81f);
}

struct KeyCase {
    const char* name;
    std::vector<unsigned char> keys;
    float orbitSpeed; // expected afterwards; every other field keeps its value
};

class SpeedKeyTest : public ProgramWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SpeedKeyTest, ChangesOnlyTheTravelSpeed) {
    for (unsigned char key : GetParam().keys)
        onKey(key, 12, 34);
    SceneState expected{};
    expected.orbitSpeed = GetParam().orbitSpeed;
    EXPECT_TRUE(sameState(expected, scene));
}

const float kStartSpeed = 0.31f;
const float kFaster = kStartSpeed * 1.01f;
const float kSlower = kStartSpeed / 1.01f;

INSTANTIATE_TEST_SUITE_P(
    Keys, SpeedKeyTest,
    ::testing::Values(KeyCase{"EnterReverses", {13}, -kStartSpeed},
                      KeyCase{"EnterTwiceRestores", {13, 13}, kStartSpeed},
                      KeyCase{"PlusIsFaster", {'+'}, kFaster},
                      KeyCase{"MinusIsSlower", {'-'}, kSlower},
                      KeyCase{"MinusSlowsAReversedGroup", {13, '-'}, -kSlower},
                      KeyCase{"PlusSpeedsUpAReversedGroup", {13, '+'}, -kFaster},
                      KeyCase{"PlusThenMinusRoundsTwice", {'+', '-'}, kFaster / 1.01f},
                      KeyCase{"HundredPlusIsStepwise", std::vector<unsigned char>(100, '+'),
                              steppedProduct(kStartSpeed, 1.01f, 100)},
                      KeyCase{
                          "OtherKeysDoNothing",
                          {'a', 'Z', '0', '9', '=', '*', '_', 'q', 10, 8, 9, 127, 128, 200, 255, 0},
                          kStartSpeed}),
    cases::Name());

TEST_F(SceneStateTest, SpaceTogglesAnimatingAndKeepsTheAngles) {
    onIdle();
    const SceneState before = scene;
    onKey(' ', 0, 0);
    SceneState paused = before;
    paused.animating = 0;
    EXPECT_TRUE(sameState(paused, scene));
    onKey(' ', 0, 0);
    EXPECT_TRUE(sameState(before, scene));
}

TEST_F(SceneStateTest, ArrowKeysTiltByOneDegreeWithoutBound) {
    onSpecialKey(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(scene.tilt, -49.0f);
    onSpecialKey(GLUT_KEY_DOWN, 0, 0);
    onSpecialKey(GLUT_KEY_DOWN, 0, 0);
    EXPECT_EQ(scene.tilt, -51.0f);
    for (int i = 0; i < 500; ++i)
        onSpecialKey(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(scene.tilt, 449.0f);

    const SceneState before = scene;
    for (int key : {GLUT_KEY_LEFT, GLUT_KEY_RIGHT, GLUT_KEY_F1, GLUT_KEY_PAGE_UP, GLUT_KEY_HOME})
        onSpecialKey(key, 0, 0);
    EXPECT_TRUE(sameState(before, scene));
}

TEST_F(SceneStateTest, LeftDragPansTwentyPixelsPerUnit) {
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    onMouseMotion(140, 80); // 40 right, 20 up
    EXPECT_EQ(scene.panX, 2.0f);
    EXPECT_EQ(scene.panY, 1.0f);
    EXPECT_EQ(scene.lastMouseX, 140);
    EXPECT_EQ(scene.lastMouseY, 80);

    // The same travel a pixel at a time: each step's double quotient and sum rounded once, which
    // ends within single-precision rounding of the same travel in one step.
    float panX = 2.0f, panY = 1.0f;
    int lastY = 80;
    for (int i = 1; i <= 40; ++i) {
        const int y = 80 - (i + 1) / 2;
        onMouseMotion(140 + i, y);
        panX = static_cast<float>(static_cast<double>(panX) + 1 / 20.0);
        panY = static_cast<float>(static_cast<double>(panY) + (lastY - y) / 20.0);
        lastY = y;
    }
    EXPECT_EQ(scene.panX, panX);
    EXPECT_EQ(scene.panY, panY);
    EXPECT_NEAR(scene.panX, 4.0f, 1e-5);
    EXPECT_NEAR(scene.panY, 2.0f, 1e-5);
    EXPECT_EQ(scene.zoom, 1.0f);
}

TEST_F(SceneStateTest, PanRoundsADoubleSumOnce) {
    // Find a start and a travel where rounding the quotient to float first would differ, so
    // that this test tells the two ways apart.
    const float start = 0.1f;
    int dx = 0;
    for (int d = 1; d < 200 && dx == 0; ++d) {
        const float once = static_cast<float>(static_cast<double>(start) + d / 20.0);
        const float twice = start + static_cast<float>(d) / 20.0f;
        if (once != twice)
            dx = d;
    }
    ASSERT_NE(dx, 0) << "no travel tells single from double rounding";

    scene.panX = start;
    scene.panY = start;
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 500);
    onMouseMotion(dx, 500 - dx);
    const float expected = static_cast<float>(static_cast<double>(start) + dx / 20.0);
    EXPECT_EQ(scene.panX, expected) << "travel " << dx;
    EXPECT_EQ(scene.panY, expected) << "travel " << dx;
}

TEST_F(SceneStateTest, RightDragZoomsOneStepPerPixel) {
    const float tenDown = steppedProduct(1.0f, 1.01f, 10);
    // Precondition: ten steps and one power differ here, so that the check tells them apart.
    ASSERT_NE(tenDown, std::pow(1.01f, 10.0f));
    onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, 100);
    onMouseMotion(200, 110);
    EXPECT_EQ(scene.zoom, tenDown);

    onMouseMotion(200, 100);
    EXPECT_NEAR(scene.zoom, 1.0f, 1e-6);
    EXPECT_EQ(scene.panX, 0.0f);
    EXPECT_EQ(scene.panY, 0.0f);

    const float zoomBefore = scene.zoom;
    onMouseMotion(260, 100); // sideways
    EXPECT_EQ(scene.zoom, zoomBefore);
    EXPECT_EQ(scene.lastMouseX, 260);
}

TEST_F(SceneStateTest, ZoomStopsShortOfOverflowAndUnderflow) {
    onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
    onMouseMotion(0, 100000); // far more than float range allows
    EXPECT_TRUE(std::isnormal(scene.zoom)) << scene.zoom;
    EXPECT_GT(scene.zoom, FLT_MAX / 1.01f);
    const float largest = scene.zoom;
    onMouseMotion(0, 99999);
    EXPECT_LT(scene.zoom, largest) << "a zoom at its largest must come back";

    onMouseMotion(0, -100000);
    EXPECT_TRUE(std::isnormal(scene.zoom)) << scene.zoom;
    EXPECT_LT(scene.zoom, FLT_MIN * 1.01f);
    const float smallest = scene.zoom;
    onMouseMotion(0, -99999);
    EXPECT_GT(scene.zoom, smallest) << "a zoom at its smallest must come back";
}

TEST_F(SceneStateTest, OnlyTheLastButtonEventDecidesTheDrag) {
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
    onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 10, 10); // right while left is held: zoom
    onMouseMotion(30, 12);
    EXPECT_EQ(scene.panX, 0.0f);
    EXPECT_EQ(scene.zoom, steppedProduct(1.0f, 1.01f, 2));

    onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 30, 12); // releasing either ends the drag
    const SceneState released = scene;
    EXPECT_EQ(released.mouseButton, GLUT_LEFT_BUTTON);
    EXPECT_EQ(released.mouseDown, 0);
    onMouseMotion(90, 90);
    EXPECT_TRUE(sameState(released, scene));
}

TEST_F(SceneStateTest, OtherButtonsRecordButDoNotDrag) {
    for (int button : {1, 3, 4, 5, 7}) {
        onMouseButton(button, GLUT_DOWN, 50, 60);
        const SceneState pressed = scene;
        EXPECT_EQ(pressed.mouseButton, button);
        EXPECT_EQ(pressed.mouseDown, 1);
        EXPECT_EQ(pressed.lastMouseX, 50);
        onMouseMotion(120, 10);
        EXPECT_TRUE(sameState(pressed, scene)) << "button " << button;
        onMouseButton(button, GLUT_UP, 50, 60);
    }
}

TEST_F(SceneStateTest, PressAndReleaseWithoutMotionChangeNoView) {
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 70, 80);
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 75, 90);
    SceneState expected{};
    expected.lastMouseX = 75;
    expected.lastMouseY = 90;
    EXPECT_TRUE(sameState(expected, scene));

    onMouseButton(GLUT_RIGHT_BUTTON, 7, 1, 2); // neither down nor up: the flag stays
    EXPECT_EQ(scene.mouseDown, 0);
    onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 1, 2);
    onMouseButton(GLUT_RIGHT_BUTTON, 7, 1, 2);
    EXPECT_EQ(scene.mouseDown, 1);
}

} // namespace
