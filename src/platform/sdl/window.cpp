// The window side of the platform: SDL's window and events stay on the program's main thread,
// the game runs on a second one. Page 0 goes to SDL only when it changed or the window needs it.
#include "platform/window.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/letterbox.h"
#include "platform/sdl/icon.h"
#include "platform/sdl/input.h"
#include "platform/window_side.h"

namespace platform {

namespace {

// The game thread asks for the window when it opens its screen; the main thread answers.
struct Handshake {
    std::mutex mutex;
    std::condition_variable changed;
    bool openRequested = false;
    bool answered = false;  // the window is open: a failure to open it ends the process
};
Handshake handshake;
std::atomic<bool> gameEnded{false};

Uint32 paintEvent = 0;  // page 0 changed
Uint32 gameEndedEvent = 0;
std::atomic<bool> eventsReady{false};  // SDL's event queue exists, so the game may push to it
std::atomic<bool> paintPending{false};

struct Window {
    SDL_Window* window = nullptr;
    SDL_Surface* page = nullptr;  // page 0 itself, seen as an SDL surface
    bool shown = false;
    uint64_t shownVersion = 0;      // of the page as last handed to SDL
    SDL_Surface* target = nullptr;  // the window surface it went to, and that surface's size
    int targetWidth = 0;
    int targetHeight = 0;
    std::vector<Rect> changed;  // kept from one showing to the next, so as not to allocate
    std::vector<SDL_Rect> rects;
};

struct Pointer {
    bool focused = false;  // the window has the keyboard: only then does the mouse count
    bool inside = false;
    int x = 0;
    int y = 0;
    Uint32 buttons = 0;  // SDL's mask
    // A release that came too soon after its press is held back, so that the game, which
    // polls the mouse every few milliseconds, still sees a tap whose press and release
    // arrive together.
    Uint32 pressedAt = 0;
    Uint32 heldBack = 0;  // buttons let go but still reported down
    Uint32 releaseAt = 0;
};

constexpr Uint32 shortestPressMs = 30;

// Several SDL keys share a PC scan code (the grey arrows and the keypad's): the code stays
// held while any of them is down.
struct HeldKeys {
    std::array<bool, SDL_NUM_SCANCODES> down{};
    std::array<int, 128> count{};
};

void pushEvent(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

// Game thread, after every change to page 0, which may come per printed line: at most one
// paint waits in SDL's queue, so this is one atomic exchange while a paint is pending. A frame
// that changed no pixel leaves the version as it was and wakes nobody.
std::atomic<uint64_t> versionNoted{0};
void notePageChanged() {
    uint64_t version = shownPageVersion();
    if (versionNoted.exchange(version) == version) {
        return;
    }
    if (eventsReady.load(std::memory_order_acquire) && !paintPending.exchange(true)) {
        pushEvent(paintEvent);
    }
}

// Game thread, from the screen opening.
int requestWindow(int, int) {
    std::unique_lock<std::mutex> lock(handshake.mutex);
    handshake.openRequested = true;
    handshake.changed.notify_all();
    handshake.changed.wait(lock, [] { return handshake.answered; });
    return 0;
}

void gameFinished() {
    {
        std::lock_guard<std::mutex> lock(handshake.mutex);
        gameEnded = true;
    }
    handshake.changed.notify_all();
    if (eventsReady) {
        pushEvent(gameEndedEvent);
    }
}

// False when the game ended without ever opening its screen.
bool waitForOpenRequest() {
    std::unique_lock<std::mutex> lock(handshake.mutex);
    handshake.changed.wait(lock, [] { return handshake.openRequested || gameEnded; });
    return handshake.openRequested;
}

void answerOpenRequest() {
    {
        std::lock_guard<std::mutex> lock(handshake.mutex);
        handshake.answered = true;
    }
    handshake.changed.notify_all();
}

// Defaults only: a player may still choose otherwise through SDL's environment variables.
void setDefaultHints() {
    // Ctrl-C and kill must end the program; SDL would turn them into quit requests, which
    // this game ignores like the close button.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The page goes to the window's own framebuffer (shared memory on X11). Accelerated, that
    // framebuffer would sit on a renderer, which without a GPU is OpenGL drawn in software:
    // some fifty times the CPU per present, thirty threads and 90 MiB more.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A close request comes as a window event only, and reaches the game once.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
}

bool driverAskedFor(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!asked) {
        return false;
    }
    std::string list = asked;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// SDL falls back on these when it finds no display; nobody would see such a window.
bool showsNothing(const char* driver) {
    return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
           SDL_strcasecmp(driver, "evdev") == 0;
}

std::string noDisplayReason() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        return "no display to show it on (DISPLAY is not set)";
    }
    return std::string("no display to show it on (cannot reach DISPLAY ") + display + ")";
}

// A window without its icon still plays: a failure here is not worth ending for.
void setIcon(const Window& w) {
    if (SDL_Surface* icon = window::createPlayerIcon()) {
        SDL_SetWindowIcon(w.window, icon);
        SDL_FreeSurface(icon);
    }
}

// Desktop fullscreen keeps the desktop's own mode: the picture is letterboxed into it by the
// same whole steps as into any window size.
void toggleFullscreen(const Window& w) {
    bool full = SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Empty on success, else why the window could not be opened.
std::string openWindow(Window& w, const std::string& title) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return SDL_GetError();
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (showsNothing(driver) && !driverAskedFor(driver))) {
        return noDisplayReason();
    }
    paintEvent = SDL_RegisterEvents(2);
    if (paintEvent == static_cast<Uint32>(-1)) {
        return SDL_GetError();
    }
    gameEndedEvent = paintEvent + 1;
    w.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                screenWidth, screenHeight,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) {
        return SDL_GetError();
    }
    setIcon(w);
    // XRGB: the page's alpha byte is not for showing, and nothing is blended. SDL only reads
    // the page, and only under the page lock.
    w.page = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(pagePixels(0)), screenWidth,
                                                screenHeight, 32, screenWidth * sizeof(Pixel),
                                                SDL_PIXELFORMAT_RGB888);
    if (!w.page || !SDL_GetWindowSurface(w.window)) {
        return SDL_GetError();
    }
    // Key texts come from key-down events; text input would only start an input method.
    SDL_StopTextInput();
    eventsReady.store(true, std::memory_order_release);
    return {};
}

void closeWindow(Window& w) {
    eventsReady = false;
    if (w.page) {
        SDL_FreeSurface(w.page);
    }
    if (w.window) {
        SDL_DestroyWindow(w.window);
    }
    w = Window{};
}

bool pageChangedSinceShown(const Window& w) {
    return !w.shown || shownPageVersion() != w.shownVersion;
}

// Only the parts of page 0 that changed since it was last shown go to the window, and nothing
// when no pixel changed; the whole page after a resize, an expose or when scaled.
void showPage(Window& w, bool whole) {
    SDL_Surface* target = SDL_GetWindowSurface(w.window);  // anew after every resize
    if (!target) {
        return;
    }
    Letterbox box = fitPicture(target->w, target->h);
    bool scaled = box.width != screenWidth || box.height != screenHeight;
    whole = whole || scaled || !w.shown || target != w.target || target->w != w.targetWidth ||
            target->h != w.targetHeight;
    std::vector<SDL_Rect>& rects = w.rects;
    rects.clear();
    {
        std::lock_guard<std::mutex> lock(pageLock());
        if (!whole) {
            w.changed.clear();
            shownPageChangesSince(w.shownVersion, w.changed);
            for (const Rect& r : w.changed) {
                rects.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
            }
        }
        w.shownVersion = shownPageVersion();
        w.shown = true;
        if (whole) {
            if (box.width != target->w || box.height != target->h) {
                SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            }
            SDL_Rect place{box.x, box.y, box.width, box.height};
            if (scaled) {
                SDL_BlitScaled(w.page, nullptr, target, &place);
            } else {
                SDL_BlitSurface(w.page, nullptr, target, &place);
            }
        } else {
            for (SDL_Rect& r : rects) {
                SDL_Rect place{r.x + box.x, r.y + box.y, r.w, r.h};
                SDL_BlitSurface(w.page, &r, target, &place);
                r = place;
            }
        }
    }
    w.target = target;
    w.targetWidth = target->w;
    w.targetHeight = target->h;
    if (whole) {
        SDL_UpdateWindowSurface(w.window);
    } else if (!rects.empty()) {
        SDL_UpdateWindowSurfaceRects(w.window, rects.data(), int(rects.size()));
    }
}

void publishMouse(const Window& w, const Pointer& pointer) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(w.window, &width, &height);
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSizeInPixels(w.window, &pixelWidth, &pixelHeight);
    MouseState mouse;  // all -1: not active, or outside the picture
    int x = 0;
    int y = 0;
    bool overWindow = pointer.x >= 0 && pointer.y >= 0 && pointer.x < width && pointer.y < height;
    if (pointer.focused && pointer.inside && overWindow &&
        toScreenPixel(width, height, pixelWidth, pixelHeight, pointer.x, pointer.y, x, y)) {
        mouse = MouseState{x, y, window::gameButtons(pointer.buttons | pointer.heldBack)};
    }
    setMouse(mouse);
}

void setKey(HeldKeys& keys, SDL_Scancode code, bool down) {
    int pc = window::pcScanCode(code);
    if (pc <= 0 || pc >= static_cast<int>(keys.count.size()) || code >= SDL_NUM_SCANCODES ||
        keys.down[code] == down) {
        return;
    }
    keys.down[code] = down;
    keys.count[pc] += down ? 1 : -1;
    setKeyHeld(pc, keys.count[pc] > 0);
}

// A lost focus takes the key-ups with it: let go of everything so that no key sticks.
void releaseKeys(HeldKeys& keys) {
    keys = HeldKeys{};
    releaseAllKeys();
}

void handleWindowEvent(const SDL_WindowEvent& event, Window& w, Pointer& pointer, HeldKeys& keys) {
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            showPage(w, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            pointer.focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pointer.focused = false;
            releaseKeys(keys);
            break;
        case SDL_WINDOWEVENT_ENTER:
            pointer.inside = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            pointer.inside = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            postKey(keyCloseRequest);  // the game decides; it ends nothing
            break;
        default:
            return;
    }
    publishMouse(w, pointer);
}

void holdBackEarlyRelease(Pointer& pointer, Uint32 button) {
    Uint32 releaseAt = pointer.pressedAt + shortestPressMs;
    if (SDL_TICKS_PASSED(SDL_GetTicks(), releaseAt)) {
        return;
    }
    pointer.heldBack |= button;
    pointer.releaseAt = releaseAt;
}

// Lets go of the held-back buttons once their time is up.
void releaseHeldBack(const Window& w, Pointer& pointer) {
    if (pointer.heldBack != 0 && SDL_TICKS_PASSED(SDL_GetTicks(), pointer.releaseAt)) {
        pointer.heldBack = 0;
        publishMouse(w, pointer);
    }
}

// Sleeps in SDL's event wait; with a release held back, only until it is due.
bool waitForEvent(const Pointer& pointer, SDL_Event& event) {
    if (pointer.heldBack == 0) {
        return SDL_WaitEvent(&event) != 0;
    }
    Uint32 now = SDL_GetTicks();
    int left = SDL_TICKS_PASSED(now, pointer.releaseAt) ? 0 : int(pointer.releaseAt - now);
    return SDL_WaitEventTimeout(&event, left + 1) != 0;
}

void handleEvent(const SDL_Event& event, Window& w, Pointer& pointer, HeldKeys& keys) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            if (window::togglesFullscreen(event.key.keysym.sym, event.key.keysym.mod)) {
                if (!event.key.repeat) {
                    toggleFullscreen(w);
                }
                break;
            }
            std::string text = window::keyText(event.key.keysym.sym, event.key.keysym.mod);
            if (!text.empty()) {
                postKey(text);
            }
            setKey(keys, event.key.keysym.scancode, true);
            break;
        }
        case SDL_KEYUP:
            setKey(keys, event.key.keysym.scancode, false);
            break;
        case SDL_MOUSEMOTION:
            pointer.x = event.motion.x;
            pointer.y = event.motion.y;
            pointer.buttons = event.motion.state;
            publishMouse(w, pointer);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            pointer.x = event.button.x;
            pointer.y = event.button.y;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                pointer.buttons |= SDL_BUTTON(event.button.button);
                pointer.pressedAt = SDL_GetTicks();
            } else {
                pointer.buttons &= ~SDL_BUTTON(event.button.button);
                holdBackEarlyRelease(pointer, SDL_BUTTON(event.button.button));
            }
            publishMouse(w, pointer);
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window, w, pointer, keys);
            break;
        case SDL_QUIT:
            postKey(keyCloseRequest);
            break;
        default:
            if (event.type == paintEvent) {
                paintPending = false;  // before reading the page: a later change paints again
                if (pageChangedSinceShown(w)) {
                    showPage(w, false);
                }
            }
            break;
    }
}

// Sleeps in SDL's event wait until the game ends.
void runEvents(Window& w) {
    Pointer pointer;
    pointer.focused = SDL_GetKeyboardFocus() == w.window;
    pointer.inside = SDL_GetMouseFocus() == w.window;
    HeldKeys keys;
    SDL_Event event;
    while (!gameEnded) {
        bool waitingRelease = pointer.heldBack != 0;
        if (waitForEvent(pointer, event)) {
            handleEvent(event, w, pointer, keys);
        } else if (!waitingRelease) {
            SDL_Delay(10);  // the queue failed; do not spin on it
        }
        releaseHeldBack(w, pointer);
    }
}

}  // namespace

int runInWindow(const char* programPath, void (*game)()) {
    std::string title = titleFromProgramPath(programPath ? programPath : "");
    if (title.empty()) {
        title = "tilewalker";
    }
    setDefaultHints();
    setWindowHooks(WindowHooks{&requestWindow, &notePageChanged});
    std::thread gameThread([game] {
        game();
        gameFinished();
    });
    Window w;
    if (waitForOpenRequest()) {
        std::string failure = openWindow(w, title);
        if (!failure.empty()) {
            std::fprintf(stderr, "%s: cannot open the window: %s\n", title.c_str(),
                         failure.c_str());
            SDL_Quit();
            // The game thread waits for the answer; end here without running destructors
            // under it.
            std::_Exit(1);
        }
        answerOpenRequest();
        runEvents(w);
    }
    gameThread.join();
    setWindowHooks(WindowHooks{});
    closeWindow(w);
    SDL_Quit();
    return 0;
}

}  // namespace platform
