// Prints which pixels a text lights when the game draws it (one line per pixel row, "#" lit,
// "." not), so that a capture of the real window can be held against it pixel by pixel.
// Usage: text-mask TEXT
#include <cstdio>
#include <string>

#include "platform/testing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: text-mask TEXT\n");
        return 1;
    }
    std::string text = argv[1];
    platform::openScreen();
    platform::drawText(0, 0, text);
    const platform::Pixel* page = platform::pagePixels(0);
    for (int y = 0; y < 8; ++y) {
        std::string row;
        for (size_t x = 0; x < text.size() * 8; ++x) {
            row += page[y * platform::screenWidth + x] == platform::white ? '#' : '.';
        }
        std::puts(row.c_str());
    }
    return 0;
}
