// The main of every test executable. Each test process draws on an X server of its own, so that
// tests can run in parallel, never see one another's windows, and never reach the user's
// desktop. Listing the tests needs no server; a death test's child inherits its parent's.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/own_display.h"

int main(int argc, char** argv) {
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const bool inherited = std::getenv("RING_SCENE_OWN_DISPLAY") != nullptr;
    if (!GTEST_FLAG_GET(list_tests) && !inherited) {
        const std::string error = startOwnDisplay();
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        setenv("RING_SCENE_OWN_DISPLAY", "1", 1);
    }
    return RUN_ALL_TESTS();
}
