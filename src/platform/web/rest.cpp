// The browser has one thread, and the game's waits must give it back: the standard library's
// sleeps (under the platform's waitUntil and pause) end here and rest in the browser's event
// loop, where the page's input and drawing run.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <ctime>

// A dropped game (see stopListening) never wakes: its rest is left unended. The rest is
// Asyncify's own sleep, the way emscripten_sleep takes one: a timer whose callback rewinds the
// game, with no promise to make and settle on every frame. Written without arrows: the
// preprocessor would split "=>" in two.
EM_JS(void, restInBrowser, (int ms), {
    Asyncify.handleSleep(function(wakeUp) {
        if (!Module.page.stopped) {
            setTimeout(wakeUp, ms);
        }
    });
});

namespace {

// The platform's waits sleep to within a millisecond of their deadline, as a desktop's timed
// sleep oversleeps by about that, and nap in tenths of one for the rest. The browser's timers
// wake no sooner than a millisecond and take whole ones (a fraction is cut off), so naps would
// spin, and spinning is what an idle page must not do: a rest runs to the wait's deadline, one
// millisecond past the sleep asked for, in one timer. The timer is asked for the whole
// milliseconds that end it there, less the least lateness its wakes have (learnt: soon down
// after an early wake, slowly up after late ones, as a loaded machine's odd late wake would
// otherwise make the next ones early); and a little earlier still, as an early wake spins out a
// fraction of a millisecond seldom, while a late one makes every frame that much longer. A nap
// that still comes is spun out.
constexpr double restExtraMs = 1;
constexpr double shortestTimerMs = 1;
constexpr double mostLeadMs = 1;
constexpr double earlyMs = 0.2;

double leadMs = 0.3;  // how late a timer wakes at least, as far as the clock tells

void learnLateness(double lateMs) {
    double step = lateMs < leadMs ? 0.25 : 1.0 / 64;
    leadMs = std::clamp(leadMs + (lateMs - leadMs) * step, 0.0, mostLeadMs);
}

}  // namespace

extern "C" int nanosleep(const timespec* wanted, timespec* left) {
    double ms = double(wanted->tv_sec) * 1000.0 + double(wanted->tv_nsec) / 1e6;
    double start = emscripten_get_now();
    if (ms >= shortestTimerMs) {
        double timerMs = std::ceil(std::max(ms + restExtraMs - leadMs - earlyMs, 0.0));
        restInBrowser(int(std::min(timerMs, 2e9)));
        learnLateness(emscripten_get_now() - start - timerMs);
    } else {
        while (emscripten_get_now() < start + ms) {
        }
    }
    if (left) {
        *left = timespec{};
    }
    return 0;
}
