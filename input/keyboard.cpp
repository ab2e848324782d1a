#include "input/keyboard.h"

#include <cstdlib>

#include "core/glut.h"
#include "core/scene_state.h"
#include "input/animation.h"

namespace {

constexpr unsigned char kKeyEnter = 13;
constexpr unsigned char kKeyEscape = 27;
constexpr unsigned char kKeySpace = 32;
constexpr unsigned char kKeyPlus = 43;
constexpr unsigned char kKeyMinus = 45;

constexpr float kSpeedFactor = 1.01f; // per key press, in single precision
constexpr float kTiltStep = 1.0f;     // degrees per arrow key

} // namespace

void onKey(unsigned char key, int /*x*/, int /*y*/) {
    switch (key) {
    case kKeyEnter: scene.orbitSpeed = -scene.orbitSpeed; break;
    case kKeyEscape: std::exit(0);
    case kKeySpace:
        // Unregistering the idle handler, rather than skipping steps in it, lets GLUT sleep.
        scene.animating = scene.animating == 0 ? 1 : 0;
        glutIdleFunc(scene.animating == 1 ? onIdle : nullptr);
        break;
    case kKeyPlus: scene.orbitSpeed = scene.orbitSpeed * kSpeedFactor; break;
    case kKeyMinus: scene.orbitSpeed = scene.orbitSpeed / kSpeedFactor; break;
    default: break;
    }
}

void onSpecialKey(int key, int /*x*/, int /*y*/) {
    switch (key) {
    case GLUT_KEY_UP: scene.tilt += kTiltStep; break;
    case GLUT_KEY_DOWN: scene.tilt -= kTiltStep; break;
    default: return;
    }
    glutPostRedisplay();
}
