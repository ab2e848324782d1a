// What the page must show at a given state of the scene, for the browser tests: the desktop
// program's own frame at that state, drawn by its handlers with the real freeglut and Mesa on an
// X server of this process's own and saved as a PPM, and, printed as JSON, the scene model's
// expectations at the points worth probing and the calls that the display handler makes for
// that frame (tests/browser/frame_calls.cpp).
//
//   ring-scene-expected-frame TILT ZOOM PANX PANY ORBIT SPIN WIDTH HEIGHT PICTURE.ppm [OPTION...]
//
// The options make the frame of an experiment of the page's, on the desktop program: --disable
// CAPABILITY (GL_BLEND, say) disables a capability after the program's initRenderState,
// --blend-one-one and --depth-always set those functions, and --set PLACE V,V,... makes the call
// at that place of every frame with those arguments (for a light or a material, its values).
//
// The numbers are read as doubles and stored as the floats the program keeps, so that the
// shortest decimal form of a float the page reports gives back the very same float.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/glut.h"
#include "core/scene_state.h"
#include "render/frame.h"
#include "tests/browser/frame_calls.h"
#include "tests/support/glut_window.h"
#include "tests/support/own_display.h"
#include "tests/support/scene_model.h"
#include "tests/support/wait.h"
#include "tests/support/x_window.h"

namespace {

bool parse(const char* text, float& out) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value))
        return false;
    out = static_cast<float>(value);
    return true;
}

struct Capability {
    const char* name;
    GLenum cap;
};
constexpr Capability kCapabilities[] = {
    {"GL_LIGHTING", GL_LIGHTING},       {"GL_LIGHT0", GL_LIGHT0},
    {"GL_LIGHT1", GL_LIGHT1},           {"GL_LIGHT2", GL_LIGHT2},
    {"GL_DEPTH_TEST", GL_DEPTH_TEST},   {"GL_NORMALIZE", GL_NORMALIZE},
    {"GL_AUTO_NORMAL", GL_AUTO_NORMAL}, {"GL_CULL_FACE", GL_CULL_FACE},
    {"GL_ALPHA_TEST", GL_ALPHA_TEST},   {"GL_BLEND", GL_BLEND},
};

// The experiment's options, applied to the window's state as it is after initRenderState;
// false on one it does not know.
bool applyOptions(int count, char** options) {
    for (int k = 0; k < count; ++k) {
        const std::string option = options[k];
        if (option == "--blend-one-one") {
            glBlendFunc(GL_ONE, GL_ONE);
        } else if (option == "--depth-always") {
            glDepthFunc(GL_ALWAYS);
        } else if (option == "--disable" && k + 1 < count) {
            const std::string name = options[++k];
            bool known = false;
            for (const Capability& c : kCapabilities) {
                if (name == c.name) {
                    glDisable(c.cap);
                    known = true;
                }
            }
            if (!known)
                return false;
        } else if (option == "--set" && k + 2 < count) {
            const int place = std::atoi(options[++k]);
            std::vector<float> values;
            std::string list = options[++k];
            for (size_t at = 0; at <= list.size();) {
                const size_t end = list.find(',', at);
                float v = 0;
                if (!parse(list.substr(at, end - at).c_str(), v))
                    return false;
                values.push_back(v);
                at = end == std::string::npos ? list.size() + 1 : end + 1;
            }
            overrideCall(place, values);
        } else {
            return false;
        }
    }
    return true;
}

void printColour(const Rgb& c) {
    std::printf("[%.6f, %.6f, %.6f]", c[0], c[1], c[2]);
}

} // namespace

int main(int argc, char** argv) {
    SceneState state;
    const int width = argc >= 10 ? std::atoi(argv[7]) : 0;
    const int height = argc >= 10 ? std::atoi(argv[8]) : 0;
    if (argc < 10 || width < 1 || height < 1 || width > 2000 || height > 1500 ||
        !parse(argv[1], state.tilt) || !parse(argv[2], state.zoom) || !parse(argv[3], state.panX) ||
        !parse(argv[4], state.panY) || !parse(argv[5], state.orbitAngle) ||
        !parse(argv[6], state.spinAngle)) {
        std::fprintf(
            stderr,
            "usage: %s TILT ZOOM PANX PANY ORBIT SPIN WIDTH HEIGHT PICTURE.ppm [OPTION...]\n",
            argv[0]);
        return 2;
    }
    const std::string display = startOwnDisplay();
    if (!display.empty()) {
        std::fprintf(stderr, "%s\n", display.c_str());
        return 1;
    }

    openProgramWindow();
    if (!applyOptions(argc - 10, argv + 10)) {
        std::fprintf(stderr, "an option is not one of --disable CAPABILITY, --blend-one-one, "
                             "--depth-always, --set PLACE V,V,...\n");
        return 2;
    }
    glutIdleFunc(nullptr); // held still at the given state
    glutReshapeWindow(width, height);
    state.animating = 0;
    scene = state;

    // Drawn at the size asked for, and settled: a pass that draws nothing with no event left
    // after a round trip.
    const bool drawn = waitUntil(
        [width, height] {
            glutMainLoopEvent();
            return framesDrawn() > 0 && glutGet(GLUT_WINDOW_WIDTH) == width &&
                   glutGet(GLUT_WINDOW_HEIGHT) == height;
        },
        kProgramBound, std::chrono::milliseconds(5));
    const bool settled = drawn && settleWindow(framesDrawn);
    if (!settled) {
        std::fprintf(stderr, "the desktop frame was never drawn and settled\n");
        return 1;
    }

    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb = readPresentedRegion(0, 0, width, height);
    savePicture(picture, argv[9]);

    const View view = sceneView(width, height, state.panX, state.panY, state.tilt, state.zoom,
                                state.orbitAngle, state.spinAngle);
    std::vector<ScenePoint> points = ringCubesAndMiddle();
    for (int k = 0; k < 3; ++k) {
        points.push_back(
            {"bead " + std::to_string(k),
             transformPoint(beadFrame(state.orbitAngle, state.spinAngle, k), {0, 0, 0}),
             state.orbitAngle, false});
    }
    std::printf("{\"width\": %d, \"height\": %d, \"tolerance\": %.6f, \"probes\": [", width, height,
                kProbeTolerance);
    for (size_t i = 0; i < points.size(); ++i) {
        const ScenePoint& p = points[i];
        const ColourRange range = expectedColour(view, p);
        std::printf("%s\n  {\"what\": \"%s\", \"visible\": %s, \"x\": %d, \"y\": %d, \"low\": ",
                    i ? "," : "", p.what.c_str(), range.at.visible ? "true" : "false",
                    static_cast<int>(std::floor(range.at.x)), rowFromTop(range.at, height));
        printColour(range.low);
        std::printf(", \"high\": ");
        printColour(range.high);
        std::printf("}");
    }
    std::printf("],\n\"calls\": %s}\n", traceFrame(onDisplay).c_str());
    return 0;
}
