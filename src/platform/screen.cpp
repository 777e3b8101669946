// The two in-memory pages, console text and rectangle fills; the window side only ever reads
// page 0 from here.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/font8x8.h"
#include "platform/internal.h"
#include "platform/window_side.h"

namespace platform {

namespace {

constexpr int pageCount = 2;
constexpr int textColumns = screenWidth / 8;
constexpr int textRows = screenHeight / 8;

Pixel pages[pageCount][screenWidth * screenHeight];
std::mutex pageMutex;
std::atomic<uint64_t> shownVersion{0};
WindowHooks hooks;

struct Screen {
    bool open = false;
    int drawPage = 0;
    int shownPage = 0;
    int cursorColumn = 0;
    int cursorRow = 0;
};
Screen screen;

// Every change to the shown page goes through here, so the window side learns of it.
void shownPageChanged() {
    shownVersion.fetch_add(1, std::memory_order_release);
    if (hooks.shownPageChanged) {
        hooks.shownPageChanged();
    }
}

void blackenPages() {
    std::lock_guard<std::mutex> lock(pageMutex);
    for (auto& page : pages) {
        std::fill(std::begin(page), std::end(page), black);
    }
}

void drawGlyph(Pixel* page, int x, int y, unsigned char c, Pixel colour, bool withBackground) {
    const unsigned char* rows = glyphRows(c);
    for (int row = 0; row < 8; ++row) {
        int py = y + row;
        if (py < 0 || py >= screenHeight) {
            continue;
        }
        for (int column = 0; column < 8; ++column) {
            int px = x + column;
            if (px < 0 || px >= screenWidth) {
                continue;
            }
            bool lit = rows[row] & (0x80 >> column);
            if (lit) {
                page[py * screenWidth + px] = colour;
            } else if (withBackground) {
                page[py * screenWidth + px] = black;
            }
        }
    }
}

// The console scrolls by one text row when the cursor runs off the bottom.
void scrollText(Pixel* page) {
    std::memmove(page, page + 8 * screenWidth,
                 sizeof(Pixel) * screenWidth * (screenHeight - 8));
    std::fill(page + (screenHeight - 8) * screenWidth, page + screenHeight * screenWidth, black);
    screen.cursorRow = textRows - 1;
}

void newTextRow(Pixel* page) {
    screen.cursorColumn = 0;
    if (++screen.cursorRow >= textRows) {
        scrollText(page);
    }
}

}  // namespace

bool screenIsOpen() { return screen.open; }
Pixel* drawingPage() { return pages[screen.drawPage]; }
std::mutex& pageLock() { return pageMutex; }
uint64_t shownPageVersion() { return shownVersion.load(std::memory_order_acquire); }
const Pixel* pagePixels(int page) { return pages[std::clamp(page, 0, pageCount - 1)]; }
void setWindowHooks(const WindowHooks& windowHooks) { hooks = windowHooks; }

DrawingOn::DrawingOn() : shown_(screen.drawPage == screen.shownPage) {
    if (shown_) {
        pageMutex.lock();
    }
}

DrawingOn::~DrawingOn() {
    if (shown_) {
        pageMutex.unlock();
        shownPageChanged();
    }
}

int openScreen(const ScreenMode& mode) {
    if (mode.width != screenWidth || mode.height != screenHeight || mode.bitsPerPixel != 32 ||
        mode.pages != pageCount) {
        return -1;
    }
    blackenPages();
    screen = Screen{};
    screen.open = true;
    int status = hooks.openWindow ? hooks.openWindow(mode.width, mode.height) : 0;
    shownPageChanged();
    return status;
}

void setPages(int drawPage, int shownPage) {
    int previousShown = screen.shownPage;
    screen.drawPage = std::clamp(drawPage, 0, pageCount - 1);
    screen.shownPage = std::clamp(shownPage, 0, pageCount - 1);
    if (screen.open && screen.shownPage != previousShown) {
        shownPageChanged();
    }
}

void copyPage() {
    if (!screen.open || screen.drawPage == screen.shownPage) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(pageMutex);
        std::memcpy(pages[screen.shownPage], pages[screen.drawPage], sizeof(pages[0]));
    }
    shownPageChanged();
}

void printLine(const std::string& text) {
    if (!screen.open) {
        return;
    }
    DrawingOn guard;
    Pixel* page = drawingPage();
    for (unsigned char c : text) {
        drawGlyph(page, screen.cursorColumn * 8, screen.cursorRow * 8, c, white, true);
        if (++screen.cursorColumn >= textColumns) {
            newTextRow(page);
        }
    }
    newTextRow(page);
}

void drawText(int x, int y, const std::string& text, Pixel colour) {
    if (!screen.open) {
        return;
    }
    DrawingOn guard;
    Pixel* page = drawingPage();
    for (unsigned char c : text) {
        drawGlyph(page, x, y, c, colour, false);
        x += 8;
    }
}

void fillRect(int x1, int y1, int x2, int y2, Pixel colour) {
    if (!screen.open) {
        return;
    }
    int left = std::max(std::min(x1, x2), 0);
    int right = std::min(std::max(x1, x2), screenWidth - 1);
    int top = std::max(std::min(y1, y2), 0);
    int bottom = std::min(std::max(y1, y2), screenHeight - 1);
    if (left > right || top > bottom) {
        return;
    }
    DrawingOn guard;
    Pixel* page = drawingPage();
    for (int y = top; y <= bottom; ++y) {
        std::fill(page + y * screenWidth + left, page + y * screenWidth + right + 1, colour);
    }
}

void resetScreen() {
    std::lock_guard<std::mutex> lock(pageMutex);
    for (auto& page : pages) {
        std::fill(std::begin(page), std::end(page), 0);
    }
    screen = Screen{};
}

std::string titleFromProgramPath(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

}  // namespace platform
