#pragma once

// The program started in its own process and reached through the X server only.
//
// Every wait is for something the program shows. "Nothing changed" is shown with a fence: while
// the program is paused, an Up arrow is sent after the input under test, and the picture must
// become exactly the one that the Up arrow alone gave; X delivers the input in order, so by then
// the input under test has been handled too. A Down arrow then brings the paused picture back.

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program_process.h"
#include "tests/support/wait.h"
#include "tests/support/x_window.h"

// A wait for the program that timed out ends its test at once, with this as its failure.
struct WaitTimedOut : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void endTest(const std::string& failure);

class ProgramUnderTest : public ::testing::Test {
  protected:
    // Starts the program, waits for its window and its first drawn frame, and gives it the
    // keyboard focus.
    void SetUp() override;
    void TearDown() override;

    // With NAME=value entries set in the program's environment alone, and its standard output
    // to the given path instead of a log file.
    void start(const std::vector<std::string>& command,
               const std::vector<std::string>& environment = {},
               const std::string& stdoutPath = "");

    // Grabs the window until the picture satisfies the condition, within the bound; on failure it
    // keeps the last picture and ends the test, saying what did not show.
    Picture waitForPicture(const std::function<bool(const Picture&)>& condition,
                           const std::string& what);
    // Space, then the paused picture: the Up arrow sent after it shows once the ring is drawn
    // tilted, and with the Down arrow after it the picture is the paused one. Both become the
    // fence's pictures.
    Picture pause();
    // From a still picture of the paused program: the pictures of an Up arrow and of the Down
    // arrow after it, for later fences.
    void takeFence(const Picture& still);
    // The fence after the input under test: the Up arrow must give the picture it gave before,
    // and the Down arrow the still one. A picture that never comes fails and ends the test,
    // naming the input.
    void requireNothingChanged(const std::string& input);

    // Press, move in steps, release, with the button numbered as X numbers them (1 left,
    // 2 middle, 3 right), in window pixels.
    void drag(int button, int fromX, int fromY, int toX, int toY, int steps);
    // Escape, and the exit status that followed.
    int quitWithEscape();
    // Saves a picture under the build folder for a failure message.
    std::string savedForReport(const Picture& picture, const std::string& what);

    ProgramProcess process;
    unsigned long window = 0;
    std::chrono::seconds bound = kProgramBound; // of every wait for this program
    Picture fenceStill, fenceUp;
};

// The runs of the acceptance tests: the program as built, the Windows build under wine
// (RING_SCENE_TEST_WINE_PREFIX names the prefix), and an installed or released copy of either
// (RING_SCENE_TEST_PROGRAM, or RING_SCENE_TEST_WINDOWS_PROGRAM under wine, names it).
enum ProgramRun : unsigned { kBuiltRun = 1u, kInstalledRun = 2u, kWineRun = 4u };
ProgramRun currentRun();
std::string runNames(unsigned runs);

// The fixture of tests that apply to the given runs, which is how each test says where it runs:
// in any other run the test is skipped, before the program starts. With startsTheProgram false
// the test starts the program itself, with arguments or an environment of its own.
template <unsigned runs, bool startsTheProgram = true> class ProgramTest : public ProgramUnderTest {
  protected:
    void SetUp() override {
        if ((currentRun() & runs) == 0u)
            GTEST_SKIP() << "a test of " << runNames(runs) << ", not of " << runNames(currentRun());
        if (startsTheProgram)
            ProgramUnderTest::SetUp();
    }
};

// The command that starts the program with the given arguments: the built program, the one
// RING_SCENE_TEST_PROGRAM names, or, with RING_SCENE_TEST_WINE_PREFIX set, the Windows build
// under wine in that prefix.
std::vector<std::string> programCommand(const std::vector<std::string>& arguments = {});
// What the program's environment needs besides the test's: wine's prefix, under wine.
std::vector<std::string> programEnvironment();
// Whether the program runs through wine, which places its own frame around the program's.
bool throughWine();

// Whether two pictures show the ring at different tilts: more pixels differ than the beads
// alone, wherever they are on the ring, can change.
bool ringMoved(const Picture& a, const Picture& b);
