// One frame of the game: the map around the player, overlays on their ground, the player, the
// enemies in view and the black strip, built on page 1 and copied onto page 0, where only the
// screen cells whose drawings changed since the last frame are drawn and copied again.
#include "display/frame.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int stripTop = 416;

}  // namespace

// A frame is, for each screen cell, its stack of pictures (ground, own code, player, enemies in
// table order) drawn over what page 1 held there; then the black strip, and page 1 onto page 0.
// Why drawing only the cells whose stacks changed gives the very pixels of drawing every cell:
// - Every picture the frame draws lies on one screen cell: the game's pictures are one cell in
//   size and drawn at whole cells, and the cells of the view's last column lie off the screen.
//   So cells do not touch one another.
// - A pixel after a stack is that of the last picture in it that is not key colour there, and
//   it is left as it was where every picture is key colour. Hence a picture drawn again later
//   in the same stack makes its earlier draw count for nothing (A B A draws as B A), and a stack
//   drawn twice gives what it gave once. Only the last draw of each picture is kept.
// - Page 1 is never cleared. If nothing but the last frame drew on it and no picture changed
//   since, a cell holds what its last stack left there, so drawing the same stack again would
//   change nothing: such a cell is skipped. A cell whose stack changed is drawn over what page 1
//   holds, the last frame's pixels, which after a move of the view belonged to another map cell
//   and show through key colour exactly as when every cell is drawn. The strip stays black.
// - Page 0 already holds page 1 as the last frame left it, unless something drew on page 0
//   since (the death screen's texts), so copying the changed cells is the whole copy; otherwise
//   every cell is drawn again (which changes nothing on page 1) and copied with the strip: the
//   cells and the strip make the whole page.
// Anything else (another drawing on page 1, a changed picture, the first frame) makes every cell
// count as changed, the strip filled again, and the copy whole.
namespace {

constexpr int screenColumns = platform::screenWidth / cellPixels;  // the 21st is off the screen
constexpr int screenCells = screenColumns * viewRows;

// The pictures drawn on one screen cell, in order, each only once (at its last draw): a ground,
// a code, the player and at most one of each enemy kind.
struct CellStack {
    static constexpr int capacity = 3 + kindSlots;
    int count = 0;
    int32_t ids[capacity] = {};

    void draw(Image image) {
        if (image.id == 0) {
            return;
        }
        int32_t* end = ids + count;
        int32_t* earlier = std::find(ids, end, image.id);
        if (earlier != end) {
            std::copy(earlier + 1, end, earlier);
            --count;
        }
        ids[count++] = image.id;
    }

    // By hand: std::equal on these few ids became a call to memcmp for every cell.
    bool operator==(const CellStack& other) const {
        if (count != other.count) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            if (ids[i] != other.ids[i]) {
                return false;
            }
        }
        return true;
    }
};

using Stacks = std::array<CellStack, screenCells>;

// What the last frame drew, and the counts that say whether the pages and pictures are still as
// it left them.
struct LastFrame {
    bool cellsKnown = false;
    uint64_t page0Writes = 0;
    uint64_t page1Writes = 0;
    uint64_t pictureChanges = 0;
};
LastFrame last;
std::array<Stacks, 2> stacksByTurns;  // the last frame's and this one's, by turns
int lastStacks = 0;

int cellIndex(int64_t column, int64_t row) { return int(row) * screenColumns + int(column); }

bool onScreen(int64_t column, int64_t row) {
    return column >= 0 && column < screenColumns && row >= 0 && row < viewRows;
}

// The frame's draws, cell by cell, leaving out what lies off the screen. Column after column, as
// the map holds its cells: each column of the view is read in one stretch.
void stackCells(const ViewWindow& view, Stacks& stacks) {
    for (int column = 0; column < screenColumns; ++column) {
        int64_t x = int64_t(view.left) + column;
        const TileCode* mapColumn = x >= 0 && x < mapSize ? worldMap[size_t(x)].data() : nullptr;
        for (int row = 0; row < viewRows; ++row) {
            CellStack& stack = stacks[cellIndex(column, row)];
            stack.count = 0;
            int64_t y = int64_t(view.top) + row;
            // Positions outside the map hold no code, so a cell off the map draws nothing.
            TileCode code = mapColumn && y >= 0 && y < mapSize ? mapColumn[y] : TileCode{};
            if (isOverlay(code)) {
                int ground = groundDigitFor(int32_t(x), int32_t(y));
                stack.draw(tileImageFor(tileCode(char('0' + ground))));
            }
            stack.draw(tileImageFor(code));
        }
    }
    int64_t playerColumn = int64_t(playerX) - view.left;
    int64_t playerRow = int64_t(playerY) - view.top;
    if (onScreen(playerColumn, playerRow)) {
        stacks[cellIndex(playerColumn, playerRow)].draw(playerImage);
    }
    for (const Enemy& enemy : enemies) {
        bool namesKind = enemy.typeIndex >= 0 && enemy.typeIndex < kindSlots;
        if (enemy.active != 1 || !namesKind || !view.contains(enemy.x, enemy.y)) {
            continue;
        }
        int64_t column = int64_t(enemy.x) - view.left;
        if (column < screenColumns) {
            stacks[cellIndex(column, int64_t(enemy.y) - view.top)].draw(
                enemyTypes[enemy.typeIndex].image);
        }
    }
}

// The cells whose stacks changed, or every cell, row after row, as the stacks of pictures to
// draw there: the first `count` of `changed`, which only grows (clearing its entries cost more
// than filling them).
int findChangedCells(const Stacks& before, const Stacks& now, bool everyCell,
                     std::vector<platform::PictureStack>& changed) {
    static_assert(CellStack::capacity <= platform::PictureStack::capacity);
    changed.resize(screenCells + 1);  // room for the strip after every cell
    int count = 0;
    for (int cell = 0; cell < screenCells; ++cell) {
        if (!everyCell && before[cell] == now[cell]) {
            continue;
        }
        platform::PictureStack& stack = changed[size_t(count++)];
        stack.area = {cell % screenColumns * cellPixels, cell / screenColumns * cellPixels,
                      cellPixels, cellPixels};
        stack.count = now[cell].count;
        for (int i = 0; i < stack.count; ++i) {
            stack.images[i] = Image{now[cell].ids[i]};
        }
    }
    return count;
}

}  // namespace

void drawFrame() {
    const Stacks& before = stacksByTurns[lastStacks];
    Stacks& now = stacksByTurns[1 - lastStacks];
    stackCells(viewWindow(), now);
    bool pageOneAsLeft = last.cellsKnown && platform::pageWrites(1) == last.page1Writes &&
                         platform::pictureChanges() == last.pictureChanges;
    bool pageZeroAsLeft = pageOneAsLeft && platform::pageWrites(0) == last.page0Writes;
    static std::vector<platform::PictureStack> changed;
    int count = findChangedCells(before, now, !pageZeroAsLeft, changed);
    platform::setPages(1, 0);
    if (!pageOneAsLeft) {
        platform::fillRect(0, stripTop, platform::screenWidth - 1, platform::screenHeight - 1,
                           platform::black);
    }
    if (!pageZeroAsLeft) {
        // Page 0 must not show these cells beside what else was drawn on it: the strip goes
        // over with every cell, and the cells and the strip make the whole page.
        changed[size_t(count++)] = platform::PictureStack{
            {0, stripTop, platform::screenWidth, platform::screenHeight - stripTop}, 0, {}};
    }
    platform::drawStacksAndCopy(changed.data(), count);
    platform::setPages(0, 0);
    lastStacks = 1 - lastStacks;
    last = LastFrame{true, platform::pageWrites(0), platform::pageWrites(1),
                     platform::pictureChanges()};
}
