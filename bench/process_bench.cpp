// Whole processes on the X server of DISPLAY: the program against a bare freeglut window of the
// same size, mode and picture, started in turn; then the program's CPU use running and paused.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/acceptance/program_process.h"
#include "tests/x_window.h"

namespace {

using Clock = std::chrono::steady_clock;

bool anyLit(const Picture& p) {
    return std::any_of(p.rgb.begin(), p.rgb.end(), [](unsigned char c) { return c != 0; });
}

struct Start {
    double firstFrameMs;
    long peakKilobytes;
};

// From the spawn to the first lit pixel of the window, then the peak memory a second later.
Start measureStart(const std::string& path, const std::string& log) {
    const auto t0 = Clock::now();
    ProgramProcess process = startProgram({path}, log);
    unsigned long window = 0;
    while (window == 0 || !anyLit(xclient::grab(window))) {
        window = xclient::findProgramWindow();
        if (window != 0 && !xclient::geometry(window).viewable)
            window = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long peak = peakResidentKilobytes(process);
    killProgram(process);
    while (xclient::findProgramWindow() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
    unsigned long window = 0;
    while ((window = xclient::waitForProgramWindow(20000)) == 0) {
    }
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
