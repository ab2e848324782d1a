// Whole processes on the X server of DISPLAY: the program against a bare freeglut window of the
// same size, mode and picture, started in turn; then the program's CPU use running and paused.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_process.h"
#include "tests/support/wait.h"
#include "tests/support/x_window.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Start {
    double firstFrameMs;
    long peakKilobytes;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// Polled every 20 ms: often enough for start-ups of a tenth of a second and more, seldom enough
// not to compete with the program measured.
constexpr auto kPoll = std::chrono::milliseconds(20);

// From the spawn to the first lit pixel of the window, within 20 ms, then the peak memory a
// second later.
Start measureStart(const std::string& path, const std::string& log) {
    const auto t0 = Clock::now();
    ProgramProcess process = startProgram({path}, log);
    unsigned long window = 0;
    const bool drawn = waitUntil(
        [&] {
            window = xclient::findProgramWindow();
            return window != 0 && xclient::geometry(window).viewable &&
                   anyLit(xclient::grab(window));
        },
        kProgramBound, kPoll);
    if (!drawn)
        fail(path + " drew no window within " + std::to_string(kProgramBound.count()) + " s");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long peak = peakResidentKilobytes(process);
    killProgram(process);
    if (!waitUntil([] { return xclient::findProgramWindow() == 0; }, kProgramBound, kPoll))
        fail(path + "'s window stayed after the process was killed");
    return {ms, peak};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    if (!xclient::connect()) {
        std::fprintf(stderr, "no X server with XTEST at DISPLAY\n");
        return 1;
    }
    constexpr int kRounds = 5;
    std::vector<double> programMs, bareMs, programKb, bareKb;
    for (int round = 0; round < kRounds; ++round) { // in turn, so that drift hits both alike
        const Start p = measureStart(PROGRAM_PATH, "bench-program");
        const Start b = measureStart(BARE_WINDOW_PATH, "bench-bare");
        programMs.push_back(p.firstFrameMs);
        bareMs.push_back(b.firstFrameMs);
        programKb.push_back(static_cast<double>(p.peakKilobytes));
        bareKb.push_back(static_cast<double>(b.peakKilobytes));
    }
    std::printf("medians of %d rounds, program against bare freeglut window:\n", kRounds);
    std::printf("start-up to first frame: %7.1f ms against %7.1f ms  ratio %.3f\n",
                median(programMs), median(bareMs), median(programMs) / median(bareMs));
    std::printf("peak resident memory:    %7.0f kB against %7.0f kB  ratio %.3f\n",
                median(programKb), median(bareKb), median(programKb) / median(bareKb));

    ProgramProcess program = startProgram({PROGRAM_PATH}, "bench-paused");
    const unsigned long window = xclient::waitForProgramWindow(kProgramBound);
    if (window == 0)
        fail("the program drew no window");
    xclient::focus(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double runStart = cpuSeconds(program);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double running = cpuSeconds(program) - runStart;
    xclient::tapKey("space");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double pauseStart = cpuSeconds(program);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double paused = cpuSeconds(program) - pauseStart;
    std::printf("CPU over 3 s: running %.2f s, paused %.2f s\n", running, paused);
    xclient::tapKey("Escape");
    const int status = waitForExit(program, 10000);
    return status == 0 ? 0 : 1;
}
