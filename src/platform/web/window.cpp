// The browser half of the platform: page 0 goes onto the page's canvas when it changed, and the
// page's keyboard, mouse and touch feed the in-memory platform. The page around the canvas
// (web/page.js) lays it out, shows messages and opens worlds; this file tells it through
// Module.page what it needs to know, and it tells nothing back but events.
#include "platform/window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/letterbox.h"
#include "platform/web/keys.h"
#include "platform/window_side.h"

// The page's side of the bargain, in web/page.js.
EM_JS(void, pageOpened, (const char* title), { Module.page.opened(UTF8ToString(title)); });
EM_JS(void, pageShow, (const void* rgba, int bytes),
      { Module.page.show(HEAPU8.subarray(rgba, rgba + bytes)); });
EM_JS(void, pageEnded, (), { Module.page.ended(); });
EM_JS(int, pageHasFocus, (), { return document.hasFocus() ? 1 : 0; });
// The stage (the room the picture may take) in client pixels and the device's pixel ratio.
EM_JS(void, stageRect, (double* rect), {
    const box = Module.page.stage.getBoundingClientRect();
    HEAPF64[rect >> 3] = box.left;
    HEAPF64[(rect >> 3) + 1] = box.top;
    HEAPF64[(rect >> 3) + 2] = box.width;
    HEAPF64[(rect >> 3) + 3] = box.height;
    HEAPF64[(rect >> 3) + 4] = window.devicePixelRatio || 1;
});
EM_JS(void, placeCanvas, (double left, double top, double width, double height),
      { Module.page.place(left, top, width, height); });

namespace platform {

namespace {

constexpr double shortestPressMs = 30;  // as the desktop: a quick tap still reaches the game
constexpr int pcCodeCount = 128;

struct Stage {
    double left = 0;  // client pixels
    double top = 0;
    double ratio = 1;  // device pixels per client pixel
    int width = 0;     // device pixels
    int height = 0;
    Letterbox box;  // in device pixels, from the stage's top-left corner
};

struct Pointer {
    bool pageFocused = false;  // only then does the mouse count
    bool inside = false;
    int x = 0;  // device pixels from the stage's corner
    int y = 0;
    int buttons = 0;  // the browser's bits are the game's: 1 left, 2 right, 4 middle, 8, 16
    double pressedAt = 0;
    int heldBack = 0;  // let go too soon after the press, still reported down for a moment
    long releaseTimer = 0;
};

// The canvas's picture: page 0 as of `version`, in the canvas's bytes. Only the rectangles that
// changed since are converted again, as the desktop half copies only those to its window.
struct Shown {
    bool any = false;
    uint64_t version = 0;
    std::vector<uint32_t> rgba = std::vector<uint32_t>(screenWidth * screenHeight);
    std::vector<Rect> changed;  // kept from one showing to the next, so as not to allocate
    bool checkPending = false;
    bool presentPending = false;
};

// Several keys share a PC scan code (the grey arrows and the keypad's): the code stays held
// while any of them is down.
struct HeldKeys {
    std::set<std::string> down;
    std::array<int, pcCodeCount> count{};
};

Stage stage;
Pointer pointer;
Shown shown;
HeldKeys keys;
std::string windowTitle;

// 0xAARRGGBB to the canvas's bytes red, green, blue, alpha, within `r` as far as it lies on the
// page; the alpha byte is not for showing, as on the desktop.
void convert(const Pixel* page, const Rect& r) {
    int left = std::max(r.x, 0);
    int right = std::min(r.x + std::max(r.width, 0), screenWidth);
    int top = std::max(r.y, 0);
    int bottom = std::min(r.y + std::max(r.height, 0), screenHeight);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            Pixel p = page[y * screenWidth + x];
            shown.rgba[size_t(y) * screenWidth + size_t(x)] =
                0xFF000000u | ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
        }
    }
}

EM_BOOL present(double, void*) {
    shown.presentPending = false;
    {
        std::lock_guard<std::mutex> lock(pageLock());
        shown.changed.clear();
        if (shown.any) {
            shownPageChangesSince(shown.version, shown.changed);
        } else {
            shown.changed.push_back(Rect{0, 0, screenWidth, screenHeight});
        }
        shown.version = shownPageVersion();
        for (const Rect& r : shown.changed) {
            convert(pagePixels(0), r);
        }
    }
    if (shown.changed.empty()) {
        return EM_FALSE;  // redrawn, but no pixel differs from the canvas's
    }
    shown.any = true;
    pageShow(shown.rgba.data(), int(shown.rgba.size() * sizeof(uint32_t)));
    return EM_FALSE;
}

// Once the game rests after changing page 0: a frame that changed no pixel of it leaves its
// version as it was, and asks the browser for nothing.
void checkPage(void*) {
    shown.checkPending = false;
    if (shown.presentPending || (shown.any && shownPageVersion() == shown.version)) {
        return;
    }
    shown.presentPending = true;
    emscripten_request_animation_frame(&present, nullptr);
}

// After every drawing that may have changed page 0, which may come per printed line: one look
// per rest of the game, and none while the canvas shows the page's latest version, as in a frame
// that changed nothing: an idle game then costs the page one timer a frame, its rest.
void notePageChanged() {
    if (shown.any && shownPageVersion() == shown.version) {
        return;
    }
    if (!shown.checkPending) {
        shown.checkPending = true;
        emscripten_set_timeout(&checkPage, 0, nullptr);
    }
}

void publishMouse() {
    MouseState mouse;  // all -1: no focus, or outside the picture
    int x = 0;
    int y = 0;
    if (pointer.pageFocused && pointer.inside &&
        toScreenPixel(stage.box, pointer.x, pointer.y, x, y)) {
        mouse = MouseState{x, y, pointer.buttons | pointer.heldBack};
    }
    setMouse(mouse);
}

// The picture as large as whole steps of device pixels allow, centred in the stage.
void layOut() {
    double rect[5] = {};
    stageRect(rect);
    stage.left = rect[0];
    stage.top = rect[1];
    stage.ratio = rect[4] > 0 ? rect[4] : 1;
    stage.width = int(rect[2] * stage.ratio);
    stage.height = int(rect[3] * stage.ratio);
    stage.box = fitPicture(stage.width, stage.height);
    placeCanvas(stage.box.x / stage.ratio, stage.box.y / stage.ratio, stage.box.width / stage.ratio,
                stage.box.height / stage.ratio);
    publishMouse();
}

void pointAt(long clientX, long clientY) {
    pointer.x = int((clientX - stage.left) * stage.ratio);
    pointer.y = int((clientY - stage.top) * stage.ratio);
    pointer.inside =
        pointer.x >= 0 && pointer.y >= 0 && pointer.x < stage.width && pointer.y < stage.height;
}

void press(int buttons) {
    pointer.buttons = buttons;
    pointer.pressedAt = emscripten_get_now();
    pointer.heldBack = 0;
    if (pointer.releaseTimer) {
        emscripten_clear_timeout(pointer.releaseTimer);
        pointer.releaseTimer = 0;
    }
}

void releaseHeldBack(void*) {
    pointer.releaseTimer = 0;
    pointer.heldBack = 0;
    publishMouse();
}

void release(int buttons) {
    int letGo = pointer.buttons & ~buttons;
    pointer.buttons = buttons;
    double heldFor = emscripten_get_now() - pointer.pressedAt;
    if (letGo != 0 && heldFor < shortestPressMs) {
        pointer.heldBack |= letGo;
        if (!pointer.releaseTimer) {
            pointer.releaseTimer =
                emscripten_set_timeout(&releaseHeldBack, shortestPressMs - heldFor, nullptr);
        }
    }
}

void setKey(const std::string& code, bool down) {
    int pc = web::pcScanCode(code);
    bool wasDown = keys.down.count(code) > 0;
    if (pc <= 0 || pc >= pcCodeCount || wasDown == down) {
        return;
    }
    if (down) {
        keys.down.insert(code);
    } else {
        keys.down.erase(code);
    }
    keys.count[pc] += down ? 1 : -1;
    setKeyHeld(pc, keys.count[pc] > 0);
}

// A lost focus takes the key-ups with it: let go of everything so that no key sticks.
void releaseKeys() {
    keys = HeldKeys{};
    releaseAllKeys();
}

void keyDown(const char* key, const char* code, bool ctrl, bool alt) {
    std::string text = web::keyText(key, ctrl, alt);
    if (!text.empty()) {
        postKey(text);  // every repeat too, as on the desktop
    }
    setKey(code, true);
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        keyDown(event->key, event->code, event->ctrlKey, event->altKey);
    } else {
        setKey(event->code, false);
    }
    return web::keptFromBrowser(event->code) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void*) {
    pointAt(event->clientX, event->clientY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            press(event->buttons);
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            release(event->buttons);
            break;
        case EMSCRIPTEN_EVENT_MOUSELEAVE:  // also when it leaves the browser's window
            pointer.inside = false;
            break;
        default:
            pointer.buttons = event->buttons;
            break;
    }
    publishMouse();
    return EM_FALSE;
}

// A finger on the picture is the left button where it touches.
EM_BOOL onStageTouch(int type, const EmscriptenTouchEvent* event, void*) {
    const EmscriptenTouchPoint* first = nullptr;
    for (int i = 0; i < event->numTouches; ++i) {
        if (event->touches[i].isChanged || !first) {
            first = &event->touches[i];
        }
    }
    if (!first) {
        return EM_FALSE;
    }
    pointAt(first->clientX, first->clientY);
    bool stillDown = false;
    for (int i = 0; i < event->numTouches; ++i) {
        stillDown = stillDown || !event->touches[i].isChanged;
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        press(1);
    } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        if (!stillDown) {
            release(0);
        }
    }
    publishMouse();
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

// The on-screen buttons of a touch screen, each standing for one key.
struct TouchKey {
    const char* target;
    const char* key;
    const char* code;
};
constexpr TouchKey touchKeys[] = {
    {"#touch-up", "ArrowUp", "ArrowUp"},
    {"#touch-down", "ArrowDown", "ArrowDown"},
    {"#touch-left", "ArrowLeft", "ArrowLeft"},
    {"#touch-right", "ArrowRight", "ArrowRight"},
    {"#touch-jump", " ", "Space"},
    {"#touch-esc", "Escape", "Escape"},
};

EM_BOOL onTouchKey(int type, const EmscriptenTouchEvent*, void* data) {
    const auto* key = static_cast<const TouchKey*>(data);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        keyDown(key->key, key->code, false, false);
    } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        setKey(key->code, false);
    }
    return EM_TRUE;
}

EM_BOOL onPageFocus(int type, const EmscriptenFocusEvent*, void*) {
    pointer.pageFocused = type == EMSCRIPTEN_EVENT_FOCUS;
    if (!pointer.pageFocused) {
        releaseKeys();
    }
    publishMouse();
    return EM_FALSE;
}

EM_BOOL onCanvasBlur(int, const EmscriptenFocusEvent*, void*) {
    releaseKeys();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden) {
        releaseKeys();
    }
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    layOut();
    return EM_FALSE;
}

void listen() {
    const char* canvas = "#screen";
    const char* area = "#stage";
    const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(canvas, nullptr, EM_TRUE, &onKey);
    emscripten_set_keyup_callback(canvas, nullptr, EM_TRUE, &onKey);
    emscripten_set_blur_callback(canvas, nullptr, EM_TRUE, &onCanvasBlur);
    emscripten_set_mousedown_callback(area, nullptr, EM_TRUE, &onMouse);
    emscripten_set_mouseleave_callback(area, nullptr, EM_TRUE, &onMouse);
    // Moves and releases anywhere: a button let go outside the stage must not stay down.
    emscripten_set_mousemove_callback(document, nullptr, EM_TRUE, &onMouse);
    emscripten_set_mouseup_callback(document, nullptr, EM_TRUE, &onMouse);
    emscripten_set_touchstart_callback(area, nullptr, EM_FALSE, &onStageTouch);
    emscripten_set_touchmove_callback(area, nullptr, EM_FALSE, &onStageTouch);
    emscripten_set_touchend_callback(area, nullptr, EM_FALSE, &onStageTouch);
    emscripten_set_touchcancel_callback(area, nullptr, EM_FALSE, &onStageTouch);
    for (const TouchKey& key : touchKeys) {
        void* data = const_cast<TouchKey*>(&key);
        // Captured, so that the stage's own touch handler never sees a button's finger.
        emscripten_set_touchstart_callback(key.target, data, EM_TRUE, &onTouchKey);
        emscripten_set_touchend_callback(key.target, data, EM_TRUE, &onTouchKey);
        emscripten_set_touchcancel_callback(key.target, data, EM_TRUE, &onTouchKey);
    }
    emscripten_set_focus_callback(window, nullptr, EM_TRUE, &onPageFocus);
    emscripten_set_blur_callback(window, nullptr, EM_TRUE, &onPageFocus);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, &onVisibility);
    emscripten_set_resize_callback(window, nullptr, EM_FALSE, &onResize);
}

// The game opens its screen: the canvas comes up black under the title.
int openCanvas(int, int) {
    pageOpened(windowTitle.c_str());
    return 0;
}

}  // namespace

int runInWindow(const char* programPath, void (*game)()) {
    windowTitle = titleFromProgramPath(programPath ? programPath : "");
    if (windowTitle.empty()) {
        windowTitle = "tilewalker";
    }
    pointer.pageFocused = pageHasFocus() != 0;
    listen();
    layOut();
    setWindowHooks(WindowHooks{&openCanvas, &notePageChanged});
    game();
    setWindowHooks(WindowHooks{});
    emscripten_html5_remove_all_event_listeners();
    pageEnded();
    return 0;
}

}  // namespace platform

// The page drops a game it no longer shows (another world was opened): its events stop here,
// and its next rest never ends (rest.cpp).
extern "C" EMSCRIPTEN_KEEPALIVE void stopListening() {
    emscripten_html5_remove_all_event_listeners();
}

// Whether the game would read a key as held now: for the browser's console and the page's
// tests, which have no other way to see that a lost focus let go of a key the game ignores.
extern "C" EMSCRIPTEN_KEEPALIVE int keyIsHeld(int scanCode) {
    return platform::keyHeld(scanCode) ? 1 : 0;
}
