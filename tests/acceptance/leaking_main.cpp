// The program with a leak planted in an input handler of its own: every arrow key loses a block
// of 1 KiB, written so that its pages are resident. The memory test runs it to show that it
// does see a leak of this size.
#include <cstdlib>
#include <cstring>

#include "app/event_wiring.h"
#include "app/glut.h"
#include "input/animation.h"
#include "render/render_state.h"

namespace {

void* volatile lost = nullptr;

void leakingSpecialKey(int key, int x, int y) {
    void* block = std::malloc(1024);
    std::memset(block, 0x5A, 1024);
    lost = block; // the previous key's block is lost here
    onSpecialKey(key, x, y);
}

} // namespace

int main(int argc, char** argv) {
    openWindow(&argc, argv);
    initRenderState();
    registerHandlers();
    glutSpecialFunc(leakingSpecialKey);
    glutMainLoop();
    return 0;
}
