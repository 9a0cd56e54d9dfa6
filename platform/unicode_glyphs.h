// The glyphs of the characters code page 437 lacks that a UTF-8 piece may
// write (block elements, box drawing, the legacy computing symbols, braille,
// arrows, Greek and Cyrillic letters, ...): every character the unifont
// package draws one cell wide, rasterised by tools/unifont when the programs
// are built. A text cell names one through CellColours::Glyph; whoever draws
// the cell draws it from here, and the terminal sends its character.
#pragma once

#include <algorithm>
#include <cstdint>

struct UnicodeGlyph {
    uint32_t CodePoint;
    // The code page 437 byte a reader of the cell's byte alone sees: the
    // nearest line-drawing or block glyph for such a character, a blank for
    // one with no dots, else 0xFE (a small square, as a missing glyph).
    uint8_t Fallback;
    // A line-drawing or block character: in a 9-dot letter its ninth dot
    // repeats its eighth, as the card does for 0xC0-0xDF, so lines join.
    bool Joins;
    uint8_t Rows[16];  // 8 dots a scan line, bit 7 the leftmost
};

// In order of code point.
extern const UnicodeGlyph UnicodeGlyphs[];
extern const int UnicodeGlyphCount;

// The number (from 1) of the code point's glyph in UnicodeGlyphs, or 0 for
// a character with none here.
inline uint16_t FindUnicodeGlyph(uint32_t codePoint) {
    const UnicodeGlyph* end = UnicodeGlyphs + UnicodeGlyphCount;
    const UnicodeGlyph* g = std::lower_bound(
        UnicodeGlyphs, end, codePoint,
        [](const UnicodeGlyph& glyph, uint32_t cp) { return glyph.CodePoint < cp; });
    return g != end && g->CodePoint == codePoint ? static_cast<uint16_t>(g - UnicodeGlyphs + 1) : 0;
}

// The glyph a cell names (CellColours::Glyph), or nullptr for 0 or a number
// past the table.
inline const UnicodeGlyph* UnicodeGlyphOf(uint16_t glyph) {
    return glyph == 0 || glyph > UnicodeGlyphCount ? nullptr : &UnicodeGlyphs[glyph - 1];
}
