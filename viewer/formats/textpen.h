// The cursor the text formats (PCBoard, Avatar, pipe codes, TundraDraw and
// plain text) draw with: a position and an attribute on a piece's canvas of
// a fixed width. A write in the last column wraps at once, as on the PC's
// screen; rows past the piece's limit are dropped.
#pragma once

#include <cstdint>

#include "viewer/formats/piece.h"

struct TextPen {
    Canvas* Cells = nullptr;
    int X = 0, Y = 0;
    uint8_t Attribute = 0x07;
    int MaxRows = 0;
    // Writes left: repeat commands can ask for far more writes than a piece
    // has cells, so a piece draws at most this many.
    long long WritesLeft = 0;
    // A write in the last column leaves the pen there, the wrap pending
    // until the next glyph (as a text editor's lines), instead of wrapping at once.
    bool DeferWrap = false;
    bool WrapPending = false;
};
inline constexpr long long PenMaxWrites = 16 * static_cast<long long>(PieceMaxCells);
inline bool PenExhausted(const TextPen& pen) {
    return pen.WritesLeft <= 0;
}

// A pen at the top left of an empty canvas of the given width.
void StartPen(TextPen& pen, Canvas& cells, int columns);
// Writes a glyph in the pen's attribute and moves on (nothing once exhausted).
void PenWrite(TextPen& pen, uint8_t character);
// As PenWrite, the cell showing glyph of UnicodeGlyphs (CellColours::Glyph;
// 0 for the byte's own) instead: the canvas keeps colours from then on.
void PenWriteGlyph(TextPen& pen, uint8_t character, uint16_t glyph);
// Line feed: the start of the next row. Carriage return: the start of this one.
void PenNewLine(TextPen& pen);
void PenReturn(TextPen& pen);
// A byte of plain text: CR a carriage return, LF a line feed, any other a glyph.
void PenText(TextPen& pen, uint8_t byte);
// Moves to a 0-based position, held to the width (and to row 0 at the top).
void PenMoveTo(TextPen& pen, int x, int y);
// Blanks from the pen to the end of its row in its attribute.
void PenClearToEnd(TextPen& pen);
// Blanks a block of rows x columns from the pen's place in an attribute.
void PenFillBlock(TextPen& pen, int rows, int columns, uint8_t character, uint8_t attribute);
// A clear screen: what was drawn is gone and the pen is at the top left.
void PenClearAll(TextPen& pen);
