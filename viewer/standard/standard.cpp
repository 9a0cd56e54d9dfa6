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

// Font number n: one the piece uploaded, or nullptr for the card's own.
const StandardStateRecord::UploadedFont* FontNumbered(const StandardStateRecord& s, int n) {
    for (const auto& font : s.Fonts)
        if (font.Slot == n) return &font;
    return nullptr;
}

// A font's 256 glyphs of the given height onto out: an uploaded one's, or
// the card's ROM font of that height.
void AppendGlyphs(const StandardStateRecord::UploadedFont* font, int height,
                  std::vector<uint8_t>& out) {
    if (font != nullptr) {
        out.insert(out.end(), font->Glyphs.begin(), font->Glyphs.end());
        return;
    }
    const CharacterFonts& rom = BiosFonts();
    const uint8_t* glyphs = height == 8    ? &rom.Glyphs8x8[0][0]
                            : height == 14 ? &rom.Glyphs8x14[0][0]
                                           : &rom.Glyphs8x16[0][0];
    out.insert(out.end(), glyphs, glyphs + 256 * height);
}

}  // namespace

StandardCardFont StandardFont(const StandardStateRecord& s) {
    const auto* primary = FontNumbered(s, s.FontNumbers[0]);
    const auto* bright = s.BrightFont ? FontNumbered(s, s.FontNumbers[1]) : primary;
    StandardCardFont card;
    // Two sets when bright cells have a font of their own of the same
    // height (the ROM font has each height); else the primary alone.
    const bool two = bright != primary &&
                     (primary == nullptr || bright == nullptr || primary->Height == bright->Height);
    if (!two && primary == nullptr) return card;
    card.Height = primary != nullptr ? primary->Height : bright->Height;
    card.Characters = two ? 512 : 256;
    card.Glyphs.reserve(static_cast<size_t>(card.Characters) * card.Height);
    AppendGlyphs(primary, card.Height, card.Glyphs);
    if (two) AppendGlyphs(bright, card.Height, card.Glyphs);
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
