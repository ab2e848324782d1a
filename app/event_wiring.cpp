// Controls:
//   space        pause / resume the animation
//   Enter        reverse the beads' travel along the ring
//   + / -        travel faster / slower
//   up / down    tilt the model by one degree
//   Escape       quit
//   left drag    pan the model (20 pixels per unit)
//   right drag   zoom (x1.01 per pixel down, /1.01 per pixel up)
#include "app/event_wiring.h"

#include "app/glut.h"
#include "input/animation.h"
#include "input/mouse.h"
#include "render/frame.h"
#include "render/render_state.h"

namespace {

constexpr int kWindowWidth = 450;
constexpr int kWindowHeight = 250;
constexpr int kWindowX = 50;
constexpr int kWindowY = 50;

// The same title in the two encodings a GLUT may expect; the source stays ASCII.
constexpr const char* kTitleLatin1 = "Programmation \xE9v\xE9nementielle avec GLUt";
constexpr const char* kTitleUtf8 = "Programmation \xC3\xA9v\xC3\xA9nementielle avec GLUt";

// freeglut 3.8 is the first to set _NET_WM_NAME on X11, which window managers read as UTF-8;
// earlier ones set only the STRING property, read as Latin-1.
constexpr int kFirstUtf8TitleGlut = 30800;

} // namespace

const char* windowTitleFor(int glutVersion) {
#if defined(_WIN32)
    // Window titles take the ANSI (Western) code page there, whatever the GLUT.
    (void)glutVersion;
    return kTitleLatin1;
#else
    return glutVersion >= kFirstUtf8TitleGlut ? kTitleUtf8 : kTitleLatin1;
#endif
}

int runningGlutVersion() {
#if defined(GLUT_VERSION)
    return glutGet(GLUT_VERSION);
#else
    return 0;
#endif
}

void openWindow(int* argc, char** argv) {
    // Where the GLUT header routes these through its exit-passing variants, the header hands
    // over the standard library's exit itself.
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(kWindowWidth, kWindowHeight);
    glutInitWindowPosition(kWindowX, kWindowY);
    glutCreateWindow(windowTitleFor(runningGlutVersion()));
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
