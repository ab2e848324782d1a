// The fixed render state and the camera, read back from OpenGL.

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "core/glut.h"
#include "render/render_state.h"
#include "tests/support/cases.h"
#include "tests/support/glut_window.h"
#include "tests/support/view_math.h"

namespace {

using cases::operator<<;

using RenderStateTest = ProgramWindowTest;

// GL_SHININESS fills just the first element and the rest stay zero, so its caller reads [0].
std::array<float, 4> getMaterial(GLenum name) {
    std::array<float, 4> v{};
    glGetMaterialfv(GL_FRONT, name, v.data());
    return v;
}

std::array<float, 4> getLight(GLenum light, GLenum name) {
    std::array<float, 4> v{};
    glGetLightfv(light, name, v.data());
    return v;
}

// A query that OpenGL rejects leaves v at 0 and raises an error, which the tests' closing
// glGetError check reports.
GLint getInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// OpenGL writes the sixteen values column by column, so a Mat4 compared with this one must use the
// same order.
Mat4 getMatrix(GLenum name) {
    Mat4 m{};
    glGetDoublev(name, m.data());
    return m;
}

TEST_F(RenderStateTest, MaterialLightsAndTestsAreSetOnce) {
    using V = std::array<float, 4>;
    EXPECT_EQ(getMaterial(GL_SPECULAR), (V{1, 1, 1, 1}));
    EXPECT_EQ(getMaterial(GL_SHININESS)[0], 50.0f);
    EXPECT_EQ(getMaterial(GL_AMBIENT), (V{0.2f, 0.2f, 0.2f, 1}));
    // By default light 0 alone has a white diffuse colour and the others are black, so for lights
    // 1 and 2 this shows that the program set them.
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2}) {
        EXPECT_EQ(getLight(light, GL_DIFFUSE), (V{1, 1, 1, 1})) << "light " << light - GL_LIGHT0;
        EXPECT_EQ(getLight(light, GL_AMBIENT), (V{0, 0, 0, 1})) << "light " << light - GL_LIGHT0;
    }
    // Only light 0 has a specular colour by default, so only it makes highlights.
    EXPECT_EQ(getLight(GL_LIGHT0, GL_SPECULAR), (V{1, 1, 1, 1}));
    EXPECT_EQ(getLight(GL_LIGHT1, GL_SPECULAR), (V{0, 0, 0, 1}));
    EXPECT_EQ(getLight(GL_LIGHT2, GL_SPECULAR), (V{0, 0, 0, 1}));

    for (GLenum cap : {GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_DEPTH_TEST, GL_NORMALIZE,
                       GL_AUTO_NORMAL, GL_CULL_FACE, GL_ALPHA_TEST, GL_BLEND})
        EXPECT_TRUE(glIsEnabled(cap)) << "capability 0x" << std::hex << cap;
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    // With GL_LESS a fragment at the same depth as the stored one is dropped, so of two coincident
    // surfaces the first drawn stays.
    EXPECT_EQ(getInt(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(getInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    // The alpha test is enabled but passes whatever the alpha, so it discards no fragment.
    EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    EXPECT_EQ(getInt(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(getInt(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct SizeCase {
    const char* name;
    int width, height;
    // Expected width over height, such as 450 / 250 = 1.8.
    double aspect;
};

class ReshapeTest : public ProgramWindowTest, public ::testing::WithParamInterface<SizeCase> {
  protected:
    // The test calls onReshape directly with sizes the window does not have, so the viewport and
    // projection are fitted to the real window again afterwards.
    void TearDown() override {
        onReshape(width(), height());
    }
};

// Both matrices are compared whole, so onReshape has to replace what an earlier call left;
// multiplying onto it would fail here.
TEST_P(ReshapeTest, FitsViewportProjectionAndCamera) {
    const SizeCase c = GetParam();
    onReshape(c.width, c.height);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], c.width);
    // The height is passed on as given: for 200x0 the viewport is 0 high, although the projection
    // is worked out as 200 / 1.
    EXPECT_EQ(viewport[3], c.height);

    EXPECT_TRUE(
        matricesNear(perspective(30.0, c.aspect, 1.0, 50.0), getMatrix(GL_PROJECTION_MATRIX)))
        << "projection";
    // The expected camera takes no size, so it must come out the same in all the cases.
    EXPECT_TRUE(matricesNear(programCamera(), getMatrix(GL_MODELVIEW_MATRIX))) << "model-view";
    // Matrix calls act on the selected stack, so leaving the projection selected would send later
    // model transforms there.
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// 450x250 and 900x500 share an aspect of 1.8, so they expect the same projection under different
// viewports.
INSTANTIATE_TEST_SUITE_P(Sizes, ReshapeTest,
                         ::testing::Values(SizeCase{"450x250", 450, 250, 1.8},
                                           SizeCase{"300x300", 300, 300, 1.0},
                                           SizeCase{"900x500", 900, 500, 1.8},
                                           SizeCase{"1x1", 1, 1, 1.0},
                                           // no height: one pixel high for the aspect only
                                           SizeCase{"200x0", 200, 0, 200.0}),
                         cases::Name());

} // namespace
