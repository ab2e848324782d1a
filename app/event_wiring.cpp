// The program's window and its wiring: GLUT initialised with the command line, the one window
// opened with its size, place, buffers and title, and the seven handlers registered in GLUT's
// slots. The controls they answer are listed once, in input/keyboard.h.
#include "app/event_wiring.h"

#include "app/window_title.h"
#include "core/glut.h"
#include "input/animation.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "render/frame.h"
#include "render/render_state.h"

namespace {

constexpr int kWindowWidth = 450;
constexpr int kWindowHeight = 250;
constexpr int kWindowX = 50;
constexpr int kWindowY = 50;

} // namespace

void openWindow(int* argc, char** argv) {
    // Where the GLUT header routes these through its exit-passing variants, the header hands
    // over the standard library's exit itself.
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(kWindowWidth, kWindowHeight);
    glutInitWindowPosition(kWindowX, kWindowY);
    char title[128];
    glutCreateWindow(windowTitle(title, sizeof title));
}

void registerHandlers() {
    glutIdleFunc(onIdle);
    glutKeyboardFunc(onKey);
    glutSpecialFunc(onSpecialKey);
    glutReshapeFunc(onReshape);
    glutMouseFunc(onMouseButton);
    glutMotionFunc(onMouseMotion);
    glutDisplayFunc(onDisplay);
}
