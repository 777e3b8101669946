// What the platform's own units share: whether the screen is open, the page that drawing goes
// to, the tests' poll hook, and each unit's reset. Nothing outside src/platform includes this.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

bool screenIsOpen();
Pixel* drawingPage();
// Held while drawing on the drawing page, within `touched`: takes the page lock when that page
// is the shown one, and tells the window side afterwards what changed.
class DrawingOn {
public:
    explicit DrawingOn(const Rect& touched);
    ~DrawingOn();
    DrawingOn(const DrawingOn&) = delete;
    DrawingOn& operator=(const DrawingOn&) = delete;

private:
    bool shown_;
    Rect touched_;
};

// Whether a copy from the drawing page onto the shown page has anything to do: the screen is
// open and the two are different pages.
bool pagesApart();
// Held while the drawing page is copied onto the shown page in `rects` (or drawn on both):
// takes the page lock, and afterwards counts the write and tells the window side what changed.
class CopyingToShown {
public:
    CopyingToShown(const Rect* rects, int count);
    ~CopyingToShown();
    CopyingToShown(const CopyingToShown&) = delete;
    CopyingToShown& operator=(const CopyingToShown&) = delete;

    Pixel* shownPage() const;

private:
    const Rect* rects_;
    int count_;
};

// Opens a data file for reading; -1 when it is not there or cannot be read, with a line on
// standard error in the second case.
int openDataFile(const std::string& name);
// The folder a test or fuzzer holds in memory in place of the data folder, or null; and the bytes
// it holds under a data file name, found as the data folder would find it.
struct MemoryFolder;
const MemoryFolder* memoryFolderInUse();
std::optional<std::string_view> memoryFileBytes(const MemoryFolder& folder,
                                                const std::string& name);
// False once the player has held Esc during loading: reads then end early.
bool readsGoOn();

// Fills the top-left corner of a width x height picture from the data file `name` (as the game
// names it); 0 when the file filled it, -1 when it could not be read or was rejected.
int readPictureFile(const std::string& name, Pixel* pixels, int width, int height);

void runPollHook();  // the tests' hook, run on every clock read, wait, pause and input read

void resetScreen();
void resetImages();
void resetPictureFiles();
void resetInput();
void resetTiming();
void resetMoves();
void resetDataFolder();
void resetDataFiles();

}  // namespace platform
