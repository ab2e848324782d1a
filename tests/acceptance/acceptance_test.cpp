// The built program in its own process, used only as a user can: X input events through XTEST,
// and what the X server shows of its window.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/event_wiring.h"
#include "app/window_title.h"
#include "core/glut.h"
#include "tests/acceptance/program_under_test.h"
#include "tests/support/command_line.h"
#include "tests/support/float_steps.h"
#include "tests/support/own_display.h"
#include "tests/support/scene_model.h"
#include "tests/support/view_math.h"
#include "tests/support/wait.h"

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 250;

// The bead group, which the first picture's probes and the cubes' centres leave out, spans less
// than the three units between two of them: it covers one at most.
constexpr int kSpotsTheBeadsMayCover = 1;
// A pan or zoom moves a cube by tens of pixels; a shift of up to this many is rounding.
constexpr int kMostShiftOfRounding = 4;
// The probe may fall a pixel from the same spot on a cube's face, whose shading changes by up
// to about 0.09 (24 of 255) from one pixel to the next near an edge.
constexpr int kMostShadingStepNearAnEdge = 24;
// Of the eight cubes compared, at least this many stay in the window at the tests' pans and
// zooms, so that the comparison says something.
constexpr int kFewestCubesCompared = 5;
// The cube nearest the point that a zoom scales about may move less than rounding.
constexpr int kCubesAZoomMayLeaveInPlace = 1;

// Where each test runs, by its fixture. The storm, the planted faults and the heap counter are
// the Linux build's; the code pages are Windows'.
using Acceptance = ProgramTest<kBuiltRun | kWineRun>;
using AcceptanceOfEveryCopy = ProgramTest<kBuiltRun | kInstalledRun | kWineRun>;
using AcceptanceOfTheLinuxBuild = ProgramTest<kBuiltRun>;
// For tests that start the program themselves, with arguments or an environment of their own.
using AcceptanceOwnStart = ProgramTest<kBuiltRun | kWineRun, false>;
using AcceptanceOwnStartOfTheLinuxBuild = ProgramTest<kBuiltRun, false>;
using AcceptanceOwnStartUnderWine = ProgramTest<kWineRun, false>;

// The freeglut the program runs on, asked in this process: it is the one the build links.
int glutVersionOfTheBuild() {
    static const int version = [] {
        const CommandLine line = testCommandLine();
        glutInit(line.argc, line.argv);
        return runningGlutVersion();
    }();
    return version;
}

// What a window manager shows as the title must be the title. Through wine, the title is what
// wine makes of the program's: _NET_WM_NAME in UTF-8.
::testing::AssertionResult titleIsRight(const WindowTitle& title) {
    if (!throughWine())
        return titleAsFreeglutWritesIt(title, glutVersionOfTheBuild(), windowManagerRunning());
    if (title.netWmName.type == "UTF8_STRING" && title.netWmName.bytes == kTitleUtf8)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "_NET_WM_NAME " << title.netWmName.type << " \"" << title.netWmName.bytes << "\"";
}

TEST_F(AcceptanceOfEveryCopy, OpensItsWindowWithTitleAndDrawsQuietly) {
    const WindowGeometry g = xclient::geometry(window);
    if (!throughWine()) { // wine places its own frame there
        EXPECT_EQ(g.frameX, 50);
        EXPECT_EQ(g.frameY, 50);
    }
    EXPECT_EQ(g.width, kWidth);
    EXPECT_EQ(g.height, kHeight);
    EXPECT_TRUE(titleIsRight(readProgramTitle()));

    // It animates at once.
    const Picture first = xclient::grab(window);
    waitForPicture([&](const Picture& p) { return differingPixels(first, p) > 0; },
                   "a moving scene");

    EXPECT_EQ(quitWithEscape(), 0);
    EXPECT_EQ(readFile(process.stdoutPath), "") << "frames reported OpenGL errors";
    if (!throughWine()) { // where wine and freeglut on wine write notes of their own
        EXPECT_EQ(readFile(process.stderrPath), "");
    }
}

// The locale decides the code page of a Windows program, which the title goes through: under
// wine it follows LANG even with no glibc locale installed (code pages 1251, 932 and 1253 for
// these), so there a title converted for the wrong code page shows. Run under wine only: on X11
// the program never calls setlocale, so no locale can reach its title and the test could not
// fail.
TEST_F(AcceptanceOwnStartUnderWine, TitleIsRightInEveryLocale) {
    for (const char* locale : {"C.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8", "el_GR.UTF-8"}) {
        TearDown(); // the previous locale's program
        start(programCommand(), {std::string("LANG=") + locale, std::string("LC_ALL=") + locale});
        ASSERT_FALSE(HasFatalFailure()) << locale;
        EXPECT_TRUE(titleIsRight(readProgramTitle())) << "under " << locale;
        EXPECT_EQ(quitWithEscape(), 0) << locale;
    }
}

// The first picture, paused at angles the test cannot know: the ring between the cubes, the
// cubes and the black middle where the lighting rule puts them. The bead group is left out of
// the expected colours, and may cover one of the probes, three units apart along the ring.
TEST_F(AcceptanceOfEveryCopy, FirstPictureShowsTheRingCubesAndMiddle) {
    const Picture picture = pause();
    View v = sceneView(kWidth, kHeight, 0, 0, -50, 1, 0, 0);
    v.beadsKnown = false;
    int probes = 0, failed = 0;
    std::string report;
    for (const ScenePoint& p : ringCubesAndMiddle()) {
        const ColourRange expected = expectedColour(v, p);
        if (!expected.at.visible)
            continue;
        const int x = static_cast<int>(std::floor(expected.at.x));
        const auto result = compareColour(
            p.what, expected.at, colourOfBytes(picture.at(x, rowFromTop(expected.at, kHeight))),
            expected.low, expected.high, p.black ? 0.0 : kProbeTolerance);
        ++probes;
        if (!result) {
            ++failed;
            report += std::string("\n  ") + result.message();
        }
    }
    EXPECT_GE(probes, 17) << "too little of the ring is in the window";
    EXPECT_LE(failed, kSpotsTheBeadsMayCover)
        << report << "\n  picture: " << savedForReport(picture, "first");
    EXPECT_EQ(quitWithEscape(), 0);
}

TEST_F(AcceptanceOwnStart, IgnoresArgumentsItDoesNotKnow) {
    start(programCommand({"--fast", "-x", "42"}));
    EXPECT_EQ(xclient::geometry(window).width, kWidth);
    EXPECT_EQ(quitWithEscape(), 0);
}

// CPU is compared with the program's own use over a span of the same length, so that a loaded
// machine slows both sides alike.
TEST_F(Acceptance, SpacePausesWithoutCpuAndResumes) {
    const auto span = std::chrono::seconds(1);
    const double runStart = cpuSeconds(process);
    std::this_thread::sleep_for(span);
    const double running = cpuSeconds(process) - runStart;

    const Picture paused = pause();
    const double pauseStart = cpuSeconds(process);
    std::this_thread::sleep_for(span);
    const double whilePaused = cpuSeconds(process) - pauseStart;
    requireNothingChanged("a span paused");
    EXPECT_LT(whilePaused * 10, running)
        << "CPU seconds paused " << whilePaused << " against " << running << " running";

    xclient::tapKey("space");
    waitForPicture([&](const Picture& p) { return differingPixels(paused, p) > 0; },
                   "the animation resuming after a second space");
    EXPECT_EQ(quitWithEscape(), 0);
}

TEST_F(Acceptance, ArrowsTiltWhilePausedAndOtherKeysChangeNothing) {
    const Picture paused = pause();
    // pause() saw the up arrow tilt the ring and the down arrow bring back the paused picture.
    EXPECT_TRUE(ringMoved(paused, fenceUp));

    for (const char* key : {"Return", "plus", "minus", "KP_Add", "a", "5", "equal", "Left", "F1",
                            "BackSpace", "Tab"}) {
        xclient::tapKey(key);
        requireNothingChanged(std::string("key ") + key);
    }
    EXPECT_EQ(quitWithEscape(), 0);
    EXPECT_EQ(readFile(process.stdoutPath), "");
}

// Where a model point lands in the window, for the default tilt and the given pan and zoom;
// y from the top, as pictures have it.
struct Spot {
    int x, y;
    bool visible;
};

Spot spotOf(Vec3 model, double panX, double panY, double zoom) {
    const WindowPoint p = project(sceneView(kWidth, kHeight, panX, panY, -50.0, zoom, 0, 0), model);
    return {static_cast<int>(p.x), rowFromTop(p, kHeight), p.visible};
}

// Colours of the model under pan and zoom stay those of the same model point: the lights are
// directional and placed under the camera, so only rotation changes shading. Compares each
// cube's centre before and after; the bead group may sit in one of them. Cubes 0 and 5 are left
// out: the tube runs towards the camera there, so the parallax of a pan or zoom decides whether
// the tube in front of them or the cube itself shows at their centre.
std::string modelMoved(const Picture& before, const Picture& after, double panX, double panY,
                       double zoom) {
    int compared = 0, mismatched = 0, moved = 0;
    std::string report;
    for (int k : {1, 2, 3, 4, 6, 7, 8, 9}) {
        const Vec3 cube = onRing(36.0 * k);
        const Spot from = spotOf(cube, 0, 0, 1);
        const Spot to = spotOf(cube, panX, panY, zoom);
        if (!from.visible || !to.visible)
            continue;
        ++compared;
        if (std::abs(from.x - to.x) + std::abs(from.y - to.y) > kMostShiftOfRounding)
            ++moved;
        const unsigned char* b = before.at(from.x, from.y);
        const unsigned char* c = after.at(to.x, to.y);
        // The same face seen after the move: its lighting is the same, since the lights stay
        // with the camera.
        bool same = true;
        for (int ch = 0; ch < 3; ++ch)
            same = same && std::abs(int(b[ch]) - int(c[ch])) <= kMostShadingStepNearAnEdge;
        if (!same) {
            ++mismatched;
            report += "\n  cube " + std::to_string(k) + ": expected at (" + std::to_string(to.x) +
                      ", " + std::to_string(to.y) + ") the colour " + std::to_string(b[0]) + "," +
                      std::to_string(b[1]) + "," + std::to_string(b[2]) + " seen before at (" +
                      std::to_string(from.x) + ", " + std::to_string(from.y) + "), saw " +
                      std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                      std::to_string(c[2]);
        }
    }
    if (compared < kFewestCubesCompared)
        return "too few cubes in the window";
    if (moved < compared - kCubesAZoomMayLeaveInPlace)
        return "the cubes did not move";
    return mismatched <= kSpotsTheBeadsMayCover ? "" : report;
}

TEST_F(Acceptance, LeftDragPansByTwentyPixelsPerUnit) {
    const Picture before = pause();
    drag(1, 100, 100, 140, 80, 8); // 40 right, 20 up
    std::string report;
    const Picture after = waitForPicture(
        [&](const Picture& p) { return (report = modelMoved(before, p, 2.0, 1.0, 1.0)).empty(); },
        "the model panned by (2, 1)");
    EXPECT_EQ(report, "") << savedForReport(before, "before") << ", "
                          << savedForReport(after, "after");
    EXPECT_EQ(quitWithEscape(), 0);
}

TEST_F(Acceptance, RightDragZoomsAndComesBack) {
    const Picture before = pause();
    drag(3, 200, 100, 200, 120, 5); // 20 down
    const float zoom = steppedProduct(1.0f, 1.01f, 20);
    std::string report;
    const Picture larger = waitForPicture(
        [&](const Picture& p) { return (report = modelMoved(before, p, 0, 0, zoom)).empty(); },
        "the model zoomed by 1.01 to the 20th");
    EXPECT_EQ(report, "") << savedForReport(before, "before") << ", "
                          << savedForReport(larger, "larger");

    drag(3, 200, 120, 200, 100, 4); // and back up
    // Within single-precision rounding of 1, where a few silhouette pixels may flip: at most 10
    // pixels may differ by more than 8 levels (of 255) from the picture before the drags.
    const Picture back =
        waitForPicture([&](const Picture& p) { return differingPixels(before, p, 8) <= 10; },
                       "the model zoomed back to where it was");

    takeFence(back);
    drag(3, 100, 100, 300, 100, 10);
    requireNothingChanged("a sideways right drag");
    drag(2, 100, 100, 300, 200, 10);
    requireNothingChanged("a middle drag");
    EXPECT_EQ(quitWithEscape(), 0);
}

// Several thousand random inputs of every kind, from a fixed seed so that a failure repeats.
void inputStorm(unsigned long window, unsigned seed, int events) {
    std::mt19937 random(seed);
    const std::vector<std::string> keys = {
        "space", "Return", "plus",  "minus", "Up",   "Down",    "Left", "Right",     "a",
        "z",     "1",      "equal", "F5",    "Home", "Page_Up", "Tab",  "BackSpace", "Delete"};
    // A window manager takes Control and Alt combinations for itself (moving the window,
    // switching desktops), and clicks outside the window open its menus, which take the
    // keyboard; none of these would reach the program there.
    const bool managed = windowManagerRunning();
    const std::vector<std::string> modifiers =
        managed ? std::vector<std::string>{"Shift_L"}
                : std::vector<std::string>{"Shift_L", "Control_L", "Alt_L"};
    const int sizes[][2] = {{1, 1}, {2000, 1500}, {450, 250}, {17, 600}, {800, 3}, {640, 480}};
    int width = kWidth, height = kHeight;
    bool held[6] = {};
    for (int i = 0; i < events; ++i) {
        const int kind = static_cast<int>(random() % 100);
        if (kind < 30) {
            std::vector<std::string> mods;
            for (const std::string& m : modifiers)
                if (random() % 4 == 0)
                    mods.push_back(m);
            xclient::tapKey(keys[random() % keys.size()], mods);
        } else if (kind < 50) {
            const int button = 1 + static_cast<int>(random() % 5);
            held[button] ? xclient::releaseButton(button) : xclient::pressButton(button);
            held[button] = !held[button];
        } else if (kind < 98) {
            // Inside the window and far outside it.
            const int x = static_cast<int>(random() % 3000) - 800;
            const int y = static_cast<int>(random() % 2400) - 600;
            if (managed)
                xclient::movePointer(window, (x + 800) % width, (y + 600) % height);
            else
                xclient::movePointer(window, x, y);
        } else {
            const auto& size = sizes[random() % (sizeof sizes / sizeof sizes[0])];
            xclient::resize(window, size[0], size[1]);
            width = size[0];
            height = size[1];
        }
    }
    for (int button = 1; button <= 5; ++button)
        if (held[button])
            xclient::releaseButton(button);
    xclient::resize(window, kWidth, kHeight);
}

TEST_F(AcceptanceOfTheLinuxBuild, SurvivesAStormOfInputAndResizes) {
    inputStorm(window, 20261216, 4000);
    xclient::focus(window); // a window manager may have moved the focus on a click
    // Escape comes after every input of the storm: a status of 0 says the program took them all.
    EXPECT_EQ(quitWithEscape(), 0) << "stderr: " << readFile(process.stderrPath);
    EXPECT_EQ(readFile(process.stdoutPath), "");
    EXPECT_EQ(readFile(process.stderrPath), "");
}

// The program without sanitizers, with the heap counter preloaded: the bytes it has in use on
// the heap are counted exactly, where resident memory would hide a leak in freed pages.
class HeapInUse : public ProgramTest<kBuiltRun, false> {
  protected:
    // Rounds of every kind of input that leave the view as they found it, each ended by the
    // fence; the heap bytes in use after each round.
    std::vector<long> bytesAfterRounds(const char* program, int rounds,
                                       const std::string& planted = "") {
        const std::string counts = outputPath(currentTestName(), "heap");
        start({program}, {std::string("LD_PRELOAD=") + HEAP_COUNTER_PATH,
                          "RING_SCENE_HEAP_COUNT_FILE=" + counts, "RING_SCENE_PLANTED=" + planted});
        std::vector<long> bytes;
        if (HasFatalFailure())
            return bytes;
        pause();
        const int sizes[][2] = {{900, 500}, {300, 200}, {1200, 800}};
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            EXPECT_TRUE(xclient::resizeAndWait(window, sizes[round % 3][0], sizes[round % 3][1]));
            EXPECT_TRUE(xclient::resizeAndWait(window, kWidth, kHeight));
            drag(1, 100, 100, 140, 80, 4); // steps of half and a quarter of a unit: exact
            drag(1, 140, 80, 100, 100, 4);
            for (int i = 0; i < 3; ++i) {
                drag(3, 200, 100, 200, 101, 1); // 1 * 1.01 / 1.01 is 1 again
                drag(3, 200, 101, 200, 100, 1);
            }
            for (const char* key : {"plus", "minus", "Return", "Return", "a", "Left"})
                xclient::tapKey(key);
            requireNothingChanged("round " + std::to_string(round));
            bytes.push_back(heapFiguresIn(counts).bytesInUse);
        }
        EXPECT_EQ(quitWithEscape(), 0);
        return bytes;
    }
};

// The trend: the median growth from one round to the next, once the first rounds have met
// every window size. A single step (a cache filled late) does not move the median; a steady
// leak does.
constexpr int kRounds = 16;
constexpr int kWarmUpRounds = 4;

long medianGrowth(const std::vector<long>& bytes) {
    std::vector<long> growth;
    for (size_t i = kWarmUpRounds + 1; i < bytes.size(); ++i)
        growth.push_back(bytes[i] - bytes[i - 1]);
    if (growth.empty())
        return 0;
    std::sort(growth.begin(), growth.end());
    return growth[growth.size() / 2];
}

std::string series(const std::vector<long>& bytes) {
    std::string text;
    for (const long b : bytes)
        text += std::to_string(b) + " ";
    return text + "bytes";
}

// The planted leak loses 1 KiB per arrow key, three arrow keys a round.
constexpr long kMostGrowthPerRound = 1024;

TEST_F(HeapInUse, DoesNotGrowRoundAfterRound) {
    const std::vector<long> bytes = bytesAfterRounds(PLAIN_PROGRAM_PATH, kRounds);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kRounds));
    std::cout << "heap in use after each round: " << series(bytes) << "\n";
    EXPECT_LT(medianGrowth(bytes), kMostGrowthPerRound) << series(bytes);
}

TEST_F(HeapInUse, SeesALeakPlantedInTheProgram) {
    const std::vector<long> bytes = bytesAfterRounds(SEEDED_PROGRAM_PATH, kRounds, "leak");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kRounds));
    std::cout << "heap in use after each round: " << series(bytes) << "\n";
    EXPECT_GE(medianGrowth(bytes), kMostGrowthPerRound) << series(bytes);
}

// The error line goes out with the frame that had the error: a pipe receives it while the
// program runs, not when it ends. The planted fault is an invalid OpenGL call on each arrow key.
TEST_F(AcceptanceOwnStartOfTheLinuxBuild, ErrorLineReachesAPipeWhileTheProgramRuns) {
    const std::string fifo = outputPath("error_line", "fifo");
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened first, without waiting, so that the program's open for writing finds a reader.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    start({SEEDED_PROGRAM_PATH}, {"RING_SCENE_PLANTED=gl-error"}, fifo);
    xclient::tapKey("Up");

    std::string received;
    const bool lineArrived = waitUntil(
        [&] {
            char buffer[256];
            const ssize_t n = read(reader, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, static_cast<size_t>(n));
            return received.find('\n') != std::string::npos;
        },
        bound);
    ASSERT_TRUE(lineArrived) << "no line reached the pipe within " << bound.count()
                             << " s; read: " << received;
    EXPECT_TRUE(isRunning(process)) << "the program ended before its line was read";
    EXPECT_EQ(received, "Attention, erreur OpenGL 1280\n");
    EXPECT_EQ(quitWithEscape(), 0);
    close(reader);
}

TEST_F(Acceptance, ClosingTheWindowEndsTheProcessQuietly) {
    xclient::sendDeleteRequest(window);
    EXPECT_EQ(waitForExit(process, static_cast<int>(bound.count() * 1000)), 0);
    EXPECT_EQ(readFile(process.stdoutPath), "");
    if (!throughWine()) {
        EXPECT_EQ(readFile(process.stderrPath), "");
    }
}

} // namespace
