// The built program in its own process, used only as a user can: X input events through XTEST,
// and what the X server shows of its window.

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/acceptance/program_under_test.h"
#include "tests/view_math.h"

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 250;
const char kLatin1Title[] = "Programmation \xE9v\xE9nementielle avec GLUt";

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

using Acceptance = ProgramUnderTest;

TEST_F(Acceptance, OpensItsWindowWithTitleAndDrawsQuietly) {
    const WindowGeometry g = xclient::geometry(window);
    EXPECT_EQ(g.x, 50);
    EXPECT_EQ(g.y, 50);
    EXPECT_EQ(g.width, kWidth);
    EXPECT_EQ(g.height, kHeight);

    const WindowTitle title = readProgramTitle();
    EXPECT_EQ(title.encoding, "STRING");
    EXPECT_EQ(title.bytes, kLatin1Title);

    // It animates at once: pictures taken apart differ.
    const Picture first = xclient::grab(window);
    sleepMs(300);
    const Picture later = xclient::grab(window);
    EXPECT_GT(differingPixels(first, later), 0)
        << "the scene does not move: " << keep(first, "first") << ", " << keep(later, "later");

    EXPECT_EQ(quitWithEscape(), 0);
    EXPECT_EQ(readFile(process.stdoutPath), "") << "frames reported OpenGL errors";
    EXPECT_EQ(readFile(process.stderrPath), "");
}

TEST_F(Acceptance, IgnoresArgumentsItDoesNotKnow) {
    TearDown();
    start({PROGRAM_PATH, "--fast", "-x", "42"}, 20000);
    EXPECT_EQ(xclient::geometry(window).width, kWidth);
    EXPECT_EQ(quitWithEscape(), 0);
}

TEST_F(Acceptance, SpacePausesWithoutCpuAndResumes) {
    const double runStart = cpuSeconds(process);
    sleepMs(1000);
    const double running = cpuSeconds(process) - runStart;

    const Picture paused = pause();
    const double pauseStart = cpuSeconds(process);
    sleepMs(1500);
    const double whilePaused = cpuSeconds(process) - pauseStart;
    const Picture later = xclient::grab(window);
    EXPECT_EQ(differingPixels(paused, later), 0)
        << "paused pictures differ: " << keep(paused, "paused") << " and " << keep(later, "later");
    EXPECT_LT(whilePaused, 0.05) << "CPU seconds used over 1.5 s paused, against " << running
                                 << " over 1 s running";
    EXPECT_GT(running, 10 * whilePaused + 0.1);

    xclient::tapKey("space");
    sleepMs(300);
    const Picture resumed = xclient::grab(window);
    EXPECT_GT(differingPixels(paused, resumed), 0)
        << "space did not resume: " << keep(resumed, "resumed");
    EXPECT_EQ(quitWithEscape(), 0);
}

TEST_F(Acceptance, ArrowsTiltWhilePausedAndOtherKeysChangeNothing) {
    const Picture paused = pause();

    xclient::tapKey("Up");
    const Picture tilted = settledPicture();
    EXPECT_GT(differingPixels(paused, tilted), 100) << "up arrow did not redraw tilted";
    xclient::tapKey("Down");
    const Picture back = settledPicture();
    EXPECT_EQ(differingPixels(paused, back), 0)
        << "up then down should restore " << keep(paused, "paused") << ", saw "
        << keep(back, "back");

    for (const char* key : {"Return", "plus", "minus", "KP_Add", "a", "5", "equal", "Left", "F1",
                            "BackSpace", "Tab"}) {
        xclient::tapKey(key);
        const Picture after = settledPicture();
        EXPECT_EQ(differingPixels(paused, after), 0)
            << "key " << key << " changed the paused picture: " << keep(after, key);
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
    const Mat4 modelView = programCamera() * modelTransform(panX, panY, -50.0, zoom);
    const WindowPoint p =
        projectToWindow(programProjection(kWidth, kHeight), modelView, model, kWidth, kHeight);
    return {static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y), p.visible};
}

// Colours of the model under pan and zoom stay those of the same model point: the lights are
// directional and placed under the camera, so only rotation changes shading. Compares each
// cube's centre before and after; the bead group may sit in one of them. Cubes 0 and 5 are left
// out: the tube runs towards the camera there, so the parallax of a pan or zoom decides whether
// the tube in front of them or the cube itself shows at their centre.
void expectModelMoved(const Picture& before, const Picture& after, double panX, double panY,
                      double zoom, const std::string& saved) {
    int compared = 0, mismatched = 0, moved = 0;
    std::string report;
    for (int k : {1, 2, 3, 4, 6, 7, 8, 9}) {
        const double a = 36.0 * k * 3.14159265358979323846 / 180.0;
        const Vec3 cube{10 * std::cos(a), 10 * std::sin(a), 0};
        const Spot from = spotOf(cube, 0, 0, 1);
        const Spot to = spotOf(cube, panX, panY, zoom);
        if (!from.visible || !to.visible)
            continue;
        ++compared;
        if (std::abs(from.x - to.x) + std::abs(from.y - to.y) > 4)
            ++moved;
        const unsigned char* b = before.at(from.x, from.y);
        const unsigned char* c = after.at(to.x, to.y);
        bool same = true;
        for (int ch = 0; ch < 3; ++ch)
            same = same && std::abs(int(b[ch]) - int(c[ch])) <= 24;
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
    EXPECT_GE(compared, 5) << "too few cubes in the window";
    EXPECT_GE(moved, compared - 1) << "the cubes did not move";
    EXPECT_LE(mismatched, 1) << report << "\n  pictures: " << saved;
}

TEST_F(Acceptance, LeftDragPansByTwentyPixelsPerUnit) {
    const Picture before = pause();
    drag(1, 100, 100, 140, 80, 8); // 40 right, 20 up
    const Picture after = settledPicture();
    expectModelMoved(before, after, 40 / 20.0, 20 / 20.0, 1.0,
                     keep(before, "before") + ", " + keep(after, "after"));
    EXPECT_EQ(quitWithEscape(), 0);
}

TEST_F(Acceptance, RightDragZoomsAndComesBack) {
    const Picture before = pause();
    drag(3, 200, 100, 200, 120, 5); // 20 down
    const Picture larger = settledPicture();
    float zoom = 1.0f;
    for (int i = 0; i < 20; ++i)
        zoom *= 1.01f;
    expectModelMoved(before, larger, 0, 0, zoom,
                     keep(before, "before") + ", " + keep(larger, "larger"));

    drag(3, 200, 120, 200, 100, 4); // and back up
    const Picture back = settledPicture();
    // Within single-precision rounding of 1: no pixel may move by more than a shade.
    EXPECT_LE(differingPixels(before, back, 8), 10)
        << keep(before, "before") << " against " << keep(back, "back");

    drag(3, 100, 100, 300, 100, 10); // sideways
    EXPECT_EQ(differingPixels(back, settledPicture()), 0) << "a sideways right drag zoomed";
    drag(2, 100, 100, 300, 200, 10); // middle
    EXPECT_EQ(differingPixels(back, settledPicture()), 0) << "a middle drag changed the view";
    EXPECT_EQ(quitWithEscape(), 0);
}

// Several thousand random inputs of every kind, from a fixed seed so that a failure repeats.
void inputStorm(unsigned long window, unsigned seed, int events) {
    std::mt19937 random(seed);
    const std::vector<std::string> keys = {
        "space", "Return", "plus",  "minus", "Up",   "Down",    "Left", "Right",     "a",
        "z",     "1",      "equal", "F5",    "Home", "Page_Up", "Tab",  "BackSpace", "Delete"};
    const std::vector<std::string> modifiers = {"Shift_L", "Control_L", "Alt_L"};
    const int sizes[][2] = {{1, 1}, {2000, 1500}, {450, 250}, {17, 600}, {800, 3}, {640, 480}};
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
            xclient::movePointer(window, x, y);
        } else {
            const auto& size = sizes[random() % (sizeof sizes / sizeof sizes[0])];
            xclient::resize(window, size[0], size[1]);
        }
    }
    for (int button = 1; button <= 5; ++button)
        if (held[button])
            xclient::releaseButton(button);
    xclient::resize(window, kWidth, kHeight);
}

TEST_F(Acceptance, SurvivesAStormOfInputAndResizes) {
    inputStorm(window, 20261216, 4000);
    sleepMs(300);
    ASSERT_TRUE(isRunning(process)) << "stderr: " << readFile(process.stderrPath);
    EXPECT_EQ(xclient::geometry(window).width, kWidth);
    EXPECT_EQ(quitWithEscape(), 0) << "stderr: " << readFile(process.stderrPath);
    EXPECT_EQ(readFile(process.stdoutPath), "");
    EXPECT_EQ(readFile(process.stderrPath), "");
}

// The program without sanitizers, whose memory is its own. glibc is told to keep its threshold
// for mapping large blocks fixed: otherwise freeing one frame buffer raises the threshold, and
// buffers of later sizes stay in the heap once freed, which reads as growth that is not there.
class PlainProgram : public ProgramUnderTest {
  protected:
    void SetUp() override {
        setenv("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=131072", 1);
        start({PLAIN_PROGRAM_PATH}, 20000);
        unsetenv("GLIBC_TUNABLES");
    }
};

// Resident memory once the window is back at its own size and a frame has been drawn there:
// the GL buffers follow the window's size only when the next frame is drawn, paused or not.
long settledResidentKilobytes(const ProgramProcess& process, unsigned long window) {
    xclient::resize(window, kWidth, kHeight);
    xclient::tapKey("Up");
    xclient::tapKey("Down");
    sleepMs(300);
    return residentKilobytes(process);
}

TEST_F(PlainProgram, ResidentMemoryDoesNotGrowUnderInput) {
    // A first storm touches every code path and buffer size; a second, different one must then
    // find everything it needs already there.
    inputStorm(window, 1, 3000);
    const long settled = settledResidentKilobytes(process, window);
    inputStorm(window, 2, 3000);
    const long after = settledResidentKilobytes(process, window);
    std::cout << "resident memory after the first storm " << settled << " kB, after the second "
              << after << " kB\n";
    EXPECT_LE(after - settled, 512)
        << "resident memory went from " << settled << " kB to " << after << " kB";
    EXPECT_EQ(quitWithEscape(), 0);
}

TEST_F(Acceptance, ClosingTheWindowEndsTheProcessQuietly) {
    xclient::sendDeleteRequest(window);
    EXPECT_EQ(waitForExit(process, 20000), 0);
    EXPECT_EQ(readFile(process.stdoutPath), "");
    EXPECT_EQ(readFile(process.stderrPath), "");
}

} // namespace
