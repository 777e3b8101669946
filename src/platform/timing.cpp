// The clock and the waits. A wait sleeps to its deadline without polling, so a game that waits
// out each frame does not hold a core; tests swap in a clock that moves only on waits.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#include <time.h>
#endif

#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {

namespace {

double realSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

#ifndef __linux__
// Elsewhere than on Linux a wait sleeps to within pollMargin of its deadline, above the usual
// oversleep of a timed sleep; then naps of napLength, each short enough to oversleep by little;
// and spins only for the last spinMargin, so the deadline is met closely without holding a core.
constexpr double pollMargin = 0.001;
constexpr double napLength = 0.0001;
constexpr double spinMargin = 0.00015;
#else
// One absolute sleep on the monotonic clock (the steady clock's own, as realSeconds reads it)
// wakes once: naps and a spin cost 0.27-0.33 % of a core idle. The thread's timer slack, 50 us
// by default, is part of a wake's lateness, so the waiting thread asks for the least; the rest
// of it is learnt, and the sleep ends that much before the deadline, with a yield for what is
// left, since the frame's next deadline counts from when this wait ends.
constexpr unsigned long waitTimerSlackNs = 1;
constexpr double mostWakeLead = 0.001;

double wakeLead = 0;  // how late a wake usually comes, learnt a little at each wait

timespec asTimespec(double seconds) {
    double whole = std::floor(seconds);
    return {static_cast<time_t>(whole),
            std::min(static_cast<long>((seconds - whole) * 1e9), 999'999'999L)};
}

void sleepUntil(double deadline) {
    thread_local bool slackSet = false;
    if (!slackSet) {
        prctl(PR_SET_TIMERSLACK, waitTimerSlackNs, 0, 0, 0);
        slackSet = true;
    }
    double wake = deadline - wakeLead;
    timespec at = asTimespec(wake);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    double late = realSeconds() - wake;
    wakeLead = std::clamp(wakeLead + (late - wakeLead) / 8, 0.0, mostWakeLead);
    while (realSeconds() < deadline) {
        std::this_thread::yield();
    }
}
#endif

bool virtualClock = false;
double virtualNow = 0;
std::function<void()> pollHook;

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
#ifdef __linux__
    if (realSeconds() < deadline) {
        sleepUntil(deadline);
    }
#else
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
#endif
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
