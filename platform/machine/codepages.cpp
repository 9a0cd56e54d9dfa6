// DOS's code page fonts (codepages.h), found by number and height.
#include "platform/machine/codepages.h"

#include "platform/services.h"

const uint8_t* CodePageFont(int codePage, int lines) {
    for (int i = 0; i < CodePageFontCount; i++) {
        const CodePageFontSet& set = CodePageFonts[i];
        if (set.CodePage != codePage) continue;
        if (lines == 16) return &set.Glyphs16[0][0];
        if (lines == 14) return &set.Glyphs14[0][0];
        if (lines == 8) return &set.Glyphs8[0][0];
        return nullptr;
    }
    return nullptr;
}
