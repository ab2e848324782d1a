#include "tests/support/own_display.h"

#include "tests/support/wait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

// Mesa unloads its driver before the process ends, so the driver's allocations reach the leak
// checker without names; leaks are looked for with valgrind and the heap counter instead. This
// holds for every process that draws on a display of its own (the test executables and the
// tools beside them) when it is built with the sanitizers, and, through the environment,
// for the sanitized programs it starts.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

extern char** environ;

namespace {

int serverPid = -1;
int windowManagerPid = -1;

void stop(int& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Reads what Xvfb writes to its -displayfd pipe once it accepts connections: the number.
std::string readDisplayNumber(int fd, int timeoutMs) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return "";
        char c = 0;
        if (read(fd, &c, 1) != 1)
            return "";
        number += c;
    }
    number.pop_back();
    return number;
}

// The file a command names: itself when it holds a slash, else the first executable of that
// name along PATH, as a shell finds it (the name itself when there is none, for exec to fail).
std::string executablePath(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return name;
    const char* searched = std::getenv("PATH");
    std::string dirs = searched != nullptr ? searched : "/usr/local/bin:/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return name;
}

} // namespace

int spawnTied(const std::vector<std::string>& command, const std::string& stdoutPath,
              const std::string& stderrPath, int deathSignal,
              const std::vector<std::string>& environment) {
    // Everything the child needs is built before the fork, the program's path included: the
    // child may only make async-signal-safe calls, and execvpe, which searches PATH, is not one.
    const std::string path = executablePath(command.at(0));
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string name = std::string(*entry).substr(0, std::string(*entry).find('='));
        bool replaced = false;
        for (const std::string& added : environment)
            replaced = replaced || added.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            envp.push_back(*entry);
    }
    for (const std::string& added : environment)
        envp.push_back(const_cast<char*>(added.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Only async-signal-safe calls from here to exec. The signal comes when the thread that
    // forked ends, not the process: every test forks from its main thread, which ends with it.
    prctl(PR_SET_PDEATHSIG, deathSignal);
    if (getppid() != parent)
        _exit(127);
    const std::string* paths[] = {nullptr, &stdoutPath, &stderrPath};
    for (int fd = 1; fd <= 2; ++fd) {
        if (paths[fd]->empty())
            continue;
        const int out = open(paths[fd]->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, fd) < 0)
            _exit(127);
        close(out);
    }
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
}

std::string startOwnDisplay() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "no pipe for Xvfb";
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    serverPid = spawnTied({XVFB_PATH, "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                           "2048x1600x24", "-nolisten", "tcp", "-noreset"},
                          "/dev/null", "/dev/null", SIGTERM); // so that it removes its lock file
    close(pipeFds[1]);
    const std::string number = readDisplayNumber(pipeFds[0], 30000);
    close(pipeFds[0]);
    if (number.empty()) {
        stop(serverPid);
        return "Xvfb (" XVFB_PATH ") did not report a display within 30 s";
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);

    const char* manager = std::getenv("RING_SCENE_TEST_WINDOW_MANAGER");
    if (manager == nullptr || *manager == '\0')
        return "";
    windowManagerPid = spawnTied({manager}, "/dev/null", "/dev/null", SIGTERM);
    const bool tookOver = waitUntil(
        [] { return windowManagerRunning() || waitpid(windowManagerPid, nullptr, WNOHANG) != 0; },
        kProgramBound);
    if (!tookOver || !windowManagerRunning()) {
        stop(windowManagerPid);
        stop(serverPid);
        return std::string("the window manager ") + manager + " did not take over within " +
               std::to_string(kProgramBound.count()) + " s";
    }
    return "";
}

bool windowManagerRunning() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // An EWMH window manager names its check window on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &value) == Success &&
        count == 1;
    if (value != nullptr)
        XFree(value);
    XCloseDisplay(display);
    return found;
}
