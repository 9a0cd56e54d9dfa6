// The card's ROM fonts, rasterised from the fonts-pc package's pixel fonts
// when the programs are built, so that no font file is read at run time.
#pragma once

#include <cstdint>

struct CardFont {
    int Dots;                // dots across a glyph: 8, or 9 for the VGA's own 9-dot font
    int Lines;               // scan lines of a character cell
    uint16_t Rows[256][16];  // a glyph's scan lines, each a row of dots with bit 8 leftmost
};

extern const CardFont FontVga16;  // the VGA's 9x16 font
extern const CardFont FontEga14;  // the EGA's 8x14 font
extern const CardFont Font8x8;    // the 8x8 font of the CGA and of 43 and 50 rows
