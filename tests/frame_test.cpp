// One frame of the program: its error line, its matrix stack, and the pixels it presents,
// probed where the model must appear and in the colour the lighting rule gives there.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/glut.h"
#include "core/scene_state.h"
#include "render/frame.h"
#include "render/render_state.h"
#include "tests/support/cases.h"
#include "tests/support/glut_window.h"
#include "tests/support/reference_scene.h"
#include "tests/support/scene_model.h"
#include "tests/support/view_math.h"
#include "tests/support/wait.h"
#include "tests/support/x_window.h"

namespace {

using cases::operator<<;

const Rgb kBlack{0, 0, 0};

// Probes the pixel onto which a model point projects, against the colours the scene may show
// there.
::testing::AssertionResult probeScene(const std::string& what, const View& v, Vec3 model,
                                      double ringDegrees) {
    const ColourRange expected = expectedColour(v, model, ringDegrees);
    return probe(what.c_str(), expected.at, expected.low, expected.high, kProbeTolerance);
}

View viewOfScene(int width, int height) {
    return sceneView(width, height, scene.panX, scene.panY, scene.tilt, scene.zoom,
                     scene.orbitAngle, scene.spinAngle);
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

bool referenceDrawn = false;

// The benchmarks' reference frame in a window of its own, with the program's camera.
void drawReferenceWindow() {
    onReshape(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    initReferenceState();
    drawReferenceFrame();
    referenceDrawn = true;
}

// The reference restates the program's calls from constants, for the benchmarks to measure the
// program against; this keeps the two in step. Its window's context starts from OpenGL's
// defaults, so the reference must set every state the program sets to match it.
TEST_F(FrameTest, BenchmarkReferenceDrawsTheProgramsFirstFrame) {
    drawFrame();
    const Picture program{width(), height(), readPresentedRegion(0, 0, width(), height())};
    ASSERT_TRUE(anyLit(program));
    const int programWindow = glutGetWindow();

    glutInitWindowSize(width(), height());
    glutInitWindowPosition(50 + width() + 20, 50); // beside the program's, not over it
    const int referenceWindow = glutCreateWindow("reference");
    glutDisplayFunc(drawReferenceWindow);
    referenceDrawn = false;
    const bool drawn = waitUntil(
        [] {
            glutMainLoopEvent();
            return referenceDrawn;
        },
        kProgramBound, std::chrono::milliseconds(5));
    glutSetWindow(referenceWindow);
    const Picture reference{width(), height(), readPresentedRegion(0, 0, width(), height())};
    glutDestroyWindow(referenceWindow);
    glutSetWindow(programWindow);
    ASSERT_TRUE(drawn) << "the reference's window was never drawn";
    EXPECT_EQ(differingPixels(program, reference), 0)
        << savePicture(program, outputPath("program_first_frame", "ppm")) << " against "
        << savePicture(reference, outputPath("reference_frame", "ppm"));
}

TEST_F(FrameTest, InitialFrameShowsRingCubesAndEmptyMiddle) {
    drawFrame();
    // The starting record: tilted by -50 degrees, at scale 1, not panned, no step taken.
    const View v = sceneView(width(), height(), 0, 0, -50, 1, 0, 0);
    int probes = 0;
    for (const ScenePoint& p : ringCubesAndMiddle()) {
        if (p.black) {
            EXPECT_TRUE(probe(p.what.c_str(), project(v, p.model), kBlack, 1e-9));
        } else if (project(v, p.model).visible) {
            EXPECT_TRUE(probeScene(p.what, v, p.model, p.ringDegrees));
            ++probes;
        }
    }
    EXPECT_GE(probes, 15) << "too little of the ring is in the window";
}

// Where depth decides between the ring, the beads and the cubes drawn after them: the tube
// where it leaves a cube in front of the cube's face, and beads beside a cube, in front of it.
// A frame that let the cubes cover what is in front of them fails here.
struct DepthCase {
    const char* name;
    float orbitAngle, spinAngle;
    int leastProbes; // the model finds at least this many such points in this view
};

class DepthTest : public FrameTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthTest, KeepsWhatIsInFrontOfACubeInFront) {
    scene.orbitAngle = GetParam().orbitAngle;
    scene.spinAngle = GetParam().spinAngle;
    const View v = drawFrame();
    const std::vector<DepthProbe> probes = whereDepthDecides(v);
    ASSERT_GE(static_cast<int>(probes.size()), GetParam().leastProbes)
        << "precondition: the view has points where depth decides";
    for (const DepthProbe& p : probes)
        EXPECT_TRUE(
            probe(p.what.c_str(), p.expected.at, p.expected.low, p.expected.high, kProbeTolerance));
}

INSTANTIATE_TEST_SUITE_P(Views, DepthTest,
                         ::testing::Values(DepthCase{"Start", 0.0f, 0.0f, 8},
                                           DepthCase{"BeadsBesideTheNearestCube", 256.0f, 0.0f, 9}),
                         cases::Name());

struct BeadCase {
    const char* name;
    float orbitAngle, spinAngle;
};

class BeadTest : public FrameTest, public ::testing::WithParamInterface<BeadCase> {};

TEST_P(BeadTest, BeadsSitWhereTheAnglesPutThem) {
    // Close up: zoomed eight times, untilted, the group panned to the camera's target.
    const BeadCase c = GetParam();
    const Vec3 group = onRing(c.orbitAngle);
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
