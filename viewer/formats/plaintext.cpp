// Plain text (.ASC, .NFO, .DIZ, .TXT, and any file no other format claims):
// lines of CP437 glyphs in light grey on black, every byte a glyph but the
// line ends (LF, CR LF; a CR returns to the row's start). The piece is as
// wide as its longest line, at least 80 columns; a line past the widest
// canvas wraps. A 0x1A at the very end (the DOS end of file) is dropped.
//
// A file that is valid UTF-8 and holds box-drawing, block, braille or
// legacy computing characters is art made in a modern editor: it is decoded
// as UTF-8, each character to its CP437 glyph, else to its glyph of
// UnicodeGlyphs (the cell's byte its fallback), and those in neither to '?';
// a combining mark or another character of no width takes no cell.
#include <algorithm>
#include <vector>

#include "platform/machine/cp437.h"
#include "platform/unicode_glyphs.h"
#include "viewer/formats/piece.h"
#include "viewer/formats/textpen.h"

namespace {

constexpr int MinColumns = 80;
constexpr uint8_t Unmapped = '?';

std::string_view AsText(std::span<const uint8_t> d) {
    return {reinterpret_cast<const char*>(d.data()), d.size()};
}

bool IsArtCharacter(uint32_t c) {
    return (c >= 0x2500 && c <= 0x259F) ||  // box drawing and block elements
           (c >= 0x2800 && c <= 0x28FF) ||  // braille
           (c >= 0x1FB00 && c <= 0x1FBFF);  // legacy computing
}

// The glyphs of the text, one a character, and beside them (unicode) the
// number of each one's glyph of UnicodeGlyphs, 0 for its byte's own.
std::vector<uint8_t> DecodeUtf8Glyphs(std::span<const uint8_t> d, std::vector<uint16_t>& unicode) {
    std::vector<uint8_t> glyphs;
    glyphs.reserve(d.size());
    unicode.clear();
    std::string_view text = AsText(d);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        Utf8Char c = DecodeUtf8(text);
        // A combining mark or another character of no width takes no cell.
        if (c.What == Utf8Char::Char && ZeroWidthCharacter(c.CodePoint)) {
            text.remove_prefix(c.Length);
            continue;
        }
        int glyph = c.What == Utf8Char::Char ? UnicodeToCp437(c.CodePoint) : -1;
        // Line ends and ASCII stay as they are.
        if (c.What == Utf8Char::Char && c.CodePoint < 0x80) glyph = static_cast<int>(c.CodePoint);
        const uint16_t beyond =
            glyph < 0 && c.What == Utf8Char::Char ? FindUnicodeGlyph(c.CodePoint) : 0;
        if (beyond != 0) glyph = UnicodeGlyphs[beyond - 1].Fallback;
        glyphs.push_back(glyph < 0 ? Unmapped : static_cast<uint8_t>(glyph));
        unicode.push_back(beyond);
        text.remove_prefix(std::max<size_t>(c.Length, 1));
    }
    return glyphs;
}

}  // namespace

bool IsUtf8Art(std::span<const uint8_t> data) {
    std::string_view text = AsText(data);
    bool art = false;
    while (!text.empty()) {
        Utf8Char c = DecodeUtf8(text);
        // A combining mark or another character of no width takes no cell.
        if (c.What == Utf8Char::Char && ZeroWidthCharacter(c.CodePoint)) {
            text.remove_prefix(c.Length);
            continue;
        }
        if (c.What != Utf8Char::Char || !Utf8Canonical(c.CodePoint, c.Length)) return false;
        art = art || IsArtCharacter(c.CodePoint);
        text.remove_prefix(c.Length);
    }
    return art;
}

void LoadPlainText(std::span<const uint8_t> data, const SauceRecord& sauce, LoadedPiece& piece) {
    piece.IceColours = sauce.Present && sauce.IceColours;
    piece.LetterWidth = SauceLetterWidth(sauce, 9);
    std::vector<uint8_t> decoded;
    std::vector<uint16_t> unicode;  // empty, or one for each byte of data
    if (IsUtf8Art(data)) {
        decoded = DecodeUtf8Glyphs(data, unicode);
        data = decoded;
    }
    if (!data.empty() && data.back() == 0x1A) data = data.first(data.size() - 1);

    int widest = 0, column = 0;
    for (uint8_t b : data) {
        if (b == '\n' || b == '\r')
            column = 0;
        else
            widest = std::max(widest, ++column);
    }
    TextPen pen;
    StartPen(pen, piece.Cells, std::clamp(widest, MinColumns, PieceMaxColumns));
    pen.DeferWrap = true;
    for (size_t i = 0; i < data.size(); i++) {
        const uint8_t b = data[i];
        if (b == '\n')
            PenNewLine(pen);
        else if (b == '\r')
            PenReturn(pen);
        else
            PenWriteGlyph(pen, b, unicode.empty() ? 0 : unicode[i]);
    }
}
