// What one frame of the program costs, beside the floor under it, in the program's own window on
// the X server of DISPLAY. Every frame ends with glFinish so that the rendering is in the time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/event_wiring.h"
#include "core/glut.h"
#include "core/scene_state.h"
#include "input/animation.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "render/frame.h"
#include "render/render_state.h"
#include "tests/support/heap_counter.h"
#include "tests/support/reference_scene.h"

namespace {

void resizeWindow(int width, int height) {
    glutReshapeWindow(width, height);
    for (int i = 0;
         i < 1000 && (glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height);
         ++i)
        glutMainLoopEvent();
    glutMainLoopEvent();
}

long allocationsSoFar() {
    return heapCountSoFar().allocations;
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

// The spread seen over the repetitions, beside the median.
void spread(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({450, 250})->Args({900, 500})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
    spread(b);
}

BENCHMARK(programFrame)->Apply(sizes);
BENCHMARK(referenceFrame)->Apply(sizes);
BENCHMARK(emptyFrame)->Apply(sizes);
BENCHMARK(zoomMotion)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond)->Apply(spread);
BENCHMARK(otherInputEvents)->Unit(benchmark::kNanosecond)->Apply(spread);

// Keeps the medians to print the ratios once every benchmark has run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {} // plain text, for logs and the README

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate)
                figures[run.aggregate_name][run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();
    }
    // By statistic (median, min, max), then by benchmark.
    std::map<std::string, std::map<std::string, double>> figures;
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

    // A measurement that did not run reads n/a, never 0.
    const auto& m = reporter.figures["median"];
    const auto value = [&](const std::string& statistic, const std::string& name) {
        const auto& f = reporter.figures[statistic];
        char text[32] = "n/a";
        if (f.count(name))
            std::snprintf(text, sizeof text, "%.1f", f.at(name));
        return std::string(text);
    };
    const auto ratio = [&](const std::string& a, const std::string& b) {
        char text[32] = "n/a";
        if (m.count(a) && m.count(b))
            std::snprintf(text, sizeof text, "%.3f", m.at(a) / m.at(b));
        return std::string(text);
    };
    const auto withSpread = [&](const std::string& name) {
        return value("median", name) + " (" + value("min", name) + ".." + value("max", name) + ")";
    };
    std::printf("\nmedians (min..max) of the repetitions, side by side:\n");
    for (const char* size : {"450/250", "900/500", "1920/1080"}) {
        const std::string p = std::string("programFrame/") + size;
        const std::string r = std::string("referenceFrame/") + size;
        const std::string e = std::string("emptyFrame/") + size;
        std::printf("%-10s program %s us  reference %s us  empty %s us  program/reference %s  "
                    "program/empty %s  program/program@450 %s\n",
                    size, withSpread(p).c_str(), withSpread(r).c_str(), withSpread(e).c_str(),
                    ratio(p, r).c_str(), ratio(p, e).c_str(),
                    ratio(p, "programFrame/450/250").c_str());
    }
    for (const char* travel : {"1", "100", "1000"}) {
        const std::string z = std::string("zoomMotion/") + travel;
        std::printf("right-drag motion of %4s px: %s ns (%s x the 1 px event)\n", travel,
                    withSpread(z).c_str(), ratio(z, "zoomMotion/1").c_str());
    }
    benchmark::Shutdown();
    return 0;
}
