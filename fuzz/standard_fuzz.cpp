// The standard dialect on any bytes, on the headless machine with its
// virtual clock. The first byte picks the screen (bit 0: 50 rows rather than
// 24; bit 1: iCE colours), in bits 2-4 a piece length, in bit 5 the
// terminal's conventions and in bit 6 UTF-8 text. The rest is written
// in pieces of that length; after every piece the cursor is on the screen,
// the canvas is within its bound and holds the screen, and the speaker is
// silent. The same bytes written in one piece give the same canvas, cursor
// and machine time. The screen shown afterwards is the canvas's last rows.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/console.h"
#include "platform/machine/machine.h"
#include "platform/unicode_glyphs.h"
#include "viewer/ansi/music.h"
#include "viewer/standard/standard.h"

namespace {

StandardStateRecord Standard;
MusicStateRecord Music;

struct Outcome {
    std::vector<uint16_t> Canvas;
    std::vector<CellColours> Colours;
    int X = 0, Y = 0, Rows = 0, Top = 0;
    uint64_t Now = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome Run(const uint8_t* data, size_t size, uint8_t setup, size_t piece) {
    CurrentMachine().Clock.Now = 0;
    Music = MusicStateRecord{};
    const int rows = setup & 1 ? 50 : 24;
    StartStandard(Standard, rows, setup & 2, &Music,
                  setup & 32 ? StandardConventions::Terminal : StandardConventions::Dos,
                  (setup & 64) != 0);
    const StandardStateRecord& s = Standard;
    for (size_t at = 0; at < size; at += piece) {
        size_t n = std::min(piece, size - at);
        WriteStandard(Standard, data + at, static_cast<int>(n));
        FUZZ_CHECK(s.X >= 0 && s.X < StandardColumns);
        FUZZ_CHECK(s.Y >= 0 && s.Y < rows);
        FUZZ_CHECK(s.Rows >= 0 && s.Rows <= CanvasRowLimit);
        FUZZ_CHECK(s.Piece.Cells.size() == static_cast<size_t>(s.Top + rows) * StandardColumns);
        FUZZ_CHECK(s.Piece.Cells.size() <= static_cast<size_t>(CanvasRowLimit) * StandardColumns);
        FUZZ_CHECK(s.Piece.Colours.empty() || s.Piece.Colours.size() == s.Piece.Cells.size());
        FUZZ_CHECK(!CurrentMachine().Speaker.On);
    }
    // Once at the end: a walk over every cell after each write would make
    // long inputs quadratic and the target ten times slower.
    for (const CellColours& c : s.Piece.Colours)
        FUZZ_CHECK(c.Glyph <= UnicodeGlyphCount && (c.Glyph == 0 || s.Utf8));
    return {s.Piece.Cells, s.Piece.Colours, s.X, s.Y, s.Rows, s.Top, CurrentMachine().Clock.Now};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PowerOnForFuzz();
    SetTextMode(ModeColor80 + ModeFont8x8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t setup = data[0];
    const size_t piece = 1 + ((setup >> 2) & 7) * 37;
    Outcome pieces = Run(data + 1, size - 1, setup, piece);
    Outcome whole = Run(data + 1, size - 1, setup, size);
    FUZZ_CHECK(pieces == whole);

    ShowStandard(Standard);
    const StandardStateRecord& s = Standard;
    for (int y = 0; y < s.ScreenRows && y < CurrentMachine().Video.Rows; y++)
        for (int x = 0; x < StandardColumns; x++) {
            const uint8_t* cell = CanvasRowBytes(s.Piece, s.Top + y) + 2 * x;
            FUZZ_CHECK(CellAt(CurrentMachine().Video, x, y).Char == cell[0] &&
                       CellAt(CurrentMachine().Video, x, y).Attr == cell[1]);
        }
    return 0;
}
