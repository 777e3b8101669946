// The screen's built-in 8 x 8 font: one fixed bitmap for each printable ASCII character.
#pragma once

namespace platform {

// The 8 rows of a glyph, top first; bit 7 of a row is its leftmost pixel. Bytes 32 to 126 have
// their own glyph; every other byte gets a blank one, so any text can be drawn.
const unsigned char* glyphRows(unsigned char c);

}  // namespace platform
