// What only tests and checking tools use: a clock that moves when the game waits, a hook on
// every poll, the pictures' pixels, and the reset back to a just-started program. Tests feed
// input through the window side's doors, so that face comes with this one.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_side.h"

namespace platform {

// A clock that moves only when the game waits, and a hook run on every clock read, wait,
// pause and input read, from which a test script applies what is due at the virtual time.
void useVirtualClock(double start);
void useRealClock();
double virtualTime();
void setPollHook(std::function<void()> hook);

// Pictures: how many handles are live, and a picture's pixels (null for none).
int liveImageCount();
const Pixel* imagePixels(Image image);

// Runs `hook` with the game's name of each picture file once the file is open and before it is
// decoded, so that a test can change the file under the reader.
void setPictureOpenedHook(std::function<void(const std::string& name)> hook);

// Text files from memory in place of the data folder, for fuzzers: each entry's name as it would
// stand in the folder, and its bytes. Every read hands out at most readSize bytes, so that the
// ends of chunks fall inside small inputs. Null goes back to the folder.
struct MemoryFolder {
    std::vector<std::pair<std::string, std::string>> files;
    size_t readSize = 65536;
};
void useMemoryFolder(const MemoryFolder* folder);

// widestMoves() no wider than `bytes` (32, 16 or 8), so that tests check the paths of narrower
// processors and builds as well; 32, the start value, leaves the processor's own.
void limitMoves(int bytes);

// Back to a program that has just started, as the game sees it: no screen, no pictures, empty
// input, the real clock with no poll or picture hook, the processor's own moves, the data folder
// not yet looked for (and none in memory), loading not left and the random seed 1. Kept as they
// are: the window hooks, and the page write counts, picture changes and page versions, which
// only grow so that a reading taken before a reset cannot match one taken after it.
void resetPlatform();

}  // namespace platform
