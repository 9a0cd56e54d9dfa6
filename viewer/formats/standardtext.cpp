// Standard ANSI as a loaded piece: what an interpreter of the piece's own
// drew, with the font and palette it set.
#include <algorithm>
#include <memory>
#include <span>

#include "viewer/colours.h"
#include "viewer/formats/piece.h"
#include "viewer/standard/conventions.h"
#include "viewer/standard/standard.h"

namespace {

// The screen the piece is drawn on: cursor moves are held to it, as when
// the piece is shown.
constexpr int PieceScreenRows = 25;

}  // namespace

void TakeStandardPiece(StandardStateRecord& s, const SauceRecord& sauce, int rowLimit,
                       LoadedPiece& piece) {
    piece.Cells = std::move(s.Piece);
    CutCanvas(piece.Cells, std::min(StandardRows(s), rowLimit));
    piece.IceColours = s.IceColours;
    StandardCardFont font = StandardFont(s);
    if (font.Characters > 0) piece.Font = {font.Height, font.Characters, std::move(font.Glyphs)};
    // The piece's own colours over the card's 16 (6-bit levels of 0, 85, 170, 255).
    if (s.PaletteSet != 0) {
        piece.Palette.Present = true;
        for (int c = 0; c < 16; c++)
            for (int k = 0; k < 3; k++)
                piece.Palette.Rgb[c][k] = s.PaletteSet >> c & 1
                                              ? s.PaletteRgb[c][k]
                                              : static_cast<uint8_t>(ScreenColours[c][k] >> 2);
    }
    piece.LetterWidth = sauce.LetterSpacing == 8 ? 8 : 9;
}

void LoadStandardText(std::span<const uint8_t> text, const SauceRecord& sauce, int rowLimit,
                      LoadedPiece& piece) {
    StandardReading reading;
    if (!sauce.Present)
        reading = ReadingOfText(
            text.data(), static_cast<int>(std::min<size_t>(text.size(), ConventionsReach)), false);
    auto s = std::make_unique<StandardStateRecord>();
    StartStandard(*s, PieceScreenRows, sauce.IceColours || reading.BrightBackgrounds, nullptr,
                  reading.Conventions, reading.Utf8);
    s->Drawing = true;
    constexpr size_t Block = 65536;
    for (size_t at = 0; at < text.size() && !s->Ended && StandardRows(*s) < rowLimit; at += Block) {
        const size_t n = std::min(Block, text.size() - at);
        WriteStandard(*s, text.data() + at, static_cast<int>(n));
    }
    TakeStandardPiece(*s, sauce, rowLimit, piece);
}
