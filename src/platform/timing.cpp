// The clock and the waits. Waits sleep most of the way and poll only the last moment, so a game
// that waits out each frame does not hold a core; tests swap in a clock that moves only on waits.
#include <chrono>
#include <functional>
#include <thread>

#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {

namespace {

// A wait sleeps to within pollMargin of its deadline, above the usual oversleep of a timed
// sleep; then naps of napLength, each short enough to oversleep by little; and spins only for
// the last spinMargin, so the deadline is met closely without holding a core.
constexpr double pollMargin = 0.001;
constexpr double napLength = 0.0001;
constexpr double spinMargin = 0.00015;

bool virtualClock = false;
double virtualNow = 0;
std::function<void()> pollHook;

double realSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void runPollHook() {
    if (pollHook) {
        pollHook();
    }
}

double clockSeconds() {
    runPollHook();
    return virtualClock ? virtualNow : realSeconds();
}

void waitUntil(double deadline) {
    if (virtualClock) {
        virtualNow = std::max(virtualNow, deadline);
        runPollHook();
        return;
    }
    for (double now = realSeconds(); now < deadline; now = realSeconds()) {
        double left = deadline - now;
        if (left > pollMargin) {
            std::this_thread::sleep_for(std::chrono::duration<double>(left - pollMargin));
        } else if (left > spinMargin) {
            std::this_thread::sleep_for(std::chrono::duration<double>(napLength));
        } else {
            std::this_thread::yield();
        }
    }
}

void pause(double seconds) {
    if (virtualClock) {
        virtualNow += std::max(seconds, 0.0);
        runPollHook();
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void useVirtualClock(double start) {
    virtualClock = true;
    virtualNow = start;
}

void useRealClock() { virtualClock = false; }

double virtualTime() { return virtualNow; }

void setPollHook(std::function<void()> hook) { pollHook = std::move(hook); }

void resetTiming() {
    virtualClock = false;
    virtualNow = 0;
    pollHook = nullptr;
}

}  // namespace platform
