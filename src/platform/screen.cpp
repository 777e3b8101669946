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

constexpr Rect wholePage{0, 0, screenWidth, screenHeight};

alignas(64) Pixel pages[pageCount][screenWidth * screenHeight];
std::mutex pageMutex;
std::atomic<uint64_t> shownVersion{0};
WindowHooks hooks;
// Never set back, not even by a reset, so that a reading taken before one cannot match after it.
uint64_t writesTo[pageCount] = {};

// The last changes to the shown page, by version, each as the rectangles it touched (a change
// of more is kept as their bounding box). Written and read under the page lock.
constexpr int keptChanges = 16;
constexpr int rectsPerChange = 32;
struct Change {
    uint64_t version = 0;
    int count = 0;
    Rect rects[rectsPerChange];
};
Change changes[keptChanges];

struct Screen {
    bool open = false;
    int drawPage = 0;
    int shownPage = 0;
    int cursorColumn = 0;
    int cursorRow = 0;
};
Screen screen;

Rect boundingBox(const Rect* rects, int count) {
    int left = screenWidth, top = screenHeight, right = 0, bottom = 0;
    for (int i = 0; i < count; ++i) {
        left = std::min(left, rects[i].x);
        top = std::min(top, rects[i].y);
        right = std::max(right, rects[i].x + rects[i].width);
        bottom = std::max(bottom, rects[i].y + rects[i].height);
    }
    return Rect{left, top, right - left, bottom - top};
}

// The same area in fewer rectangles: one joined to the next when that one continues it to the
// right, then one joined to an earlier one that it continues downwards. Cells copied row after
// row come out as a rectangle for each block of them.
std::vector<Rect>& joined(const Rect* rects, int count) {
    static std::vector<Rect> out;
    out.clear();
    for (int i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        if (r.width <= 0 || r.height <= 0) {
            continue;
        }
        if (!out.empty()) {
            Rect& last = out.back();
            if (last.y == r.y && last.height == r.height && last.x + last.width == r.x) {
                last.width += r.width;
                continue;
            }
        }
        out.push_back(r);
    }
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const Rect& r = out[i];
        auto above = std::find_if(out.begin(), out.begin() + long(kept), [&](const Rect& a) {
            return a.x == r.x && a.width == r.width && a.y + a.height == r.y;
        });
        if (above != out.begin() + long(kept)) {
            above->height += r.height;
        } else {
            out[kept++] = r;
        }
    }
    out.resize(kept);
    return out;
}

// Under the page lock: a new version of the shown page, touched in these rectangles only.
void recordShownChange(const Rect* rects, int count) {
    const std::vector<Rect>& touched = joined(rects, count);
    if (touched.empty()) {
        return;
    }
    uint64_t version = shownVersion.load(std::memory_order_relaxed) + 1;
    Change& change = changes[version % keptChanges];
    change.version = version;
    if (touched.size() > size_t(rectsPerChange)) {
        change.rects[0] = boundingBox(touched.data(), int(touched.size()));
        change.count = 1;
    } else {
        std::copy(touched.begin(), touched.end(), change.rects);
        change.count = int(touched.size());
    }
    shownVersion.store(version, std::memory_order_release);
}

// After every change to the shown page, outside the lock, so the window side learns of it.
void tellWindowSide() {
    if (hooks.shownPageChanged) {
        hooks.shownPageChanged();
    }
}

void shownPageChangedWhole() {
    {
        std::lock_guard<std::mutex> lock(pageMutex);
        recordShownChange(&wholePage, 1);
    }
    tellWindowSide();
}

void blackenPages() {
    std::lock_guard<std::mutex> lock(pageMutex);
    for (int page = 0; page < pageCount; ++page) {
        std::fill(std::begin(pages[page]), std::end(pages[page]), black);
        ++writesTo[page];
    }
}

// A call to memcpy for each row of a cell would cost more than the row itself: widths of whole
// 8-pixel blocks go in fixed 32-byte moves.
void copyRows(Pixel* to, const Pixel* from, int width, int height) {
    for (int y = 0; y < height; ++y, to += screenWidth, from += screenWidth) {
        if (width % 8 != 0) {
            std::memcpy(to, from, sizeof(Pixel) * size_t(width));
            continue;
        }
        for (int x = 0; x < width; x += 8) {
            std::memcpy(to + x, from + x, 32);
        }
    }
}

// Rows that lie end to end: the first filled, then copied onto the rest in doubling blocks,
// which measured faster than filling pixel by pixel.
void fillWholeRows(Pixel* first, int rows, Pixel colour) {
    std::fill(first, first + screenWidth, colour);
    size_t done = screenWidth;
    size_t all = size_t(rows) * screenWidth;
    while (done < all) {
        size_t count = std::min(done, all - done);
        std::memcpy(first + done, first, sizeof(Pixel) * count);
        done += count;
    }
}

// A rectangle of the page cut to the screen; empty when nothing of it lies on the screen.
Rect onScreen(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, screenWidth);
    bottom = std::min<int64_t>(bottom, screenHeight);
    if (left >= right || top >= bottom) {
        return Rect{};
    }
    return Rect{int(left), int(top), int(right - left), int(bottom - top)};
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
    std::memmove(page, page + 8 * screenWidth, sizeof(Pixel) * screenWidth * (screenHeight - 8));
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

uint64_t pageWrites(int page) { return writesTo[std::clamp(page, 0, pageCount - 1)]; }

void shownPageChangesSince(uint64_t since, std::vector<Rect>& out) {
    uint64_t now = shownVersion.load(std::memory_order_acquire);
    if (since >= now) {
        return;
    }
    if (now - since > uint64_t(keptChanges)) {
        out.push_back(wholePage);
        return;
    }
    for (uint64_t version = since + 1; version <= now; ++version) {
        const Change& change = changes[version % keptChanges];
        out.insert(out.end(), change.rects, change.rects + change.count);
    }
}

DrawingOn::DrawingOn(const Rect& touched)
    : shown_(screen.drawPage == screen.shownPage), touched_(touched) {
    if (shown_) {
        pageMutex.lock();
    }
}

DrawingOn::~DrawingOn() {
    ++writesTo[screen.drawPage];
    if (shown_) {
        recordShownChange(&touched_, touched_.width > 0 && touched_.height > 0 ? 1 : 0);
        pageMutex.unlock();
        tellWindowSide();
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
    shownPageChangedWhole();
    return status;
}

void setPages(int drawPage, int shownPage) {
    int previousShown = screen.shownPage;
    screen.drawPage = std::clamp(drawPage, 0, pageCount - 1);
    screen.shownPage = std::clamp(shownPage, 0, pageCount - 1);
    if (screen.open && screen.shownPage != previousShown) {
        shownPageChangedWhole();
    }
}

void copyPage() {
    if (!screen.open || screen.drawPage == screen.shownPage) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(pageMutex);
        std::memcpy(pages[screen.shownPage], pages[screen.drawPage], sizeof(pages[0]));
        ++writesTo[screen.shownPage];
        recordShownChange(&wholePage, 1);
    }
    tellWindowSide();
}

bool pagesApart() { return screen.open && screen.drawPage != screen.shownPage; }

CopyingToShown::CopyingToShown(const Rect* rects, int count) : rects_(rects), count_(count) {
    pageMutex.lock();
}

CopyingToShown::~CopyingToShown() {
    if (count_ > 0) {
        ++writesTo[screen.shownPage];
    }
    recordShownChange(rects_, count_);
    pageMutex.unlock();
    tellWindowSide();
}

Pixel* CopyingToShown::shownPage() const { return pages[screen.shownPage]; }

void copyPageRects(const Rect* rects, int count) {
    if (!pagesApart()) {
        return;
    }
    CopyingToShown copying(rects, count);
    const Pixel* from = pages[screen.drawPage];
    Pixel* to = copying.shownPage();
    for (int i = 0; i < count; ++i) {
        Rect r = onScreen(rects[i].x, rects[i].y, int64_t(rects[i].x) + rects[i].width,
                          int64_t(rects[i].y) + rects[i].height);
        if (r.width == screenWidth) {  // whole rows lie end to end: one copy
            size_t first = size_t(r.y) * screenWidth;
            std::memcpy(to + first, from + first, sizeof(Pixel) * screenWidth * r.height);
            continue;
        }
        size_t first = size_t(r.y) * screenWidth + r.x;
        copyRows(to + first, from + first, r.width, r.height);
    }
}

void printLine(const std::string& text) {
    if (!screen.open) {
        return;
    }
    DrawingOn guard(wholePage);  // the console may scroll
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
    DrawingOn guard(onScreen(x, y, x + 8 * int64_t(text.size()), int64_t(y) + 8));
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
    DrawingOn guard(Rect{left, top, right - left + 1, bottom - top + 1});
    Pixel* page = drawingPage();
    if (left == 0 && right == screenWidth - 1) {
        fillWholeRows(page + top * screenWidth, bottom - top + 1, colour);
        return;
    }
    for (int y = top; y <= bottom; ++y) {
        std::fill(page + y * screenWidth + left, page + y * screenWidth + right + 1, colour);
    }
}

void resetScreen() {
    std::lock_guard<std::mutex> lock(pageMutex);
    for (int page = 0; page < pageCount; ++page) {
        std::fill(std::begin(pages[page]), std::end(pages[page]), 0);
        ++writesTo[page];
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
