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

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

constexpr int kWindowWidth = 450;
constexpr int kWindowHeight = 250;
constexpr int kWindowX = 50;
constexpr int kWindowY = 50;

#if defined(_WIN32)
// One source form of the title, converted to the process's code page when the window opens.
constexpr wchar_t kTitle[] = L"Programmation \u00E9v\u00E9nementielle avec GLUt";
#else
// The same title in the two encodings an X11 freeglut may need; the source stays ASCII.
constexpr const char* kTitleLatin1 = "Programmation \xE9v\xE9nementielle avec GLUt";
constexpr const char* kTitleUtf8 = "Programmation \xC3\xA9v\xC3\xA9nementielle avec GLUt";

// freeglut before 3.8 sets only WM_NAME, typed STRING, which window managers read as Latin-1.
// From 3.8 on it writes the same bytes to WM_NAME and, when an EWMH window manager was running
// at glutInit, to _NET_WM_NAME typed UTF8_STRING, which window managers prefer: UTF-8 is then
// right under a running desktop, and only a window manager started later reads the UTF-8 bytes
// of WM_NAME as Latin-1. No choice of bytes is right in both cases with 3.8.
constexpr int kFirstUtf8TitleGlut = 30800;
#endif

} // namespace

#if defined(_WIN32)
bool windowTitleInCodePage(unsigned codePage, char* out, int size) {
    // Window titles go through the process's ANSI code page: Western ones hold the accented
    // letters as single bytes, the UTF-8 one that the program's manifest asks for (Windows 10
    // 1903 and later) as two, and other code pages get the nearest letters they have.
    return WideCharToMultiByte(codePage, 0, kTitle, -1, out, size, nullptr, nullptr) > 0;
}
#else
const char* windowTitleFor(int glutVersion) {
    return glutVersion >= kFirstUtf8TitleGlut ? kTitleUtf8 : kTitleLatin1;
}
#endif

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
#if defined(_WIN32)
    char title[128] = "Programmation evenementielle avec GLUt"; // if no conversion is possible
    windowTitleInCodePage(GetACP(), title, sizeof title);
    glutCreateWindow(title);
#else
    glutCreateWindow(windowTitleFor(runningGlutVersion()));
#endif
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
