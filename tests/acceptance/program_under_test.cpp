/*
 * Drives the program from outside: keys and pointer moves go in through the X server, and results
 * come back as window grabs compared pixel by pixel. Environment variables select the copy to run
 * and whether wine runs it, and are read again on each call. start() has to succeed first, because
 * it fills process and window, which the other fixture methods use. pause() or takeFence() then
 * stores the two fence pictures that requireNothingChanged() compares against.
 */
#include "tests/acceptance/program_under_test.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The beads cover a few dozen pixels at the starting zoom; a degree of tilt moves thousands.
constexpr int kMostPixelsTheBeadsChange = 400;

const char* winePrefix() {
    const char* prefix = std::getenv("RING_SCENE_TEST_WINE_PREFIX");
    return prefix != nullptr && *prefix != '\0' ? prefix : nullptr;
}

// Another copy of the program than the build's: an installed or unpacked one, for Linux
// (RING_SCENE_TEST_PROGRAM) or for Windows (RING_SCENE_TEST_WINDOWS_PROGRAM, under wine).
const char* otherCopy(const char* variable) {
    const char* path = std::getenv(variable);
    return path != nullptr && *path != '\0' ? path : nullptr;
}

} // namespace

void endTest(const std::string& failure) {
    // GoogleTest reports the exception with its text as the test's failure, runs TearDown, and
    // goes on with the next test: no later wait of this one spends its bound again.
    throw WaitTimedOut(failure);
}

bool throughWine() {
    return winePrefix() != nullptr;
}

ProgramRun currentRun() {
    // Wine is tested first, so RING_SCENE_TEST_PROGRAM has no effect on the result once a prefix
    // is set. An installed Windows copy counts as kInstalledRun, and tests meant for kWineRun
    // alone skip it.
    if (throughWine())
        return otherCopy("RING_SCENE_TEST_WINDOWS_PROGRAM") != nullptr ? kInstalledRun : kWineRun;
    return otherCopy("RING_SCENE_TEST_PROGRAM") != nullptr ? kInstalledRun : kBuiltRun;
}

std::string runNames(unsigned runs) {
    std::string names;
    const struct {
        ProgramRun run;
        const char* name;
    } all[] = {{kBuiltRun, "the build"},
               {kInstalledRun, "an installed copy"},
               {kWineRun, "the Windows build under wine"}};
    for (const auto& r : all) {
        // The runs are bits of a mask: 5 is 1 + 4 and gives "the build or the Windows build under
        // wine".
        if ((runs & r.run) != 0u)
            names += (names.empty() ? "" : " or ") + std::string(r.name);
    }
    return names;
}

std::vector<std::string> programCommand(const std::vector<std::string>& arguments) {
    const char* other = otherCopy("RING_SCENE_TEST_PROGRAM");
    std::vector<std::string> command = {other != nullptr ? other : PROGRAM_PATH};
#if defined(WINE_PATH)
    if (throughWine()) {
        const char* windows = otherCopy("RING_SCENE_TEST_WINDOWS_PROGRAM");
        // Replaces the whole command: wine becomes the executable and the Windows program its
        // first argument, so the test's own arguments must be appended after this.
        command = {WINE_PATH, windows != nullptr ? windows : WINDOWS_PROGRAM_PATH};
    }
#endif
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

std::vector<std::string> programEnvironment() {
    if (!throughWine())
        return {};
    // winePrefix() cannot be null past the check above, which matters because adding a null
    // pointer to a std::string is undefined.
    return {std::string("WINEPREFIX=") + winePrefix(), "WINEDEBUG=-all"};
}

bool ringMoved(const Picture& a, const Picture& b) {
    // The limit itself still counts as the same tilt: 400 differing pixels give false, 401 give
    // true.
    return differingPixels(a, b) > kMostPixelsTheBeadsChange;
}

void ProgramUnderTest::SetUp() {
    start(programCommand());
}

// A failed ASSERT returns from start() only. In SetUp that keeps the test body from running, but a
// test that calls start() itself goes on unless it checks HasFatalFailure().
void ProgramUnderTest::start(const std::vector<std::string>& command,
                             const std::vector<std::string>& environment,
                             const std::string& stdoutPath) {
    ASSERT_TRUE(xclient::connect()) << "no X server with XTEST at DISPLAY";
    // The search for the window is not told which process to look for, so one left open earlier
    // could be taken for the new program's.
    ASSERT_EQ(xclient::findProgramWindow(), 0UL) << "a program window is already open";
    std::vector<std::string> all = programEnvironment();
    all.insert(all.end(), environment.begin(), environment.end());
    process = startProgram(command, currentTestName(), all, stdoutPath);
    ASSERT_GT(process.pid, 0) << "could not start " << command[0];
    window = xclient::waitForProgramWindow(bound, [&] { return isRunning(process); });
    ASSERT_NE(window, 0UL) << "no window appeared"
                           << (isRunning(process) ? "" : ", the program ended")
                           << "; stderr: " << readFile(process.stderrPath);
    ASSERT_TRUE(waitUntil([&] { return anyLit(xclient::grab(window)); }, bound))
        << "the window stayed black";
    // tapKey() names no window, so later keys reach the program through this focus.
    xclient::focus(window);
}

void ProgramUnderTest::TearDown() {
    // TearDown also runs after a skipped or failed SetUp and after quitWithEscape(), when there
    // may be no process left to kill.
    if (isRunning(process))
        killProgram(process);
    xclient::disconnect();
}

Picture ProgramUnderTest::waitForPicture(const std::function<bool(const Picture&)>& condition,
                                         const std::string& what) {
    // Kept outside the lambda so that the caller gets the very picture the condition accepted, not
    // a later grab, and a timeout can save the last one seen.
    Picture last;
    if (!waitUntil(
            [&] {
                last = xclient::grab(window);
                return condition(last);
            },
            bound))
        endTest(what + " did not show within " + std::to_string(bound.count()) +
                " s; last picture " + savedForReport(last, "last"));
    return last;
}

Picture ProgramUnderTest::pause() {
    const Picture running = xclient::grab(window);
    xclient::tapKey("space");
    xclient::tapKey("Up");
    // Handled after the space: once it shows, the animation has stopped and no frame follows.
    const Picture up = waitForPicture([&](const Picture& p) { return ringMoved(running, p); },
                                      "the Up arrow after the space");
    xclient::tapKey("Down");
    // Compared with the tilted picture, not the running one: the beads stand still by now, so the
    // change comes from the Down arrow.
    const Picture still = waitForPicture([&](const Picture& p) { return ringMoved(up, p); },
                                         "the Down arrow after the space");
    fenceStill = still;
    fenceUp = up;
    return still;
}

void ProgramUnderTest::takeFence(const Picture& still) {
    xclient::tapKey("Up");
    fenceUp = waitForPicture([&](const Picture& p) { return ringMoved(still, p); },
                             "the Up arrow of a new fence");
    xclient::tapKey("Down");
    // Pausing accepts a large change, but here the wanted picture is known, so it must match to
    // the pixel. That requires the program to be paused already when still is taken.
    fenceStill = waitForPicture([&](const Picture& p) { return differingPixels(still, p) == 0; },
                                "the still picture after the new fence");
}

void ProgramUnderTest::requireNothingChanged(const std::string& input) {
    // Each arrow of the fence must give exactly its reference picture.
    const struct {
        const char* key;
        const Picture& expected;
        const char* gives;
    } steps[] = {{"Up", fenceUp, "the fence's Up arrow did not give its picture"},
                 {"Down", fenceStill, "the fence's Down arrow did not bring back"}};
    // Up has to come first: the window may still show fenceStill before the input is handled, so
    // comparing with it at once would prove nothing. After both steps the still picture is back,
    // and the same fence can serve again.
    for (const auto& step : steps) {
        xclient::tapKey(step.key);
        Picture seen;
        if (!waitUntil(
                [&] {
                    seen = xclient::grab(window);
                    return differingPixels(step.expected, seen) == 0;
                },
                bound))
            endTest("after " + input + ", " + step.gives + " " +
                    savedForReport(step.expected, std::string("fence_") + step.key) + "; saw " +
                    savedForReport(seen, input + "_" + step.key));
    }
}

void ProgramUnderTest::drag(int button, int fromX, int fromY, int toX, int toY, int steps) {
    xclient::movePointer(window, fromX, fromY);
    xclient::pressButton(button);
    // Multiplying before dividing keeps the integer steps even and ends exactly on the target:
    // from 10 to 20 in 4 steps the pointer visits 12, 15, 17 and 20. With 0 steps the button is
    // pressed and released without motion.
    for (int i = 1; i <= steps; ++i)
        xclient::movePointer(window, fromX + (toX - fromX) * i / steps,
                             fromY + (toY - fromY) * i / steps);
    xclient::releaseButton(button);
}

int ProgramUnderTest::quitWithEscape() {
    xclient::tapKey("Escape");
    return waitForExit(process, static_cast<int>(bound.count() * 1000));
}

std::string ProgramUnderTest::savedForReport(const Picture& picture, const std::string& what) {
    return savePicture(picture, outputPath(currentTestName() + "_" + what, "ppm"));
}
