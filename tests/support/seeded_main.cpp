// The program with a fault planted in a handler of its own, chosen by RING_SCENE_PLANTED, to
// show that the checks that look for such faults do find them:
//   memory-faults  in the display handler: a read past the end of a block, a branch on memory
//                  never written, and a block lost, every frame (for valgrind)
//   leak           in the special-key handler: 1 KiB lost per key, written so that it is real
//   gl-error       in the special-key handler: an invalid OpenGL call, which the next frame
//                  reports
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/event_wiring.h"
#include "core/glut.h"
#include "input/keyboard.h"
#include "render/frame.h"
#include "render/render_state.h"

namespace {

int* volatile lost = nullptr;

void faultyDisplay() {
    // Through a volatile pointer, so that the compiler leaves the faults for valgrind to find.
    int* volatile block = static_cast<int*>(std::malloc(4 * sizeof(int)));
    const volatile int pastTheEnd = block[4];
    if (block[0] > 0)
        std::puts(""); // block[0] was never written
    lost = block;      // the previous frame's block is lost here
    (void)pastTheEnd;
    onDisplay();
}

void leakingSpecialKey(int key, int x, int y) {
    void* block = std::malloc(1024);
    std::memset(block, 0x5A, 1024);
    lost = static_cast<int*>(block); // the previous key's block is lost here
    onSpecialKey(key, x, y);
}

void erringSpecialKey(int key, int x, int y) {
    glDepthFunc(0); // GL_INVALID_ENUM, on the desktop and in the browser alike
    onSpecialKey(key, x, y);
}

} // namespace

int main(int argc, char** argv) {
    openWindow(&argc, argv);
    initRenderState();
    registerHandlers();
    const char* planted = std::getenv("RING_SCENE_PLANTED");
    if (planted == nullptr) {
        std::fprintf(stderr, "RING_SCENE_PLANTED names no fault\n");
        return 2;
    }
    if (std::strcmp(planted, "memory-faults") == 0)
        glutDisplayFunc(faultyDisplay);
    else if (std::strcmp(planted, "leak") == 0)
        glutSpecialFunc(leakingSpecialKey);
    else if (std::strcmp(planted, "gl-error") == 0)
        glutSpecialFunc(erringSpecialKey);
    else
        return 2;
    glutMainLoop();
    return 0;
}
