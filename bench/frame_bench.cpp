// What one frame of the program costs, beside the floor under it, in the program's own window on
// the X server of DISPLAY. Every frame ends with glFinish so that the rendering is in the time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/event_wiring.h"
#include "app/glut.h"
#include "app/scene_state.h"
#include "bench/allocation_counter.h"
#include "bench/reference_scene.h"
#include "input/animation.h"
#include "input/mouse.h"
#include "render/frame.h"
#include "render/render_state.h"

namespace {

void resizeWindow(int width, int height) {
    glutReshapeWindow(width, height);
    for (int i = 0;
         i < 1000 && (glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height);
         ++i)
        glutMainLoopEvent();
    glutMainLoopEvent();
}

void perIteration(benchmark::State& state, long allocationsBefore) {
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocationsSoFar() - allocationsBefore),
                           benchmark::Counter::kAvgIterations);
}

void programFrame(benchmark::State& state) {
    resizeWindow(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    scene = SceneState{}; // the starting picture, as the reference draws it
    const long before = allocationsSoFar();
    for (auto _ : state) {
        onIdle();
        onDisplay();
        glFinish();
    }
    perIteration(state, before);
}

void referenceFrame(benchmark::State& state) {
    resizeWindow(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const long before = allocationsSoFar();
    for (auto _ : state) {
        drawReferenceFrame();
        glFinish();
    }
    perIteration(state, before);
}

void emptyFrame(benchmark::State& state) {
    resizeWindow(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSwapBuffers();
        glFinish();
    }
}

// One motion report of a right drag that travels the given number of pixels, back and forth
// so that the zoom stays near 1.
void zoomMotion(benchmark::State& state) {
    const int travel = static_cast<int>(state.range(0));
    const SceneState saved = scene; // a drag's zoom must not shrink the frames measured later
    scene = SceneState{};
    onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 0);
    int y = 0;
    const long before = allocationsSoFar();
    for (auto _ : state) {
        y = y == 0 ? travel : 0;
        onMouseMotion(100, y);
    }
    perIteration(state, before);
    scene = saved;
}

// Every other input handler once: speed keys, arrows, a press, a left-drag step, a release.
void otherInputEvents(benchmark::State& state) {
    const SceneState saved = scene;
    const long before = allocationsSoFar();
    for (auto _ : state) {
        onKey('+', 0, 0);
        onKey('-', 0, 0);
        onKey(13, 0, 0);
        onSpecialKey(GLUT_KEY_UP, 0, 0);
        onSpecialKey(GLUT_KEY_DOWN, 0, 0);
        onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
        onMouseMotion(12, 9);
        onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 12, 9);
    }
    perIteration(state, before);
    scene = saved;
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({450, 250})->Args({900, 500})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(programFrame)->Apply(sizes);
BENCHMARK(referenceFrame)->Apply(sizes);
BENCHMARK(emptyFrame)->Apply(sizes);
BENCHMARK(zoomMotion)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);
BENCHMARK(otherInputEvents)->Unit(benchmark::kNanosecond);

// Keeps the medians to print the ratios once every benchmark has run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {} // plain text, for logs and the README

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv) {
    openWindow(&argc, argv);
    initRenderState();
    registerHandlers();
    glutIdleFunc(nullptr); // the benchmarks step the animation themselves
    initReferenceState();  // the same state, set again
    resizeWindow(450, 250);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& m = reporter.medians;
    const auto ratio = [&](const std::string& a, const std::string& b) {
        return m.count(a) && m.count(b) ? m.at(a) / m.at(b) : 0.0;
    };
    std::printf("\nmedians, side by side:\n");
    for (const char* size : {"450/250", "900/500", "1920/1080"}) {
        const std::string p = std::string("programFrame/") + size;
        const std::string r = std::string("referenceFrame/") + size;
        const std::string e = std::string("emptyFrame/") + size;
        if (!m.count(p))
            continue;
        std::printf("%-10s program %9.1f us  reference %9.1f us  empty %8.1f us  "
                    "program/reference %.3f  program/empty %.1f  program/program@450 %.2f\n",
                    size, m.at(p), m.count(r) ? m.at(r) : 0.0, m.count(e) ? m.at(e) : 0.0,
                    ratio(p, r), ratio(p, e), ratio(p, "programFrame/450/250"));
    }
    for (const char* travel : {"1", "100", "1000"}) {
        const std::string z = std::string("zoomMotion/") + travel;
        if (m.count(z))
            std::printf("right-drag motion of %4s px: %9.1f ns (%.1f x the 1 px event)\n", travel,
                        m.at(z), ratio(z, "zoomMotion/1"));
    }
    benchmark::Shutdown();
    return 0;
}
