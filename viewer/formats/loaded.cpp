#include "viewer/formats/loaded.h"

#include <algorithm>
#include <vector>

#include "platform/console.h"
#include "platform/services.h"
#include "viewer/ansi/ansi.h"
#include "viewer/canvas/show.h"
#include "viewer/display.h"
#include "viewer/fade/fade.h"
#include "viewer/state.h"

namespace {

// A modem sends 10 bits a byte: a start bit, 8 data bits and a stop bit.
constexpr uint32_t BitsPerByte = 10;
constexpr int BlockBytes = 4096;

// The card's palette with the piece's 16 colours in the DAC entries the text
// colours reach.
Palette PiecePaletteOn(const Palette& card, const PiecePalette& own) {
    Palette palette = card;
    if (!own.Present) return palette;
    for (int c = 0; c < 16; c++)
        for (int k = 0; k < 3; k++) palette.Components[PaletteRegister(c) * 3 + k] = own.Rgb[c][k];
    return palette;
}

// The first `cells` cells of the piece (in reading order) on the screen's
// first `rows` rows, scrolled so that the last of them shows.
void ShowRevealed(const LoadedPiece& piece, Canvas& shown, size_t& revealed, size_t cells,
                  int rows) {
    cells = std::min(cells, piece.Cells.Cells.size());
    if (cells <= revealed && revealed != 0) return;
    std::copy(piece.Cells.Cells.begin() + static_cast<std::ptrdiff_t>(revealed),
              piece.Cells.Cells.begin() + static_cast<std::ptrdiff_t>(cells),
              shown.Cells.begin() + static_cast<std::ptrdiff_t>(revealed));
    // The cells' true colours and glyphs beyond code page 437 come with them.
    if (HasCanvasColours(shown))
        std::copy(piece.Cells.Colours.begin() + static_cast<std::ptrdiff_t>(revealed),
                  piece.Cells.Colours.begin() + static_cast<std::ptrdiff_t>(cells),
                  shown.Colours.begin() + static_cast<std::ptrdiff_t>(revealed));
    revealed = cells;
    const int lastRow = cells == 0 ? 0 : static_cast<int>((cells - 1) / shown.Columns);
    ShowCanvasRows(shown, shown.Rows, std::max(0, lastRow - rows + 1), 0, 1, rows);
}

// Reveals the piece as a modem would bring its stored bytes: byte k is due
// k * 10 / rate seconds after the first, and the cells come in proportion.
// At full speed all at once. A key stops it and stays waiting.
void PlayPiece(ViewerStateRecord& v, const LoadedPiece& piece, size_t storedBytes, int rows) {
    Canvas shown;
    StartCanvas(shown, piece.Cells.Columns);
    GrowCanvas(shown, piece.Cells.Rows);
    if (HasCanvasColours(piece.Cells)) UseCanvasColours(shown);
    // The blanks after the last cell the piece drew are no part of what arrives.
    size_t total = piece.Cells.Cells.size();
    while (total > 0 && piece.Cells.Cells[total - 1] == CanvasBlank) total--;
    size_t revealed = 0;
    const uint32_t bytesPerSecond = SpeedBitsPerSecond[v.SpeedLevel] / BitsPerByte;
    if (bytesPerSecond == 0 || storedBytes == 0) {
        ShowRevealed(piece, shown, revealed, total, rows);
        return;
    }
    for (uint64_t nowMs = 0;;) {
        uint64_t due = std::min<uint64_t>(nowMs * bytesPerSecond / 1000 + 1, storedBytes);
        ShowRevealed(piece, shown, revealed, static_cast<size_t>(due * total / storedBytes), rows);
        if (due >= storedBytes || KeyPressed()) return;
        uint64_t nextMs = (due * 1000 + bytesPerSecond - 1) / bytesPerSecond;
        Delay(static_cast<uint16_t>(std::max<uint64_t>(nextMs - nowMs, 1)));
        nowMs = std::max(nextMs, nowMs + 1);
    }
}

}  // namespace

size_t LoadFilePiece(ArtFile& file, PieceLoader load, LoadedPiece& piece) {
    std::vector<uint8_t> bytes;
    uint8_t block[BlockBytes];
    for (int n;
         bytes.size() < PieceMaxFileBytes && (n = ReadArtBytes(file, block, BlockBytes)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    const bool cut = bytes.size() >= PieceMaxFileBytes;
    if (cut) bytes.resize(PieceMaxFileBytes);
    load(bytes, file.Sauce, piece);
    if (cut && piece.Note.empty()) piece.Note = "only the file's first 32 MB are read";
    // What was left out of a damaged or oversized piece is told at the end.
    if (!piece.Note.empty()) TellAtExit("a piece was read in part: " + piece.Note);
    return bytes.size();
}

void ShowFilePiece(ViewerStateRecord& v, ArtFile& file, PieceLoader load) {
    LoadedPiece piece;
    const size_t stored = LoadFilePiece(file, load, piece);
    CloseArtFile(file);

    FadeOut(5);
    SetWindow(1, 1, 80, 24);
    if (!v.Use25Lines) SwitchTo50Lines(v);
    const int rows = v.Use25Lines ? 24 : ScreenRows();
    HideCursor();
    SetLetterWidth(piece.LetterWidth);
    SetBlinking(!piece.IceColours);
    if (piece.Font.Height > 0)
        LoadTextFont(piece.Font.Glyphs.data(), piece.Font.Characters, piece.Font.Height);
    const Palette menuPalette = SavedPalette;
    SetFadeTarget(PiecePaletteOn(menuPalette, piece.Palette));
    ShowCanvasRows(piece.Cells, 0, 0, 0, 1, rows);
    FadeIn(1);

    PlayPiece(v, piece, stored, rows);
    // The prompt stands on the first row below the piece; a piece as tall as
    // the screen moves up a row for it, as the whole-piece view shows it.
    const int shownRows = std::min(piece.Cells.Rows, rows - 1);
    if (piece.Cells.Rows >= rows)
        ShowCanvasRows(piece.Cells, piece.Cells.Rows, piece.Cells.Rows - shownRows, 0, 1,
                       shownRows);
    WriteAnsi(v.Ansi, "\x1b[1;37m");
    GotoXY(1, shownRows + 1);
    BrowsePiece(v, piece.Cells, piece.Cells.Rows, rows - 1);

    // The menu's look again; the fader stands at the menu's colours, as
    // after any piece.
    RestoreTextFont();
    SetFadeTarget(menuPalette);
    WorkingPalette = menuPalette;
    WritePalette(menuPalette);
    SetBlinking(true);
    SetLetterWidth(9);
}
