// Pictures of rows of text cells, drawn as the VGA draws its 25-row text
// mode: the 9x16 font (its own 9-dot forms of some letters), or 8 dots a
// letter; blinking characters in their visible phase, or bit 7 as a bright
// background with iCE colours. The rows are asked for as they are drawn, a
// band at a time, and each band goes straight into the PNG encoder, so a
// picture of any height takes the memory of one band. Pure of the machine:
// any number of pictures may be drawn at once on different threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

inline constexpr int CellLines = 16;  // scan lines of a row of cells in the VGA's font

// How the cells are drawn.
struct CellPictureSetup {
    int Columns = 80;
    int Rows = 0;
    int LetterWidth = 9;      // dots a letter: 9, or 8
    bool IceColours = false;  // attribute bit 7 is a bright background, not blink
    // The 16 text colours (red, green, blue), as the VGA shows them at power-on.
    uint8_t Colours[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
    // A font of the piece's own, as the card's font memory holds it:
    // FontHeight (1..32) scan lines a glyph, one byte a line with bit 7 the
    // leftmost dot, 256 glyphs or 512 (TwoSets: attribute bit 3 picks the
    // second set, and the foreground has 8 colours). FontHeight 0: the VGA's
    // 9x16 font. The glyphs stay the caller's and must outlive the drawing.
    int FontHeight = 0;
    bool TwoSets = false;
    const uint8_t* Glyphs = nullptr;
    // For a piece with true colours: row `row`'s Columns cell colours (the
    // card's true-colour text extension's form, the glyphs of UnicodeGlyphs
    // the cells name too: drawn as they are, a font of the piece's own or
    // not), or nullptr for a row in its attributes' colours alone. Unset: no
    // true colours, a palette picture.
    std::function<const CellColours*(int row)> TrueColours;
};

// Scan lines of a row of cells.
inline int CellPictureLines(const CellPictureSetup& setup) {
    return setup.FontHeight > 0 ? setup.FontHeight : CellLines;
}

// Row `row` (0-based, below Rows) as Columns cells, each character |
// attribute << 8 as in text memory; the pointer stays valid until the next call.
using CellRowSource = std::function<const uint16_t*(int row)>;

// The picture's size in pixels.
inline int CellPictureWidth(const CellPictureSetup& setup) {
    return setup.Columns * setup.LetterWidth;
}

// Rows first .. first + count - 1 as one byte a pixel, the colour (0-15) of
// each dot, CellPictureWidth bytes a line and CellPictureLines lines a row.
void DrawCellRows(const CellPictureSetup& setup, const CellRowSource& rows, int first, int count,
                  std::vector<uint8_t>& pixels);

// Rows first .. first + count - 1 as red, green and blue bytes, the true
// colours of the cells that have them and the 16 colours elsewhere.
void DrawCellRowsRgb(const CellPictureSetup& setup, const CellRowSource& rows, int first, int count,
                     std::vector<uint8_t>& pixels);

// The whole picture as a PNG under path, written as every other output
// (beside the target and renamed into place): a palette of the 16 colours,
// 4 bits a pixel (true colour, 8 bits a channel, for a piece with true
// colours), encoded a band at a time. False with a message.
bool WriteCellPicture(const std::string& path, const CellPictureSetup& setup,
                      const CellRowSource& rows, std::string& error);

// The size of the thumbnail WriteCellThumbnail makes: at most `width` across.
void CellThumbnailSize(const CellPictureSetup& setup, int topRows, int width, int& thumbWidth,
                       int& thumbHeight);

// The top `topRows` rows (all when there are fewer) scaled down to `width`
// pixels across, each pixel the average of the dots it covers (an area
// filter, so no letter's line flickers away), as a true-colour PNG under
// path. False with a message.
bool WriteCellThumbnail(const std::string& path, const CellPictureSetup& setup,
                        const CellRowSource& rows, int topRows, int width, std::string& error);
