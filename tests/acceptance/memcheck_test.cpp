// The program under valgrind memcheck, driven for a few seconds of animation and input.
//
// valgrind also reports errors of the system's dynamic loader and of the GL driver, which Mesa
// unloads before exit so that valgrind cannot name its frames. Each error is therefore judged
// by whether a frame of the program's own executable is among its innermost ones, not by a
// blanket suppression. The depth is kept at eight: enough to reach the program from an
// allocation or from a GL entry point it called with a bad pointer, and short of the long
// chain from the program's window creation down through freeglut and GLX to the driver's own
// allocations.

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/acceptance/program_under_test.h"

namespace {

constexpr int kCallers = 8;

struct MemoryError {
    std::string kind;
    std::string what;
    std::vector<std::string> objects; // of the error's first stack, innermost first
};

std::string between(const std::string& text, const std::string& open, const std::string& close,
                    size_t from = 0) {
    const size_t start = text.find(open, from);
    if (start == std::string::npos)
        return "";
    const size_t end = text.find(close, start + open.size());
    return end == std::string::npos ? ""
                                    : text.substr(start + open.size(), end - start - open.size());
}

std::vector<MemoryError> parseErrors(const std::string& xml) {
    std::vector<MemoryError> errors;
    size_t at = 0;
    while ((at = xml.find("<error>", at)) != std::string::npos) {
        const size_t end = xml.find("</error>", at);
        const std::string block = xml.substr(at, end - at);
        MemoryError e;
        e.kind = between(block, "<kind>", "</kind>");
        e.what = between(block, "<what>", "</what>");
        if (e.what.empty())
            e.what = between(block, "<text>", "</text>");
        const std::string stack = between(block, "<stack>", "</stack>");
        size_t frame = 0;
        while ((frame = stack.find("<frame>", frame)) != std::string::npos) {
            const size_t frameEnd = stack.find("</frame>", frame);
            e.objects.push_back(between(stack.substr(frame, frameEnd - frame), "<obj>", "</obj>"));
            frame = frameEnd;
        }
        errors.push_back(e);
        at = end;
    }
    return errors;
}

bool isMemoryFault(const std::string& kind) {
    static const std::set<std::string> kinds = {
        "InvalidRead", "InvalidWrite",   "InvalidFree",        "MismatchedFree",  "InvalidJump",
        "Overlap",     "SyscallParam",   "FishyValue",         "UninitCondition", "UninitValue",
        "ClientCheck", "InvalidMemPool", "Leak_DefinitelyLost"};
    return kinds.count(kind) > 0;
}

std::string realPath(const std::string& path) {
    char resolved[4096];
    return ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// The faults whose stack passes through the given executable.
std::vector<MemoryError> faultsOf(const std::vector<MemoryError>& errors,
                                  const std::string& executable) {
    std::vector<MemoryError> owned;
    for (const MemoryError& e : errors)
        if (isMemoryFault(e.kind) &&
            std::find(e.objects.begin(), e.objects.end(), executable) != e.objects.end())
            owned.push_back(e);
    return owned;
}

std::string describe(const std::vector<MemoryError>& errors) {
    std::string text;
    for (const MemoryError& e : errors) {
        text += "\n  " + e.kind + ": " + e.what + " [";
        for (size_t i = 0; i < e.objects.size(); ++i)
            text += (i ? " < " : "") + e.objects[i];
        text += "]";
    }
    return text;
}

class Memcheck : public ProgramUnderTest {
  protected:
    void SetUp() override {}

    std::vector<MemoryError> runUnderValgrind(const std::string& program,
                                              const std::string& planted = "") {
        xmlPath = outputPath(currentTestName(), "xml");
        // valgrind runs the program tens of times slower: a whole test passes in 15 to 45 s here,
        // its slowest wait (the first frame) in under 15 s.
        bound = std::chrono::seconds(120);
        start({VALGRIND_PATH, "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
               "--track-origins=yes", "--num-callers=" + std::to_string(kCallers), "--xml=yes",
               "--xml-file=" + xmlPath, program},
              {"RING_SCENE_PLANTED=" + planted});
        if (HasFatalFailure())
            return {};
        useTheProgram();
        EXPECT_EQ(quitWithEscape(), 0) << "stderr: " << readFile(process.stderrPath);
        return parseErrors(readFile(xmlPath));
    }

    void useTheProgram() {
        for (const char* key : {"plus", "minus", "Return", "Up", "Down", "a"})
            xclient::tapKey(key);
        drag(1, 100, 100, 160, 70, 10);
        drag(3, 200, 100, 200, 130, 10);
        drag(3, 200, 130, 200, 100, 10);
        xclient::resize(window, 600, 300);
        pause();
        xclient::tapKey("space");
        for (int frame = 0; frame < 5; ++frame) { // a few frames of animation after the pause
            const Picture now = xclient::grab(window);
            waitForPicture([&](const Picture& p) { return differingPixels(now, p) > 0; },
                           "the animation resuming");
        }
    }

    std::string xmlPath;
};

TEST_F(Memcheck, ProgramHasNoMemoryFaultsOfItsOwn) {
    const std::string program = realPath(PLAIN_PROGRAM_PATH);
    const std::vector<MemoryError> errors = runUnderValgrind(program);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<MemoryError> owned = faultsOf(errors, program);
    EXPECT_TRUE(owned.empty()) << "faults through " << program << ":" << describe(owned)
                               << "\n  full report: " << xmlPath;
    // The rest of the report, for the record: what the system's own libraries reported, and
    // whatever is not counted as a fault of the program's.
    std::vector<MemoryError> others;
    for (const MemoryError& e : errors)
        if (faultsOf({e}, program).empty())
            others.push_back(e);
    std::cout << "other reports, not the program's faults: " << others.size() << describe(others)
              << "\n";
}

TEST_F(Memcheck, FindsFaultsPlantedInTheProgram) {
    const std::string program = realPath(SEEDED_PROGRAM_PATH);
    const std::vector<MemoryError> errors = runUnderValgrind(program, "memory-faults");
    ASSERT_FALSE(HasFatalFailure());
    std::set<std::string> kinds;
    for (const MemoryError& e : faultsOf(errors, program))
        kinds.insert(e.kind);
    for (const char* planted : {"InvalidRead", "UninitCondition", "Leak_DefinitelyLost"})
        EXPECT_EQ(kinds.count(planted), 1u)
            << planted << " not found through " << program << ":" << describe(errors);
}

} // namespace
