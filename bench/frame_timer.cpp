// Times whole frames in the program's own window, with nothing but the program's libraries: the
// same source builds for Linux and for Windows, so that both builds are measured alike. Also
// the driver of the instruction counts, which callgrind takes inside runFrames only.
//
//   ring-scene-frame-timer [program|reference|empty] [frames per round] [rounds]
//
// Prints the milliseconds per frame of each round, then their median, minimum and maximum.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/event_wiring.h"
#include "core/glut.h"
#include "core/scene_state.h"
#include "input/animation.h"
#include "render/frame.h"
#include "render/render_state.h"
#include "tests/support/reference_scene.h"

namespace {

enum class Kind { program, reference, empty };

// Kept out of line, so that callgrind can collect inside it alone.
#if defined(_MSC_VER)
#define OUT_OF_LINE __declspec(noinline)
#else
#define OUT_OF_LINE __attribute__((noinline))
#endif
OUT_OF_LINE void runFrames(Kind kind, int frames) {
    for (int i = 0; i < frames; ++i) {
        switch (kind) {
        case Kind::program:
            onIdle();
            onDisplay();
            break;
        case Kind::reference: drawReferenceFrame(); break;
        case Kind::empty:
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glutSwapBuffers();
            break;
        }
        glFinish(); // the rendering belongs to the frame
    }
}

constexpr int kMaxRounds = 99;

// A whole decimal number from low to high, and nothing else.
bool parseCount(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const char* kindName = argc > 1 ? argv[1] : "program";
    int frames = 50;
    int rounds = 9;
    Kind kind = Kind::program;
    const bool known = std::strcmp(kindName, "program") == 0 ||
                       std::strcmp(kindName, "reference") == 0 ||
                       std::strcmp(kindName, "empty") == 0;
    if (argc > 4 || !known || (argc > 2 && !parseCount(argv[2], 1, 1000000, frames)) ||
        (argc > 3 && !parseCount(argv[3], 1, kMaxRounds, rounds))) {
        std::fprintf(stderr,
                     "usage: %s [program|reference|empty] [frames per round, 1 to 1000000] "
                     "[rounds, 1 to %d]\n",
                     argv[0], kMaxRounds);
        return 2;
    }
    openWindow(&argc, argv);
    initRenderState();
    registerHandlers();
    glutIdleFunc(nullptr); // frames are run here, not by GLUT's loop
    if (std::strcmp(kindName, "reference") == 0) {
        kind = Kind::reference;
        initReferenceState();
    } else if (std::strcmp(kindName, "empty") == 0) {
        kind = Kind::empty;
    }
    // Until the window is mapped and reshaped at its own size.
    for (int i = 0; i < 1000 && glutGet(GLUT_WINDOW_WIDTH) != 450; ++i)
        glutMainLoopEvent();
    glutMainLoopEvent();

    double perFrame[kMaxRounds];
    for (int r = 0; r < rounds; ++r) {
        scene = SceneState{}; // every round starts from the starting picture
        const auto start = std::chrono::steady_clock::now();
        runFrames(kind, frames);
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - start;
        perFrame[r] = spent.count() / frames;
        std::printf("round %d: %.3f ms per frame\n", r + 1, perFrame[r]);
    }
    std::sort(perFrame, perFrame + rounds);
    std::printf("%s frame at %dx%d: median %.3f ms, min %.3f, max %.3f over %d rounds of %d\n",
                kindName, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT),
                perFrame[rounds / 2], perFrame[0], perFrame[rounds - 1], rounds, frames);
    std::fflush(stdout);
    return 0;
}
