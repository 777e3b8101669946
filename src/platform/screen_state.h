// What the platform's own units share about the screen: whether it is open and the page that
// drawing goes to.
#pragma once

#include "platform/platform.h"

namespace platform {

bool screenIsOpen();
Pixel* drawingPage();
// Held while drawing on the drawing page: takes the page lock when that page is the shown one,
// and tells the window side afterwards.
class DrawingOn {
public:
    DrawingOn();
    ~DrawingOn();
    DrawingOn(const DrawingOn&) = delete;
    DrawingOn& operator=(const DrawingOn&) = delete;

private:
    bool shown_;
};
void resetScreen();
void resetImages();
void resetInput();
void resetTiming();

}  // namespace platform
