// The built-in font: every printable character has a glyph of its own and every other byte draws
// as blank, so text on screen is legible and never reads outside the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "platform/font8x8.h"

namespace {

using Rows = std::array<unsigned char, 8>;

Rows rowsOf(int c) {
    const unsigned char* rows = platform::glyphRows(static_cast<unsigned char>(c));
    Rows copy{};
    std::copy(rows, rows + 8, copy.begin());
    return copy;
}

bool isBlank(const Rows& rows) {
    return std::all_of(rows.begin(), rows.end(), [](unsigned char row) { return row == 0; });
}

TEST(FontTest, SpaceIsBlankAndEveryOtherPrintableGlyphIsLitAndItsOwn) {
    EXPECT_TRUE(isBlank(rowsOf(' ')));
    std::map<Rows, char> seen;
    for (int c = '!'; c <= '~'; ++c) {
        Rows rows = rowsOf(c);
        EXPECT_FALSE(isBlank(rows)) << "glyph '" << char(c) << "' has no pixels";
        auto [earlier, isNew] = seen.emplace(rows, char(c));
        EXPECT_TRUE(isNew) << "'" << char(c) << "' looks the same as '" << earlier->second << "'";
    }
}

TEST(FontTest, BytesOutsidePrintableAsciiAreBlank) {
    for (int c = 0; c <= 255; ++c) {
        if (c >= ' ' && c <= '~') {
            continue;
        }
        EXPECT_TRUE(isBlank(rowsOf(c))) << "byte " << c;
    }
}

// The screen reads bit 7 as the leftmost pixel and row 0 as the top; a mirrored or flipped
// table would still pass the tests above.
TEST(FontTest, GlyphsStandUprightWithBitSevenOnTheLeft) {
    Rows ell = rowsOf('L');
    for (int row = 0; row < 7; ++row) {
        EXPECT_TRUE(ell[row] & 0x80) << "the stem of L is on the left, row " << row;
    }
    EXPECT_GT(ell[6], ell[0]) << "the foot of L is at the bottom and reaches right";
    EXPECT_EQ(ell[7], 0);

    Rows underscore = rowsOf('_');
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(underscore[row], 0) << "an underscore lies on the bottom row only, row " << row;
    }
    EXPECT_NE(underscore[7], 0);
}

}  // namespace
