#pragma once

// The command line a test process hands to glutInit: its name alone. Static, since freeglut
// keeps the pointers it is given.
struct CommandLine {
    int* argc;
    char** argv;
};

inline CommandLine testCommandLine() {
    static int argc = 1;
    static char name[] = "ring-scene-tests";
    static char* argv[] = {name, nullptr};
    return {&argc, argv};
}
