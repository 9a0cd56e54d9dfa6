// A piece read into a canvas, as every format leaves it: its cells, and the font, palette and
// colour rules it brings for the card to show it with. Every loader here is a
// pure function of the file's bytes (up to its SAUCE) and its SAUCE record.
//
// The memory a piece may take is bounded whatever its header declares: at
// most PieceMaxColumns columns and PieceMaxCells cells (8 MiB of cells); rows
// past the limit are dropped, and a loader allocates only for the cells its
// data actually holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "viewer/canvas/canvas.h"
#include "viewer/sauce.h"

inline constexpr int PieceMaxColumns = CanvasMaxColumns;
inline constexpr size_t PieceMaxCells = size_t{1} << 22;

// The most rows a piece of the given width keeps.
inline int PieceMaxRows(int columns) {
    return static_cast<int>(PieceMaxCells / static_cast<size_t>(columns < 1 ? 1 : columns));
}

// A font the piece brings: Characters glyphs (256, or 512 when attribute bit
// 3 selects the second set) of Height scan lines (1..32), one byte a line,
// bit 7 the leftmost of its 8 dots. Height 0: the card's own font.
struct PieceFont {
    int Height = 0;
    int Characters = 256;
    std::vector<uint8_t> Glyphs;  // Characters * Height bytes
};
inline constexpr int PieceFontMaxHeight = 32;

// The 16 colours the piece brings, as 6-bit DAC levels; Present false: the
// card's own.
struct PiecePalette {
    bool Present = false;
    uint8_t Rgb[16][3] = {};
};

struct LoadedPiece {
    Canvas Cells;
    bool IceColours = false;  // attribute bit 7 is a bright background, not blink
    int LetterWidth = 9;      // 8 or 9 dots a letter
    PieceFont Font;
    PiecePalette Palette;
    // What was wrong with the file, when only part of it could be read; empty
    // when all of it was sound.
    std::string Note;
};

// The letter width SAUCE asks for (8 or 9), or fallback when it asks none.
inline int SauceLetterWidth(const SauceRecord& sauce, int fallback) {
    return sauce.LetterSpacing == 8 || sauce.LetterSpacing == 9 ? sauce.LetterSpacing : fallback;
}

// ---- The loaders, one file each --------------------------------------------------

// Standard ANSI text (no header lines, nothing after 0x1A counts) drawn by an
// interpreter of its own, no music played, at most rowLimit rows: read as
// DOS art when it has SAUCE, else by what its text shows (a terminal's art
// by the terminal's conventions, UTF-8 as UTF-8); its font and palette too.
void LoadStandardText(std::span<const uint8_t> text, const SauceRecord& sauce, int rowLimit,
                      LoadedPiece& piece);
// A standard piece drawn to its end into the loaded one: its cells (at most
// rowLimit rows), colour rules, the font and palette it set, the letter
// width SAUCE asks.
struct StandardStateRecord;
void TakeStandardPiece(StandardStateRecord& s, const SauceRecord& sauce, int rowLimit,
                       LoadedPiece& piece);

// Raw (character, attribute) pairs; columns from SAUCE (FileType x 2), else 160.
void LoadBinaryText(std::span<const uint8_t> data, const SauceRecord& sauce, LoadedPiece& piece);
// Cells at a given width, row after row; the rest of the bytes past a whole
// number of cells is ignored. Used by the formats that end in BinaryText.
void ReadCellPairs(std::span<const uint8_t> data, int columns, LoadedPiece& piece);
// XBin: header, optional palette and font, optional compression.
void LoadXBin(std::span<const uint8_t> data, const SauceRecord& sauce, LoadedPiece& piece);
// ArtWorx: version, 64-entry palette, 8x16 font, then 80-column BinaryText.
void LoadArtWorx(std::span<const uint8_t> data, const SauceRecord& sauce, LoadedPiece& piece);
// iCE Draw: header with the area, run-length cells, 8x16 font and palette at the end.
void LoadIceDraw(std::span<const uint8_t> data, const SauceRecord& sauce, LoadedPiece& piece);
// TundraDraw: header, then characters and position and 24-bit colour commands.
void LoadTundra(std::span<const uint8_t> data, const SauceRecord& sauce, LoadedPiece& piece);
// PCBoard: text with @X colour codes and the screen macros.
void LoadPcBoard(std::span<const uint8_t> data, const SauceRecord& sauce, LoadedPiece& piece);
// Avatar/0 and AVT/0+: text with the ^V commands, ^Y repeat and ^L clear.
void LoadAvatar(std::span<const uint8_t> data, const SauceRecord& sauce, LoadedPiece& piece);
// Renegade pipe codes: text with |00-|23 colour codes.
void LoadPipeCodes(std::span<const uint8_t> data, const SauceRecord& sauce, LoadedPiece& piece);
// Plain text: CP437 (or UTF-8 drawn with box and block characters) in lines.
void LoadPlainText(std::span<const uint8_t> data, const SauceRecord& sauce, LoadedPiece& piece);

// ---- What the loaders share ------------------------------------------------------

// The first bytes that tell the formats apart.
bool IsXBin(std::span<const uint8_t> head);
bool IsIceDraw(std::span<const uint8_t> head);
bool IsTundra(std::span<const uint8_t> head);
// True when the bytes hold pipe colour codes (|00 to |23).
bool HasPipeCodes(std::span<const uint8_t> data);
// True when the bytes hold @X colour codes followed by two hex digits.
bool HasPcBoardCodes(std::span<const uint8_t> data);
// True when the bytes are valid UTF-8 holding box-drawing or block characters.
bool IsUtf8Art(std::span<const uint8_t> data);
