#pragma once

// The built program run as a separate process, as a user would start it from a terminal, with
// its standard output and error kept in files.

#include <string>
#include <vector>

struct ProgramProcess {
    int pid = -1;
    std::string stdoutPath;
    std::string stderrPath;
};

// Starts the command (the program, or a tool such as valgrind with the program after it), tied
// to the test process so that it cannot outlive it.
// NAME=value entries in the environment are set for it alone; its standard output goes to the
// given path (a pipe, say) instead of a log file when one is given.
ProgramProcess startProgram(const std::vector<std::string>& command, const std::string& logName,
                            const std::vector<std::string>& environment = {},
                            const std::string& stdoutPath = "");

// Waits for the process to end; returns its exit status, 128 + the signal's number when a
// signal ended it, or -1 on timeout (the process is then killed).
int waitForExit(ProgramProcess& process, int timeoutMs);
bool isRunning(const ProgramProcess& process);
void killProgram(ProgramProcess& process);

// CPU time (user and system) the process has used so far, in seconds, and its peak resident
// memory, in kilobytes, from /proc.
double cpuSeconds(const ProgramProcess& process);
long peakResidentKilobytes(const ProgramProcess& process);

// The heap figures of a program started with the heap counter preloaded, from the file it keeps
// them in: allocations so far and bytes in use. Both -1 while there is no such file.
struct HeapFigures {
    long allocations, bytesInUse;
};
HeapFigures heapFiguresIn(const std::string& path);

std::string readFile(const std::string& path);
