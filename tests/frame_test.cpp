// One frame of the program: its error line, its matrix stack, and the pixels it presents,
// probed where the model must appear and in the colour the lighting rule gives there.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/glut.h"
#include "app/scene_state.h"
#include "render/frame.h"
#include "tests/cases.h"
#include "tests/glut_window.h"
#include "tests/view_math.h"

namespace {

using cases::operator<<;

using Colour = std::array<double, 4>;
const Colour kRingRed{1, 0, 0, 0.5};
const Colour kCubeYellow{1, 1, 0, 0.5};
const Colour kBeadColours[3] = {{1, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
const Rgb kBlack{0, 0, 0};

constexpr double kRingRadius = 10.0;
constexpr double kTubeRadius = 0.3;
constexpr double kCubeHalfEdge = 0.5;
constexpr double kBeadRadius = static_cast<double>(0.1f);

// Colours of lit, blended surfaces vary across facets and rounding; this is well below the
// differences between the objects' colours.
constexpr double kTolerance = 0.06;

struct View {
    Mat4 projection;
    Mat4 modelView; // camera and the frame's pan, tilt and zoom
    double zoom, orbitAngle, spinAngle;
    int width, height;
};

View viewOfScene(int width, int height) {
    return {programProjection(width, height),
            programCamera() * modelTransform(scene.panX, scene.panY, scene.tilt, scene.zoom),
            scene.zoom,
            scene.orbitAngle,
            scene.spinAngle,
            width,
            height};
}

Vec3 onRing(double degrees) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    return {kRingRadius * std::cos(r), kRingRadius * std::sin(r), 0};
}

Mat4 beadFrame(double orbit, double spin, int k) {
    return rotation(orbit, {0, 0, 1}) * translation(kRingRadius, 0, 0) *
           rotation(spin + 120.0 * k, {0, 1, 0}) * translation(0.15, 0, 0);
}

// What the frame must show along one line of sight (eye space), object by object in the order
// they are drawn, each fragment kept only where it is nearer than what is there, and blended
// over it. The tube is taken as straight near the given angle of the ring.
Rgb colourAlong(const View& v, Vec3 sight, double ringDegrees) {
    Rgb colour = kBlack;
    double depth = 1e300;
    for (int k = 0; k < 3; ++k) { // opaque
        const Vec3 centre =
            transformPoint(v.modelView * beadFrame(v.orbitAngle, v.spinAngle, k), {0, 0, 0});
        const Hit bead = sphereHit(sight, centre, kBeadRadius * v.zoom);
        if (bead.hit && bead.distance < depth) {
            colour = litColour(kBeadColours[k], bead.normal);
            depth = bead.distance;
        }
    }
    const Mat4 section = v.modelView * rotation(ringDegrees, {0, 0, 1});
    const Hit ring = cylinderHit(sight, transformPoint(section, {kRingRadius, 0, 0}),
                                 transformDirection(section, {0, 1, 0}), kTubeRadius * v.zoom);
    if (ring.hit && ring.distance < depth) {
        colour = blendOver(colour, litColour(kRingRed, ring.normal), kRingRed[3]);
        depth = ring.distance;
    }
    for (int k = 0; k < 10; ++k) {
        const Mat4 frame = v.modelView * rotation(36.0 * k, {0, 0, 1});
        const std::array<Vec3, 3> axes = {normalize(transformDirection(frame, {1, 0, 0})),
                                          normalize(transformDirection(frame, {0, 1, 0})),
                                          normalize(transformDirection(frame, {0, 0, 1}))};
        const Hit cube =
            boxHit(sight, transformPoint(frame, {kRingRadius, 0, 0}), axes, kCubeHalfEdge * v.zoom);
        if (cube.hit && cube.distance < depth) {
            colour = blendOver(colour, litColour(kCubeYellow, cube.normal), kCubeYellow[3]);
            depth = cube.distance;
        }
    }
    return colour;
}

WindowPoint project(const View& v, Vec3 model) {
    return projectToWindow(v.projection, v.modelView, model, v.width, v.height);
}

// Probes the pixel onto which a model point projects. The pixel covers a small bundle of lines
// of sight; the colour must lie within what they give, since an edge or a highlight may cross
// it.
::testing::AssertionResult probeScene(const std::string& what, const View& v, Vec3 model,
                                      double ringDegrees) {
    const WindowPoint at = project(v, model);
    Rgb low{1, 1, 1}, high{0, 0, 0};
    for (double fx : {0.1, 0.5, 0.9}) {
        for (double fy : {0.1, 0.5, 0.9}) {
            const double ndcX = 2.0 * (std::floor(at.x) + fx) / v.width - 1.0;
            const double ndcY = 2.0 * (std::floor(at.y) + fy) / v.height - 1.0;
            const Vec3 sight{ndcX / v.projection[0], ndcY / v.projection[5], -1.0};
            const Rgb c = colourAlong(v, sight, ringDegrees);
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], c[k]);
                high[k] = std::max(high[k], c[k]);
            }
        }
    }
    return probe(what.c_str(), at, low, high, kTolerance);
}

class FrameTest : public ProgramWindowTest {
  protected:
    View drawFrame() {
        onDisplay();
        glFinish();
        return viewOfScene(width(), height());
    }
};

struct ErrorCase {
    const char* name;
    void (*inject)();
    const char* line;
};

class ErrorLineTest : public FrameTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorLineTest, PrintsOnePendingErrorOnce) {
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GetParam().inject();
    ::testing::internal::CaptureStdout();
    onDisplay();
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), GetParam().line);

    ::testing::internal::CaptureStdout();
    onDisplay();
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "the next, clean frame";
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorLineTest,
    ::testing::Values(
        ErrorCase{"InvalidEnum", [] { glEnable(0); }, "Attention, erreur OpenGL 1280\n"},
        ErrorCase{"InvalidValue", [] { glLineWidth(-1.0f); }, "Attention, erreur OpenGL 1281\n"},
        ErrorCase{"StackUnderflow",
                  [] { glMatrixMode(GL_PROJECTION), glPopMatrix(), glMatrixMode(GL_MODELVIEW); },
                  "Attention, erreur OpenGL 1284\n"},
        ErrorCase{"None", [] {}, ""}),
    cases::Name());

TEST_F(FrameTest, LeavesTheMatrixStackAsItFoundIt) {
    GLint depthBefore = 0, depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    scene.panX = 3;
    scene.zoom = 2;
    for (int i = 0; i < 5; ++i)
        onDisplay();
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);

    Mat4 modelView{};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    EXPECT_TRUE(matricesNear(programCamera(), modelView));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameTest, InitialFrameShowsRingCubesAndEmptyMiddle) {
    drawFrame();
    // The starting record: tilted by -50 degrees, at scale 1, not panned, no step taken.
    const View v{programProjection(width(), height()),
                 programCamera() * modelTransform(0, 0, -50, 1),
                 1,
                 0,
                 0,
                 width(),
                 height()};
    int probes = 0;
    for (int k = 0; k < 10; ++k) {
        const double between = 18.0 + 36.0 * k;
        if (project(v, onRing(between)).visible) {
            EXPECT_TRUE(probeScene("ring at " + std::to_string(between) + " degrees", v,
                                   onRing(between), between));
            ++probes;
        }
        if (project(v, onRing(36.0 * k)).visible) {
            EXPECT_TRUE(probeScene("cube " + std::to_string(k), v, onRing(36.0 * k), 36.0 * k));
            ++probes;
        }
    }
    EXPECT_GE(probes, 15) << "too little of the ring is in the window";
    EXPECT_TRUE(probe("ring's centre", project(v, {0, 0, 0}), kBlack, 1e-9));
    EXPECT_TRUE(probe("between ring and centre", project(v, {5, 5, 0}), kBlack, 1e-9));
}

struct BeadCase {
    const char* name;
    float orbitAngle, spinAngle;
};

class BeadTest : public FrameTest, public ::testing::WithParamInterface<BeadCase> {};

TEST_P(BeadTest, BeadsSitWhereTheAnglesPutThem) {
    // Close up: zoomed eight times, untilted, the group panned to the camera's target.
    const BeadCase c = GetParam();
    const Vec3 group = transformPoint(rotation(c.orbitAngle, {0, 0, 1}), {kRingRadius, 0, 0});
    scene.orbitAngle = c.orbitAngle;
    scene.spinAngle = c.spinAngle;
    scene.tilt = 0;
    scene.zoom = 8;
    scene.panX = static_cast<float>(-8 * group.x);
    scene.panY = static_cast<float>(-2 - 8 * group.y);
    const View v = drawFrame();

    // Where a nearer bead hides another's centre (a quarter round on, the beads line up along
    // the line of sight), the expected colour is the nearer bead's.
    for (int k = 0; k < 3; ++k) {
        const Vec3 centre = transformPoint(beadFrame(c.orbitAngle, c.spinAngle, k), {0, 0, 0});
        EXPECT_TRUE(probeScene(std::string(c.name) + " bead " + std::to_string(k), v, centre,
                               c.orbitAngle));
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, BeadTest,
                         ::testing::Values(BeadCase{"InCubeZero", 0.0f, 30.0f},
                                           BeadCase{"QuarterRound", 90.0f, 30.0f},
                                           BeadCase{"HalfRound", 180.0f, 150.0f},
                                           BeadCase{"LargeAndNegative", 3690.0f, -330.0f}),
                         cases::Name());

TEST_F(FrameTest, DoublingTheZoomDoublesTheRingAboutItsCentre) {
    scene.tilt = 0;
    for (float zoom : {0.5f, 1.0f}) {
        scene.zoom = zoom;
        const View v = drawFrame();
        const double other = zoom == 1.0f ? 0.5 : 2.0; // where the other zoom puts the ring
        int probes = 0;
        for (int k = 0; k < 10; ++k) {
            const double between = 18.0 + 36.0 * k;
            if (!project(v, onRing(between)).visible ||
                !project(v, other * onRing(between)).visible)
                continue;
            const std::string what =
                "zoom " + std::to_string(zoom) + " at " + std::to_string(between) + " degrees";
            EXPECT_TRUE(probeScene(what, v, onRing(between), between));
            EXPECT_TRUE(probe((what + ", other zoom's ring").c_str(),
                              project(v, other * onRing(between)), kBlack, 1e-9));
            ++probes;
        }
        EXPECT_GE(probes, 2) << "zoom " << zoom;
    }
}

} // namespace
