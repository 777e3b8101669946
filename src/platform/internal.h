// What the platform's own units share: whether the screen is open, the page that drawing goes
// to, the tests' poll hook, and each unit's reset. Nothing outside src/platform includes this.
#pragma once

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

void runPollHook();  // the tests' hook, run on every clock read, wait, pause and input read

void resetScreen();
void resetImages();
void resetInput();
void resetTiming();
void resetDataFiles();

}  // namespace platform
