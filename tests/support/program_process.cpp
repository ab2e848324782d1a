/*
 * Starts a command as a child tied to this process, then follows it through waitpid, signals,
 * /proc and a mapped counter file. startProgram fills in the pid and the log paths that the other
 * functions take. A pid of -1 means there is no process to wait for or kill, and waitForExit and
 * killProgram set it once they have finished with the child. The /proc readings need the pid, so
 * they belong before that point.
 */
#include "tests/support/program_process.h"
#include "tests/support/own_display.h"
#include "tests/support/wait.h"
#include "tests/support/x_window.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

ProgramProcess startProgram(const std::vector<std::string>& command, const std::string& logName,
                            const std::vector<std::string>& environment,
                            const std::string& stdoutPath) {
    ProgramProcess process;
    process.stdoutPath = stdoutPath.empty() ? outputPath(logName, "stdout") : stdoutPath;
    process.stderrPath = outputPath(logName, "stderr");
    process.pid = spawnTied(command, process.stdoutPath, process.stderrPath, 9, environment);
    return process;
}

int waitForExit(ProgramProcess& process, int timeoutMs) {
    int status = 0;
    // A start that failed skips the wait and gives -1 at once. Otherwise the child is polled every
    // 10 ms until waitpid hands over its status.
    const bool ended =
        process.pid > 0 &&
        waitUntil([&] { return waitpid(process.pid, &status, WNOHANG) == process.pid; },
                  std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(10));
    if (!ended) {
        killProgram(process);
        return -1;
    }
    process.pid = -1;
    // An exit with 3 gives 3, and an end by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool isRunning(const ProgramProcess& process) {
    return process.pid > 0 && waitpid(process.pid, nullptr, WNOHANG) == 0;
}

void killProgram(ProgramProcess& process) {
    if (process.pid <= 0)
        return;
    kill(process.pid, SIGKILL);
    // Waiting after the kill collects the child, so no zombie is left.
    waitpid(process.pid, nullptr, 0);
    process.pid = -1;
}

double cpuSeconds(const ProgramProcess& process) {
    std::ifstream in("/proc/" + std::to_string(process.pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // The text after the parenthesis begins at field 3, hence the start value. With 150 user and
    // 50 system ticks at 100 ticks a second, the result is 2.0.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stod(field); // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace {

// The field name includes its colon and must begin the line. stol skips the blanks before the
// number and stops at the unit. Gives -1 when no line matches.
long statusKilobytes(const ProgramProcess& process, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(process.pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return -1;
}

} // namespace

long peakResidentKilobytes(const ProgramProcess& process) {
    return statusKilobytes(process, "VmHWM:");
}

HeapFigures heapFiguresIn(const std::string& path) {
    HeapFigures figures{-1, -1};
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return figures;
    void* shared = mmap(nullptr, 2 * sizeof(long), PROT_READ, MAP_SHARED, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (shared == MAP_FAILED)
        return figures;
    const long* counts = static_cast<const long*>(shared);
    // Two separate loads: the writer may change one figure between them, so the pair need not
    // belong to one instant.
    figures = {__atomic_load_n(&counts[0], __ATOMIC_SEQ_CST),
               __atomic_load_n(&counts[1], __ATOMIC_SEQ_CST)};
    munmap(shared, 2 * sizeof(long));
    return figures;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
