#pragma once

#include <chrono>
#include <thread>

// Polls until the condition holds or the bound has passed, and says whether it held. Waits are
// on something the program visibly does; the bound, in seconds, only ends a wait that failed.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds bound,
               std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(interval);
    }
    return true;
}

// The bound of every wait for the program: long enough for a loaded machine and for valgrind.
constexpr std::chrono::seconds kProgramBound{30};
