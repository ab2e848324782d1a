#include "tests/acceptance/program_under_test.h"

#include <chrono>
#include <thread>

namespace {

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool anyLit(const Picture& p) {
    for (unsigned char c : p.rgb)
        if (c != 0)
            return true;
    return false;
}

std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

} // namespace

void ProgramUnderTest::SetUp() {
    start({PROGRAM_PATH}, 20000);
}

void ProgramUnderTest::start(const std::vector<std::string>& command, int timeoutMs) {
    ASSERT_TRUE(xclient::connect()) << "no X server with XTEST at DISPLAY";
    ASSERT_EQ(xclient::findProgramWindow(), 0UL) << "a program window is already open";
    process = startProgram(command, testName());
    ASSERT_GT(process.pid, 0) << "could not start " << command[0];
    window = xclient::waitForProgramWindow(timeoutMs);
    ASSERT_NE(window, 0UL) << "no window appeared; stderr: " << readFile(process.stderrPath);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!anyLit(xclient::grab(window)) && std::chrono::steady_clock::now() < deadline)
        sleepMs(20);
    ASSERT_TRUE(anyLit(xclient::grab(window))) << "the window stayed black";
    xclient::focus(window);
}

void ProgramUnderTest::TearDown() {
    if (isRunning(process))
        killProgram(process);
    // The next test must not find this program's window.
    for (int i = 0; i < 100 && xclient::findProgramWindow() != 0; ++i)
        sleepMs(20);
}

Picture ProgramUnderTest::settledPicture() {
    Picture last = xclient::grab(window);
    for (int i = 0; i < 40; ++i) {
        sleepMs(100);
        Picture now = xclient::grab(window);
        if (differingPixels(last, now) == 0)
            return now;
        last = std::move(now);
    }
    ADD_FAILURE() << "the picture never stopped changing; last one saved as "
                  << keep(last, "unsettled");
    return last;
}

Picture ProgramUnderTest::pause() {
    xclient::tapKey("space");
    return settledPicture();
}

void ProgramUnderTest::drag(int button, int fromX, int fromY, int toX, int toY, int steps) {
    xclient::movePointer(window, fromX, fromY);
    xclient::pressButton(button);
    for (int i = 1; i <= steps; ++i)
        xclient::movePointer(window, fromX + (toX - fromX) * i / steps,
                             fromY + (toY - fromY) * i / steps);
    xclient::releaseButton(button);
}

int ProgramUnderTest::quitWithEscape() {
    xclient::tapKey("Escape");
    return waitForExit(process, 20000);
}

std::string ProgramUnderTest::keep(const Picture& picture, const std::string& what) {
    return savePicture(picture, outputPath(testName() + "_" + what, "ppm"));
}
