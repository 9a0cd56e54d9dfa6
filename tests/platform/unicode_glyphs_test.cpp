// The glyphs beyond code page 437 that tools/unifont rasterises: which
// characters get one, and the shapes of the block characters drawn from
// their geometry (so the rasterising itself is checked, not only the table).
#include "platform/unicode_glyphs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/cp437.h"

namespace {

// The 16 lines of a glyph drawn from a grid of cells: cell (column, row) of
// columns x rows lit when lit(column, row); the lines split as unifont
// splits them (halves at line 8 and dot 4; thirds of 5, 6 and 5 lines).
template <class Lit>
std::string Grid(int columns, int rows, Lit lit) {
    const int thirds[] = {0, 5, 11, 16};
    std::string dots;
    for (int line = 0; line < 16; line++) {
        int row = 0;
        while (rows == 3 ? line >= thirds[row + 1] : line >= (row + 1) * 16 / rows) row++;
        for (int dot = 0; dot < 8; dot++) dots += lit(dot * columns / 8, row) ? '#' : '.';
        dots += '\n';
    }
    return dots;
}

std::string Dots(const UnicodeGlyph& g) {
    std::string dots;
    for (int line = 0; line < 16; line++) {
        for (int dot = 0; dot < 8; dot++) dots += g.Rows[line] & (0x80 >> dot) ? '#' : '.';
        dots += '\n';
    }
    return dots;
}

const UnicodeGlyph& GlyphFor(uint32_t cp) {
    static const UnicodeGlyph none{};
    const UnicodeGlyph* g = UnicodeGlyphOf(FindUnicodeGlyph(cp));
    EXPECT_NE(g, nullptr) << std::hex << cp;
    return g ? *g : none;
}

}  // namespace

// Which characters a UTF-8 piece shows from the table, which from code page
// 437 itself, and which as the missing glyph.
TEST(UnicodeGlyphs, WhichCharactersHaveOne) {
    enum Kind { Table, Cp437, Missing };
    const struct {
        uint32_t CodePoint;
        Kind Expected;
    } cases[] = {
        {0x2596, Table},     // a quadrant
        {0x1FB00, Table},    // the first sextant
        {0x1FB3B, Table},    // the last
        {0x2581, Table},     // a lower eighth
        {0x2800, Table},     // braille
        {0x256D, Table},     // a rounded corner
        {0x250F, Table},     // a heavy corner
        {0x03BB, Table},     // Greek lambda
        {0x0416, Table},     // Cyrillic zhe
        {0x21C4, Table},     // an arrow code page 437 lacks
        {0x2500, Cp437},     // box drawing code page 437 has
        {0x2588, Cp437},     // the full block
        {0x03A9, Cp437},     // omega
        {0x4E2D, Missing},   // a CJK ideograph: two cells wide
        {0x1F600, Missing},  // an emoji: two cells wide
        {0x0301, Missing},   // a combining accent: no cell of its own
        {0xE000, Missing},   // private use
        {0x10FFFF, Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.CodePoint);
        const bool inCp437 = UnicodeToCp437(c.CodePoint) >= 0;
        const uint16_t glyph = FindUnicodeGlyph(c.CodePoint);
        EXPECT_EQ(inCp437, c.Expected == Cp437);
        EXPECT_EQ(glyph != 0, c.Expected == Table);
        if (glyph != 0) {
            EXPECT_EQ(UnicodeGlyphOf(glyph)->CodePoint, c.CodePoint);
        }
    }
    EXPECT_EQ(UnicodeGlyphOf(0), nullptr);
    EXPECT_EQ(UnicodeGlyphOf(static_cast<uint16_t>(UnicodeGlyphCount + 1)), nullptr);
    for (int i = 1; i < UnicodeGlyphCount; i++)
        ASSERT_LT(UnicodeGlyphs[i - 1].CodePoint, UnicodeGlyphs[i].CodePoint);
}

// The block characters as their geometry says, and each one's fallback byte
// a block of code page 437, the line-drawing ones joining their ninth dot.
TEST(UnicodeGlyphs, BlockCharactersHaveTheirShapes) {
    // Sextants: 2 x 3 cells, bit 0 the upper left, bit 1 the upper right, and
    // so on down; U+1FB00 on are the patterns 1..62 but for the two halves.
    uint32_t cp = 0x1FB00;
    for (int pattern = 1; pattern <= 62; pattern++) {
        if (pattern == 21 || pattern == 42) continue;  // the left and right halves
        SCOPED_TRACE(testing::Message() << std::hex << cp);
        const UnicodeGlyph& g = GlyphFor(cp++);
        EXPECT_EQ(Dots(g), Grid(2, 3, [&](int x, int y) { return pattern >> (y * 2 + x) & 1; }));
        EXPECT_TRUE(g.Joins);
        EXPECT_NE(g.Fallback, 0xFE);
    }
    // Quadrants U+2596-U+259F, as (upper left, upper right, lower left, lower right).
    const char* quadrants[] = {"0010", "0001", "1000", "1011", "1001",
                               "1110", "1101", "0100", "0110", "0111"};
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        const UnicodeGlyph& g = GlyphFor(0x2596 + static_cast<uint32_t>(i));
        EXPECT_EQ(Dots(g),
                  Grid(2, 2, [&](int x, int y) { return quadrants[i][y * 2 + x] == '1'; }));
    }
    // Lower eighths U+2581-U+2587: 2 to 14 lines at the bottom (but the
    // half, code page 437's own).
    for (int n : {1, 2, 3, 5, 6, 7}) {
        const UnicodeGlyph& g = GlyphFor(0x2580 + static_cast<uint32_t>(n));
        for (int line = 0; line < 16; line++)
            EXPECT_EQ(g.Rows[line], line >= 16 - 2 * n ? 0xFF : 0x00) << n << " " << line;
    }
    // Braille: the raised dots alone, 2 x 2 each; none raised is no dots.
    const UnicodeGlyph& blank = GlyphFor(0x2800);
    int lit = 0;
    for (uint8_t row : blank.Rows) lit += row != 0;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(blank.Fallback, ' ');
    const UnicodeGlyph& full = GlyphFor(0x28FF);
    int dots = 0;
    for (uint8_t row : full.Rows)
        for (int d = 0; d < 8; d++) dots += row >> d & 1;
    EXPECT_EQ(dots, 8 * 4);
    EXPECT_FALSE(full.Joins);
    EXPECT_EQ(full.Fallback, 0xFE);
    // A rounded corner falls back to the code page's square one.
    EXPECT_EQ(GlyphFor(0x256D).Fallback, 0xDA);
}

TEST(Utf8, AppendedAsItDecodes) {
    for (uint32_t cp :
         {0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0x2596u, 0xFFFFu, 0x10000u, 0x1FB00u, 0x10FFFFu}) {
        std::string bytes;
        AppendUtf8(bytes, cp);
        const Utf8Char u = DecodeUtf8(bytes);
        EXPECT_EQ(u.What, Utf8Char::Char);
        EXPECT_EQ(u.CodePoint, cp);
        EXPECT_EQ(u.Length, bytes.size());
        EXPECT_TRUE(Utf8Canonical(u.CodePoint, u.Length));
    }
}
