// Presenting the standard dialect's piece: the screen's rows of the canvas
// copied into text memory, and the screen brought up to date before a tune.
#include "viewer/standard/standard.h"

#include "platform/console.h"
#include "platform/services.h"
#include "viewer/canvas/show.h"

namespace {

// The piece's colours into the DAC entries the text colours reach, over the
// card's palette from before the piece.
void ShowPalette(StandardStateRecord& s) {
    s.PaletteChanged = false;
    if (!s.PaletteTouched) {
        ReadPalette(s.CardPalette);
        s.PaletteTouched = true;
    }
    Palette palette = s.CardPalette;
    for (int c = 0; c < 16; c++)
        if (s.PaletteSet >> c & 1)
            for (int k = 0; k < 3; k++)
                palette.Components[PaletteRegister(c) * 3 + k] = s.PaletteRgb[c][k];
    WritePalette(palette);
}

}  // namespace

namespace {

// The code pages of the built-in fonts 0-42 (CSI Ps1;Ps2 SP D), as their
// document lists them: 437 the ROM font's, the others DOS's code page fonts;
// 0 for a font this machine has none of (the VGA-9-bit and Armenian layouts,
// code page 1131, the Commodore, Atari and Amiga fonts). The thin, wide and
// lettered variants of a code page are drawn in its one font.
constexpr int BuiltInCodePages[FirstUploadedFont] = {
    437, 1251, 878, 912, 0,   866,  920, 0,   916, 1168, 923, 0,   878, 914, 915,
    0,   923,  850, 850, 865, 1251, 813, 878, 914, 819,  866, 437, 866, 865, 1125,
    819, 0,    0,   0,   0,   0,    0,   0,   0,   0,    0,   0,   0,
};

// A font of the piece's, by number: uploaded (Uploaded), or a built-in one's
// code page (CodePage); the same font has the same of both.
struct FontSource {
    const StandardStateRecord::UploadedFont* Uploaded = nullptr;
    int CodePage = 437;
    bool operator==(const FontSource&) const = default;
    bool Rom() const { return Uploaded == nullptr && CodePage == 437; }
};

FontSource SourceOf(const StandardStateRecord& s, int number) {
    for (const auto& font : s.Fonts)
        if (font.Slot == number) return {&font, 0};
    return {nullptr, number >= 0 && number < FirstUploadedFont && BuiltInCodePages[number] != 0
                         ? BuiltInCodePages[number]
                         : 437};
}

// A font's 256 glyphs of the given height: an uploaded one's (of its own
// height only), the ROM font's or a code page's; nullptr when it has none
// of that height.
const uint8_t* GlyphsOf(const FontSource& font, int height) {
    if (font.Uploaded != nullptr)
        return font.Uploaded->Height == height ? font.Uploaded->Glyphs.data() : nullptr;
    if (font.CodePage != 437) return CodePageFont(font.CodePage, height);
    const CharacterFonts& rom = BiosFonts();
    return height == 8    ? &rom.Glyphs8x8[0][0]
           : height == 14 ? &rom.Glyphs8x14[0][0]
           : height == 16 ? &rom.Glyphs8x16[0][0]
                          : nullptr;
}

}  // namespace

int BuiltInFontCodePage(int number) {
    return number >= 0 && number < FirstUploadedFont ? BuiltInCodePages[number] : 0;
}

StandardCardFont StandardFont(const StandardStateRecord& s) {
    const FontSource primary = SourceOf(s, s.FontNumbers[0]);
    const FontSource bright = s.BrightFont ? SourceOf(s, s.FontNumbers[1]) : primary;
    StandardCardFont card;
    // The height of an uploaded font (the primary's first), else the
    // screen's: every built-in font has each height.
    card.Height = primary.Uploaded != nullptr  ? primary.Uploaded->Height
                  : bright.Uploaded != nullptr ? bright.Uploaded->Height
                  : s.ScreenRows > 25          ? 8
                                               : 16;
    const uint8_t* first = GlyphsOf(primary, card.Height);
    // Two sets when bright cells have a font of their own of that height.
    const uint8_t* second = bright == primary ? nullptr : GlyphsOf(bright, card.Height);
    if (second == nullptr && primary.Rom()) return {};
    card.Characters = second != nullptr ? 512 : 256;
    const size_t set = static_cast<size_t>(256) * card.Height;
    card.Glyphs.assign(first, first + set);
    if (second != nullptr) card.Glyphs.insert(card.Glyphs.end(), second, second + set);
    return card;
}

void RestoreStandardFont(StandardStateRecord& s) {
    if (s.FontLoaded) RestoreTextFont();
    s.FontLoaded = false;
}

void RestoreStandardPalette(StandardStateRecord& s) {
    if (s.PaletteTouched) WritePalette(s.CardPalette);
    s.PaletteTouched = false;
}

void ShowStandard(StandardStateRecord& s) {
    SetBlinking(!s.IceColours);
    if (s.PaletteChanged) ShowPalette(s);
    if (s.FontChanged) {
        s.FontChanged = false;
        const StandardCardFont font = StandardFont(s);
        if (font.Characters > 0) {
            s.FontLoaded =
                LoadTextFont(font.Glyphs.data(), font.Characters, font.Height) || s.FontLoaded;
        } else {
            RestoreStandardFont(s);
        }
    }
    if (s.Piece.Links.size() != s.LinksOnCard) {
        SetTextLinks(s.Piece.Links);
        s.LinksOnCard = s.Piece.Links.size();
    }
    // The card follows the piece's scrolling by moving its rows; where it
    // cannot (a screen of fewer rows), every row is copied.
    if (s.Scrolled > 0 && !ScrollTextRows(1, s.ScreenRows, s.Scrolled)) {
        s.DirtyFirst = 0;
        s.DirtyLast = s.ScreenRows - 1;
    }
    s.Scrolled = 0;
    if (s.DirtyLast >= s.DirtyFirst)
        ShowCanvasRows(s.Piece, s.Piece.Rows, s.Top + s.DirtyFirst, 0, s.DirtyFirst + 1,
                       s.DirtyLast - s.DirtyFirst + 1);
    s.DirtyFirst = s.ScreenRows;
    s.DirtyLast = -1;
    GotoXY(s.X + 1, s.Y + 1);
}

void PlayStandardMusic(StandardStateRecord& s, const String255& text) {
    ShowStandard(s);
    PlayMusic(*s.Music, text);
}
