// What the play tests share: solid pictures so that a frame shows, a watch on page 0 that tells
// frames from the death screen, and seeds that make the enemies' draws come out as a case needs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/testing.h"
#include "world/random_source.h"
#include "world/world.h"

namespace play {

using platform::Pixel;

// None of them white, so white on page 0 can only be the death texts.
constexpr Pixel groundColour = 0xFF2040A0;
constexpr Pixel playerColour = 0xFFC03020;
constexpr Pixel enemyColour = 0xFF20C040;

inline Image loadedImage(const std::string& name) {
    Image image = platform::createImage(32, 32);
    platform::loadBmp("data\\" + name, image);
    return image;
}

// Ground "0" on every cell, and solid pictures for the ground, the player and enemy kind 0. The
// files are all written before the first is read, as the game lists its data folder once.
inline void paintWorld() {
    harness::DataFolder folder;
    folder.picture("t0.bmp", groundColour);
    folder.picture("guy.bmp", playerColour);
    folder.picture("0.bmp", enemyColour);
    tileImages[0] = loadedImage("t0.bmp");
    playerImage = loadedImage("guy.bmp");
    enemyTypes[0].image = loadedImage("0.bmp");
    for (auto& column : worldMap) {
        column.fill(tileCode('0'));
    }
}

inline bool whiteIn(int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (harness::pixel(x, y) == platform::white) {
                return true;
            }
        }
    }
    return false;
}

inline bool diedTextShown() { return whiteIn(20, 20, 91, 27); }
inline bool okayTextShown() { return whiteIn(40, 100, 71, 107); }

enum class Shown { frame, diedText, okayText };

struct PageChange {
    double time;
    int32_t playerX, playerY;
    Shown shown;
};

// Every change to page 0, seen from the window side's hook: when it came on the virtual clock,
// where the player stood and what the page showed. One watch at a time.
class PageWatch {
public:
    PageWatch() {
        current() = this;
        platform::WindowHooks hooks;
        hooks.shownPageChanged = &PageWatch::record;
        platform::setWindowHooks(hooks);
    }
    ~PageWatch() {
        platform::setWindowHooks({});
        current() = nullptr;
    }
    PageWatch(const PageWatch&) = delete;
    PageWatch& operator=(const PageWatch&) = delete;

    const std::vector<PageChange>& changes() const { return changes_; }

    int deathScreens() const {
        int count = 0;
        for (const auto& change : changes_) {
            count += change.shown == Shown::okayText;
        }
        return count;
    }

    std::vector<double> frameTimes() const {
        std::vector<double> times;
        for (const auto& change : changes_) {
            if (change.shown == Shown::frame) {
                times.push_back(change.time);
            }
        }
        return times;
    }

private:
    static PageWatch*& current() {
        static PageWatch* watch = nullptr;
        return watch;
    }

    static void record() {
        Shown shown = okayTextShown()   ? Shown::okayText
                      : diedTextShown() ? Shown::diedText
                                        : Shown::frame;
        current()->changes_.push_back({platform::virtualTime(), playerX, playerY, shown});
    }

    std::vector<PageChange> changes_;
};

// The enemies' actions by the draw: floor(5 * output / 32768).
enum Action : int { step = 0, alsoStep = 1, turnLeft = 2, turnRight = 3, standStill = 4 };

// The first seed whose draws, through the game's own generator, give these actions in order;
// -1 when none is found.
inline int32_t seedFor(const std::vector<int>& actions) {
    for (int32_t seed = 0; seed < (1 << 24); ++seed) {
        platform::seedRandom(seed);
        bool fits = true;
        for (int action : actions) {
            if (int(5 * drawRandom()) != action) {
                fits = false;
                break;
            }
        }
        if (fits) {
            return seed;
        }
    }
    ADD_FAILURE() << "no seed gives the wanted draws";
    return -1;
}

inline void seedDraws(const std::vector<int>& actions) { platform::seedRandom(seedFor(actions)); }

}  // namespace play
