// The program with three memory faults planted in a display handler of its own: a read past
// the end of a block, a branch on memory never written, and a block lost. The memory check's
// test runs it to show that the check does find faults in the program's own code.
#include <cstdio>
#include <cstdlib>

#include "app/event_wiring.h"
#include "app/glut.h"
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

} // namespace

int main(int argc, char** argv) {
    openWindow(&argc, argv);
    initRenderState();
    registerHandlers();
    glutDisplayFunc(faultyDisplay);
    glutMainLoop();
    return 0;
}
