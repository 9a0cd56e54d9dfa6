#include "viewer/formats/textpen.h"

#include <algorithm>

void StartPen(TextPen& pen, Canvas& cells, int columns) {
    StartCanvas(cells, columns);
    pen = TextPen{&cells, 0, 0, 0x07, PieceMaxRows(cells.Columns), PenMaxWrites};
}

void PenWrite(TextPen& pen, uint8_t character) {
    PenWriteGlyph(pen, character, 0);
}

void PenWriteGlyph(TextPen& pen, uint8_t character, uint16_t glyph) {
    if (PenExhausted(pen)) return;
    pen.WritesLeft--;
    if (pen.WrapPending) PenNewLine(pen);
    if (pen.Y < pen.MaxRows) {
        PutCell(*pen.Cells, pen.X, pen.Y, character, pen.Attribute);
        if (glyph != 0) {
            if (!HasCanvasColours(*pen.Cells)) UseCanvasColours(*pen.Cells);
            CanvasRowColours(*pen.Cells, pen.Y)[pen.X].Glyph = glyph;
        }
    }
    if (pen.X + 1 < pen.Cells->Columns)
        pen.X++;
    else if (pen.DeferWrap)
        pen.WrapPending = true;
    else
        PenNewLine(pen);
}

void PenNewLine(TextPen& pen) {
    pen.X = 0;
    pen.WrapPending = false;
    if (pen.Y < pen.MaxRows) pen.Y++;
}

void PenReturn(TextPen& pen) {
    pen.X = 0;
    pen.WrapPending = false;
}

void PenText(TextPen& pen, uint8_t byte) {
    if (byte == '\r')
        PenReturn(pen);
    else if (byte == '\n')
        PenNewLine(pen);
    else
        PenWrite(pen, byte);
}

void PenMoveTo(TextPen& pen, int x, int y) {
    pen.WrapPending = false;
    pen.X = std::clamp(x, 0, pen.Cells->Columns - 1);
    pen.Y = std::clamp(y, 0, pen.MaxRows);
}

void PenClearToEnd(TextPen& pen) {
    PenFillBlock(pen, 1, pen.Cells->Columns - pen.X, ' ', pen.Attribute);
}

void PenFillBlock(TextPen& pen, int rows, int columns, uint8_t character, uint8_t attribute) {
    int lastRow = std::min(pen.Y + rows, pen.MaxRows);
    int lastColumn = std::min(pen.X + columns, pen.Cells->Columns);
    pen.WritesLeft -=
        static_cast<long long>(std::max(0, lastRow - pen.Y)) * std::max(0, lastColumn - pen.X);
    if (PenExhausted(pen)) return;
    for (int y = pen.Y; y < lastRow; y++)
        for (int x = pen.X; x < lastColumn; x++) PutCell(*pen.Cells, x, y, character, attribute);
}

void PenClearAll(TextPen& pen) {
    StartCanvas(*pen.Cells, pen.Cells->Columns);
    pen.X = pen.Y = 0;
    pen.WrapPending = false;
}
