// Keys and mouse as the window side reports them, kept for the game to read when it likes.
#include <array>
#include <atomic>
#include <mutex>

#include "platform/internal.h"
#include "platform/window_side.h"

namespace platform {

namespace {

constexpr int queueCapacity = 15;
constexpr int scanCodes = 512;

std::mutex inputMutex;
std::array<std::string, queueCapacity> queue;  // a ring: oldest at queueHead
int queueHead = 0;
int queueLength = 0;
// Kept outside inputMutex: each flag is read and written by itself, so relaxed atomics are enough
// and no order between keys is promised.
std::array<std::atomic<bool>, scanCodes> held{};
MouseState mouse;

}  // namespace

void postKey(const std::string& text) {
    std::lock_guard<std::mutex> lock(inputMutex);
    if (queueLength == queueCapacity) {
        // With head 3 and length 15, the head moves to 4 and the length to 14, so the new text
        // lands in slot (4 + 14) % 15 = 3, the one just given up.
        queueHead = (queueHead + 1) % queueCapacity;
        --queueLength;
    }
    queue[(queueHead + queueLength) % queueCapacity] = text;
    ++queueLength;
}

std::string readKey() {
    // Runs before the lock is taken: a hook that posts input locks inputMutex itself, and that
    // mutex cannot be locked twice by one thread.
    runPollHook();
    std::lock_guard<std::mutex> lock(inputMutex);
    if (queueLength == 0) {
        return {};
    }
    std::string text = std::move(queue[queueHead]);
    queueHead = (queueHead + 1) % queueCapacity;
    --queueLength;
    return text;
}

void setKeyHeld(int scanCode, bool down) {
    if (scanCode >= 0 && scanCode < scanCodes) {
        held[scanCode].store(down, std::memory_order_relaxed);
    }
}

void releaseAllKeys() {
    for (auto& key : held) {
        key.store(false, std::memory_order_relaxed);
    }
}

bool keyHeld(int scanCode) {
    runPollHook();
    // The range test comes first, so a code outside 0 to 511 reads as not held and never indexes
    // the array.
    return scanCode >= 0 && scanCode < scanCodes && held[scanCode].load(std::memory_order_relaxed);
}

void setMouse(const MouseState& state) {
    std::lock_guard<std::mutex> lock(inputMutex);
    mouse = state;
}

MouseState readMouse() {
    runPollHook();
    std::lock_guard<std::mutex> lock(inputMutex);
    return mouse;
}

void resetInput() {
    std::lock_guard<std::mutex> lock(inputMutex);
    // Old texts stay in their slots, but with length 0 none is read before postKey overwrites it.
    queueHead = queueLength = 0;
    mouse = MouseState{};
    for (auto& key : held) {
        key.store(false, std::memory_order_relaxed);
    }
}

}  // namespace platform
