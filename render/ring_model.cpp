#include "render/ring_model.h"

#include "core/glut.h"
#include "core/scene_state.h"

namespace {

constexpr float kRingRadius = 10.0f;
constexpr double kTubeRadius = 0.3;
constexpr int kTubeSides = 36;
constexpr int kRingSegments = 180;

constexpr int kCubeCount = 10;
constexpr float kCubeSpacing = 36.0f; // degrees
constexpr double kCubeEdge = 1.0;

constexpr int kBeadCount = 3;
constexpr float kBeadSpacing = 120.0f; // degrees across the tube
constexpr float kBeadOffset = 0.15f;   // from the tube's centre line
constexpr float kBeadRadius = 0.1f;    // widened from single precision on purpose
constexpr int kBeadDetail = 36;

constexpr GLfloat kBeadColours[kBeadCount][4] = {
    {1.0f, 1.0f, 1.0f, 1.0f}, // white
    {0.0f, 1.0f, 0.0f, 1.0f}, // green
    {0.0f, 0.0f, 1.0f, 1.0f}, // blue
};
constexpr GLfloat kRingColour[4] = {1.0f, 0.0f, 0.0f, 0.5f};
constexpr GLfloat kCubeColour[4] = {1.0f, 1.0f, 0.0f, 0.5f};

void drawBeads() {
    glPushMatrix();
    glRotatef(scene.orbitAngle, 0.0f, 0.0f, 1.0f);
    glTranslatef(kRingRadius, 0.0f, 0.0f); // local X points away from the centre, Y along the ring
    for (int k = 0; k < kBeadCount; ++k) {
        glPushMatrix();
        glRotatef(scene.spinAngle + kBeadSpacing * static_cast<float>(k), 0.0f, 1.0f, 0.0f);
        glTranslatef(kBeadOffset, 0.0f, 0.0f);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, kBeadColours[k]);
        glutSolidSphere(static_cast<double>(kBeadRadius), kBeadDetail, kBeadDetail);
        glPopMatrix();
    }
    glPopMatrix();
}

void drawCubes() {
    glMaterialfv(GL_FRONT, GL_DIFFUSE, kCubeColour);
    glPushMatrix();
    for (int k = 0; k < kCubeCount; ++k) {
        glPushMatrix();
        glRotatef(kCubeSpacing * static_cast<float>(k), 0.0f, 0.0f, 1.0f);
        glTranslatef(kRingRadius, 0.0f, 0.0f);
        glutSolidCube(kCubeEdge);
        glPopMatrix();
    }
    glPopMatrix();
}

} // namespace

void drawRingScene() {
    // Opaque beads first so that the translucent ring and cubes blend over them; nothing is
    // sorted by depth.
    drawBeads();
    glMaterialfv(GL_FRONT, GL_DIFFUSE, kRingColour);
    glutSolidTorus(kTubeRadius, static_cast<double>(kRingRadius), kTubeSides, kRingSegments);
    drawCubes();
}
