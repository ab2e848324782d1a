#include "input/mouse.h"

#include <cmath>

#include "core/glut.h"
#include "core/scene_state.h"

namespace {

constexpr double kPixelsPerUnit = 20.0; // pan
constexpr float kZoomFactor = 1.01f;    // per pixel of vertical travel

void pan(int x, int y) {
    const int dx = x - scene.lastMouseX;
    const int dy = scene.lastMouseY - y; // window y grows downwards, the model's upwards
    scene.lastMouseX = x;
    scene.lastMouseY = y;
    // The quotient and the sum in double, rounded once when stored.
    scene.panX = static_cast<float>(static_cast<double>(scene.panX) + dx / kPixelsPerUnit);
    scene.panY = static_cast<float>(static_cast<double>(scene.panY) + dy / kPixelsPerUnit);
    glutPostRedisplay();
}

// One single-precision step per pixel. A step that would leave the normal range is dropped: a
// zoom of zero or infinity could never be dragged back, and the steps after it would fail too.
void zoom(int x, int y) {
    const int d = y - scene.lastMouseY;
    for (int i = 0; i < d; ++i) {
        const float next = scene.zoom * kZoomFactor;
        if (!std::isnormal(next))
            break;
        scene.zoom = next;
    }
    for (int i = 0; i < -d; ++i) {
        const float next = scene.zoom / kZoomFactor;
        if (!std::isnormal(next))
            break;
        scene.zoom = next;
    }
    scene.lastMouseY = y;
    scene.lastMouseX = x;
    glutPostRedisplay();
}

} // namespace

void onMouseButton(int button, int state, int x, int y) {
    scene.mouseButton = button;
    scene.lastMouseX = x;
    scene.lastMouseY = y;
    if (state == GLUT_DOWN) {
        scene.mouseDown = 1;
    } else if (state == GLUT_UP) {
        scene.mouseDown = 0;
    }
}

void onMouseMotion(int x, int y) {
    if (scene.mouseDown != 1)
        return;
    switch (scene.mouseButton) {
    case GLUT_LEFT_BUTTON: pan(x, y); break;
    case GLUT_RIGHT_BUTTON: zoom(x, y); break;
    default: break; // other buttons neither move the view nor the remembered position
    }
}
