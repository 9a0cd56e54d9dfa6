// DOS's code page fonts: the display driver's font file, which gives the card
// the glyphs of the code pages other than the ROM's 437 in each of its three
// heights. The glyphs are rasterised from the card's own pixel fonts when the
// programs are built (tools/codepagefonts); CodePageFont in services.h hands
// them out.
#pragma once

#include <cstdint>

struct CodePageFontSet {
    int CodePage;  // IBM's number: 850, 865, 866, 1125, 1251, 878 (KOI8-R), 1168 (KOI8-U),
                   // 819, 912, 914, 915, 813, 916, 920, 923 (ISO 8859-1, 2, 4, 5, 7, 8, 9, 15)
    uint8_t Glyphs16[256][16];
    uint8_t Glyphs14[256][14];
    uint8_t Glyphs8[256][8];
};
extern const CodePageFontSet CodePageFonts[];
extern const int CodePageFontCount;
