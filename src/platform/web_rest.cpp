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

// The browser's timers fire in whole milliseconds, and late when nested: a rest shorter than
// that is waited out on the clock, which the platform's waits ask for only in the last
// millisecond before a deadline.
constexpr double shortestTimerMs = 1;

}  // namespace

extern "C" int nanosleep(const timespec* wanted, timespec* left) {
    double ms = double(wanted->tv_sec) * 1000.0 + double(wanted->tv_nsec) / 1e6;
    if (ms >= shortestTimerMs) {
        restInBrowser(ms);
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
