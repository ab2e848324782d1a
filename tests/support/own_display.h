#pragma once

// X servers and helper processes that belong to the test process that started them: each is
// killed by the kernel when that process ends, however it ends, so none outlives its test.

#include <string>
#include <vector>

// Starts a process with the given command, in this process's environment with the given
// NAME=value entries added; its standard output and error go to the files when paths are given.
// The kernel sends it the signal when the calling process ends. Returns its pid, or -1 when it
// could not be started.
int spawnTied(const std::vector<std::string>& command, const std::string& stdoutPath = "",
              const std::string& stderrPath = "", int deathSignal = 9,
              const std::vector<std::string>& environment = {});

// Starts Xvfb on a display number the server picks itself and points DISPLAY at it. With
// RING_SCENE_TEST_WINDOW_MANAGER set (for example to "openbox"), also starts that window
// manager on it and waits until it has taken over. Both end with this process, after everything
// in it (GLUT's connection included) has let go of them. Returns an empty string or what went
// wrong.
std::string startOwnDisplay();

// Whether an EWMH window manager runs on the display of DISPLAY.
bool windowManagerRunning();
