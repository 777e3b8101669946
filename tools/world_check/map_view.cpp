// The loaded map as the player will see it: empty cells he can reach, cells in view that
// nothing is drawn on, and enemies that meet him at the start point.
#include <climits>

#include "check.h"
#include "world/view.h"

namespace worldcheck {

namespace {

// Cells in view of some reachable cell that draw nothing: empty, or past the map's right and
// bottom edges, where the view is not held in. One finding per row.
Findings undrawnInView(const Reach& reach, const MapScan& scan) {
    // Only the rectangle the views cover is counted: small for a small world.
    int64_t left = INT64_MAX, top = INT64_MAX, right = -1, bottom = -1;
    for (auto [x, y] : reach.cells()) {
        ViewWindow v = viewWindowAround(x, y);
        left = std::min<int64_t>(left, v.left);
        top = std::min<int64_t>(top, v.top);
        right = std::max<int64_t>(right, v.right);
        bottom = std::max<int64_t>(bottom, v.bottom);
    }
    Findings rows;
    if (right < 0) {
        return rows;
    }
    const int64_t width = right - left + 1, height = bottom - top + 1;
    std::vector<int32_t> marks(size_t((width + 1) * (height + 1)), 0);
    auto at = [&](int64_t x, int64_t y) -> int32_t& {
        return marks[size_t((y - top) * (width + 1) + (x - left))];
    };
    // Each view adds one rectangle to a table of differences; its running sums are the cover.
    for (auto [x, y] : reach.cells()) {
        ViewWindow v = viewWindowAround(x, y);
        ++at(v.left, v.top);
        --at(int64_t(v.right) + 1, v.top);
        --at(v.left, int64_t(v.bottom) + 1);
        ++at(int64_t(v.right) + 1, int64_t(v.bottom) + 1);
    }
    for (int64_t y = top; y <= bottom + 1; ++y) {
        for (int64_t x = left; x <= right + 1; ++x) {
            at(x, y) += (x > left ? at(x - 1, y) : 0) + (y > top ? at(x, y - 1) : 0) -
                        (x > left && y > top ? at(x - 1, y - 1) : 0);
        }
    }
    for (int64_t y = top; y <= bottom; ++y) {
        int64_t first = -1, last = -1, count = 0;
        for (int64_t x = left; x <= right; ++x) {
            bool drawn = x < mapSize && y < mapSize && !cellAt(int32_t(x), int32_t(y)).empty();
            if (at(x, y) > 0 && !drawn) {
                first = first < 0 ? x : first;
                last = x;
                ++count;
            }
        }
        if (count == 0) {
            continue;
        }
        std::string why;
        if (y >= mapSize) {
            why = "below the map's last row";
        } else if (size_t(y) >= scan.lineLengths.size()) {
            why = "the file has no line for this row";
        } else {
            why = "its line has " + std::to_string(scan.lineLengths[size_t(y)]) + " characters";
        }
        rows.add("row " + std::to_string(y) + ": " + std::to_string(count) + " cells from column " +
                 std::to_string(first) + " to " + std::to_string(last) + " (" + why + ")");
    }
    return rows;
}

}  // namespace

void warnAboutTheMap(Report& report, const Reach& reach, const MapScan& scan) {
    if (insideMap(spawnX, spawnY) && cellAt(spawnX, spawnY).empty()) {
        report.warn("start-on-empty-cell",
                    "the start point " + position(spawnX, spawnY) +
                        " is an empty cell: nothing is drawn under the player, so he stands on "
                        "black and old frames show through; put a ground digit (0 to 4) there",
                    {}, {"map.txt"});
    }
    Findings empty;
    for (auto [x, y] : reach.cells()) {
        if (cellAt(x, y).empty()) {
            empty.addMade([x = x, y = y] { return position(x, y); });
        }
    }
    if (empty.total > 0) {
        report.warn("reachable-empty-cells",
                    "empty cells the player can reach: nothing is drawn on them, so he walks on "
                    "black and old frames show through; fill them with a ground digit (0 to 4) "
                    "or wall them off (nearest first)",
                    empty, {"map.txt"});
    }
    Findings undrawn = undrawnInView(reach, scan);
    if (undrawn.total > 0) {
        report.warn("undrawn-cells-in-view",
                    "rows where the view from a reachable cell shows cells that nothing is drawn "
                    "on (past the end of a short line, below the last line, or past the map's "
                    "edge): black, with old frames showing through; make those lines long enough, "
                    "or keep the player 10 columns and 6 rows away from them with walls",
                    undrawn, {"map.txt"});
    }
}

// Enemies on the start point, and those that can walk there while the player waits on it: they
// move only inside his view, one step at a time, onto cells that do not block.
void warnAboutEnemiesAtTheStart(Report& report) {
    if (!insideMap(spawnX, spawnY)) {
        return;
    }
    bool enterable = !cellBlocks(spawnX, spawnY);  // else a step onto it is undone
    ViewWindow view = viewWindowAround(spawnX, spawnY);
    Reach walk(spawnX, spawnY, Moves::steps,
               [&](int32_t x, int32_t y) { return view.contains(x, y); });
    Findings onStart, walking;
    for (int i = 0; i < enemySlots; ++i) {
        const Enemy& e = enemies[i];
        if (!e.active || !view.contains(e.x, e.y)) {
            continue;
        }
        std::string where = "enemy " + std::to_string(i) + " at " + position(e.x, e.y);
        bool besideReach = walk.contains(e.x, e.y) || walk.contains(movedBy(e.x, 1), e.y) ||
                           walk.contains(movedBy(e.x, -1), e.y) ||
                           walk.contains(e.x, movedBy(e.y, 1)) ||
                           walk.contains(e.x, movedBy(e.y, -1));
        if (e.x == spawnX && e.y == spawnY) {
            onStart.add(where);
        } else if (enterable && besideReach) {
            walking.add(where);
        }
    }
    if (onStart.total > 0) {
        report.warn("enemy-on-start",
                    "enemies on the start point: the player is killed on the first frame, and "
                    "again right after each \"Okay\"; move them off it",
                    onStart, {"map.txt", "enemyloc.txt"});
    }
    if (walking.total > 0) {
        report.warn("enemy-reaches-start",
                    "enemies in view of the start point that can walk onto it: the player can be "
                    "killed moments after the start, and right after \"Okay\"; move them out of "
                    "view of the start (over 10 columns or 6 rows away) or wall them off",
                    walking, {"map.txt", "enemyloc.txt"});
    }
}

}  // namespace worldcheck
