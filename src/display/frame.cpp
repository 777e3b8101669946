// One frame of the game: the map around the player, overlays on their ground, the player, the
// enemies in view and the black strip, built on page 1 and copied whole onto page 0.
#include "display/frame.h"

#include <algorithm>
#include <array>

#include "platform/platform.h"

namespace {

constexpr int groundDigits = 8;  // only "0" to "7" serve as ground
constexpr int stripTop = 416;
constexpr int overlaySlot = 10;  // what "r" looks up; it never holds a picture

// Positions outside the map hold no code, so a neighbour or cell off the map counts for nothing.
TileCode codeAt(int64_t x, int64_t y) {
    if (x < 0 || x >= mapSize || y < 0 || y >= mapSize) {
        return TileCode{};
    }
    return cellAt(int32_t(x), int32_t(y));
}

bool isOverlay(const TileCode& code) {
    return !code.empty() && (code.text[0] == '5' || code.text[0] == 'r');
}

double pixelFor(int64_t position, int32_t firstInView) {
    return double((position - firstInView) * cellPixels);
}

void drawCell(const ViewWindow& view, int64_t column, int64_t row) {
    TileCode code = codeAt(column, row);
    double px = pixelFor(column, view.left);
    double py = pixelFor(row, view.top);
    if (isOverlay(code)) {
        int ground = groundDigitFor(int32_t(column), int32_t(row));
        platform::drawImage(tileImageFor(tileCode(char('0' + ground))), px, py);
    }
    platform::drawImage(tileImageFor(code), px, py);
}

void drawCells(const ViewWindow& view) {
    for (int32_t i = 0; i < viewColumns; ++i) {
        for (int32_t j = 0; j < viewRows; ++j) {
            drawCell(view, int64_t(view.left) + i, int64_t(view.top) + j);
        }
    }
}

// In table order, so a later enemy covers an earlier one, and all of them the player.
void drawEnemies(const ViewWindow& view) {
    for (const Enemy& enemy : enemies) {
        bool namesKind = enemy.typeIndex >= 0 && enemy.typeIndex < kindSlots;
        if (enemy.active != 1 || !namesKind || !view.contains(enemy.x, enemy.y)) {
            continue;
        }
        platform::drawImage(enemyTypes[enemy.typeIndex].image, pixelFor(enemy.x, view.left),
                            pixelFor(enemy.y, view.top));
    }
}

}  // namespace

Image tileImageFor(const TileCode& code) {
    if (code.empty()) {
        return Image{};
    }
    char c = code.text[0];
    if (c >= '0' && c <= '9') {
        return tileImages[c - '0'];
    }
    if (c == 'r') {
        return tileImages[overlaySlot];
    }
    return Image{};
}

int groundDigitFor(int32_t x, int32_t y) {
    static constexpr int around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                         {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    std::array<int, groundDigits> counts{};
    for (const auto& step : around) {
        TileCode code = codeAt(int64_t(x) + step[0], int64_t(y) + step[1]);
        if (!code.empty() && code.text[0] >= '0' && code.text[0] < '0' + groundDigits) {
            ++counts[code.text[0] - '0'];
        }
    }
    // Only a greater count replaces the best, so a tie goes to the lower digit.
    int best = 0;
    for (int digit = 1; digit < groundDigits; ++digit) {
        if (counts[digit] > counts[best]) {
            best = digit;
        }
    }
    return best;
}

// Page 1 is never cleared: uncovered pixels keep what the last frame left there.
void drawFrame() {
    ViewWindow view = viewWindow();
    platform::setPages(1, 0);
    drawCells(view);
    platform::drawImage(playerImage, pixelFor(playerX, view.left), pixelFor(playerY, view.top));
    drawEnemies(view);
    platform::fillRect(0, stripTop, platform::screenWidth - 1, platform::screenHeight - 1,
                       platform::black);
    platform::copyPage();
    platform::setPages(0, 0);
}
