// The browser has one thread, and the game's waits must give it back: the standard library's
// sleeps (under the platform's waitUntil and pause) end here and rest in the browser's event
// loop, where the page's input and drawing run.
#include <emscripten.h>

#include <ctime>

// A dropped game (see stopListening) never wakes: its promise is left unresolved.
// Written without arrows: the preprocessor would split "=>" in two.
EM_ASYNC_JS(void, restInBrowser, (double ms), {
    await new Promise(function(resolve) {
        if (!Module.page.stopped) {
            setTimeout(resolve, ms);
        }
    });
});

namespace {

// The platform's waits sleep to within a millisecond of their deadline, as a desktop's timed
// sleep oversleeps by about that, and nap in tenths of one for the rest. The browser's timers
// are on time, but wake no sooner than a millisecond, four once nested: naps would make every
// frame late, and spinning through them costs 1.5 % of a core. So a rest runs one millisecond
// longer, the wait finds its deadline passed, and frames keep their pace within the timer's
// lateness; a nap that still comes is spun out.
constexpr double restExtraMs = 1;
constexpr double shortestTimerMs = 1;

}  // namespace

extern "C" int nanosleep(const timespec* wanted, timespec* left) {
    double ms = double(wanted->tv_sec) * 1000.0 + double(wanted->tv_nsec) / 1e6;
    if (ms >= shortestTimerMs) {
        restInBrowser(ms + restExtraMs);
    } else {
        double until = emscripten_get_now() + ms;
        while (emscripten_get_now() < until) {
        }
    }
    if (left) {
        *left = timespec{};
    }
    return 0;
}
