// The standard dialect's executor: the sink of the parser that carries the
// events out into the piece's canvas. Text is drawn at the cursor in the
// rendition's attribute, wrapping at column 80 (or, with autowrap off,
// overwriting the last column; or, with the terminal's conventions, leaving
// the cursor pending in the last column until the next glyph); the C0
// controls the art uses move the cursor; control sequences move it, erase,
// set colours and modes; a music text is played. Other escape sequences are
// dropped, and so are control strings (OSC, DCS, APC, PM, SOS), whole.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/machine/cp437.h"
#include "platform/unicode_glyphs.h"
#include "viewer/colours.h"
#include "viewer/standard/standard.h"

namespace {

constexpr uint8_t Blank = ' ';
// A character code page 437 has no glyph for, or a malformed one: a small
// filled square, as terminals show a character their font lacks.
constexpr uint8_t UnknownGlyph = 0xFE;
constexpr uint8_t DefaultAttribute = 0x07;

// Rows dropped at once from the top of a full canvas, so that dropping is rare.
constexpr int DropStep = 1000;

// The rendition's fields, as bit masks of the packed rendition.
constexpr uint16_t ForegroundBits = 0x000F;
constexpr uint16_t BoldBit = 0x0010;
constexpr uint16_t BlinkBit = 0x0020;
constexpr uint16_t ReverseBit = 0x0040;
constexpr uint16_t ConcealedBit = 0x0080;
constexpr uint16_t BackgroundBits = 0x0F00;
constexpr int BackgroundShift = 8;

// SGR 0 and a new piece: light grey on black, no flags.
constexpr uint16_t DefaultRendition = 0x0007;

// The true colours of the rendition, as bits.
constexpr uint8_t ForegroundRgbBit = 1;
constexpr uint8_t BackgroundRgbBit = 2;

// What each SGR parameter below 108 does to the packed rendition: it keeps
// the bits of Keep and sets those of Set, and a colour of the 16 ends the
// true colour it replaces (ClearRgb); 38 and 48 read more parameters.
struct RenditionStep {
    uint16_t Keep = 0xFFFF;
    uint16_t Set = 0;
    bool Extended = false;
    uint8_t ClearRgb = 0;
};
constexpr int SgrParameters = 108;
constexpr std::array<RenditionStep, SgrParameters> RenditionSteps = [] {
    std::array<RenditionStep, SgrParameters> t{};
    auto foreground = [](int c) {
        return RenditionStep{uint16_t(~ForegroundBits), uint16_t(c), false, ForegroundRgbBit};
    };
    auto background = [](int c) {
        return RenditionStep{uint16_t(~BackgroundBits), uint16_t(c << BackgroundShift), false,
                             BackgroundRgbBit};
    };
    auto on = [](uint16_t bit) { return RenditionStep{0xFFFF, bit}; };
    auto off = [](uint16_t bit) { return RenditionStep{uint16_t(~bit), 0}; };
    for (int i = 0; i < 8; i++) {
        t[30 + i] = foreground(NormalColours[i]);
        t[40 + i] = background(NormalColours[i]);
        t[90 + i] = foreground(BrightColours[i]);
        t[100 + i] = background(BrightColours[i]);
    }
    t[0] = {0, DefaultRendition, false, ForegroundRgbBit | BackgroundRgbBit};
    t[1] = on(BoldBit);
    // No faint or double underline on a text screen: both end bold, as 22 does.
    t[2] = t[21] = t[22] = off(BoldBit);
    t[5] = t[6] = on(BlinkBit);
    t[7] = on(ReverseBit);
    t[8] = on(ConcealedBit);
    t[25] = off(BlinkBit);
    t[27] = off(ReverseBit);
    t[28] = off(ConcealedBit);
    t[38].Extended = t[48].Extended = true;
    t[39] = foreground(7);
    t[49] = background(0);
    return t;  // underline (4, 24) and the rest set nothing that shows
}();

// The attribute of a rendition packed into 13 bits: the foreground in bits
// 0-3, bold, blink, reverse and concealed in bits 4-7, the background in
// bits 8-11 and the iCE colours mode in bit 12.
constexpr uint8_t AttributeOf(unsigned packed) {
    int fg = (packed & 15) | (packed >> 4 & 1 ? 8 : 0);
    int bg = packed >> 8 & 15;
    bool blink = packed >> 5 & 1, reverse = packed >> 6 & 1, concealed = packed >> 7 & 1;
    bool ice = packed >> 12 & 1;
    if (reverse) std::swap(fg, bg);
    if (concealed) fg = bg;
    bool bit7 = ice ? (bg & 8) != 0 || blink : blink;
    return static_cast<uint8_t>((fg & 15) | (bg & 7) << 4 | (bit7 ? 0x80 : 0));
}

// Every attribute worked out beforehand: colour sequences change the
// rendition all the time, and a lookup costs less than the branches.
constexpr std::array<uint8_t, 1 << 13> Attributes = [] {
    std::array<uint8_t, 1 << 13> t{};
    for (unsigned i = 0; i < t.size(); i++) t[i] = AttributeOf(i);
    return t;
}();

int Clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

// A count parameter: missing or 0 means 1.
int Count(const SequenceParameters& c, int i) {
    int n = c.At(i, 1);
    return n == 0 ? 1 : n;
}

// A true colour as the card's text extension holds it.
uint32_t TrueColourOf(int r, int g, int b) {
    return TrueColourSet |
           static_cast<uint32_t>(std::min(r, 255) << 16 | std::min(g, 255) << 8 | std::min(b, 255));
}

// 38;5;n or 38;2;r;g;b (the same after 48) from parameter i, the 38 or 48:
// the nearest of the 16 colours, or -1 for none, and the true colour (0 for
// one of the 16 themselves, 38;5;0-15); last is the last parameter it used.
// The 256 colours are xterm's, or table's (0xRRGGBB) when a piece set its own.
int ExtendedColour(const SequenceParameters& c, int i, int& last, uint32_t& rgb,
                   const uint32_t* table) {
    int kind = c.At(i + 1, -1);
    rgb = 0;
    if (kind == 5) {
        last = i + 2;
        int n = c.At(i + 2, -1);
        if (n < 0 || n > 255) return -1;
        if (n < 16 || table == nullptr) {
            if (n >= 16) rgb = TrueColourSet | RgbOf256[n];
            return NearestOf256[n];
        }
        const uint32_t v = table[n];
        rgb = TrueColourSet | v;
        return NearestScreenColour(static_cast<int>(v >> 16), static_cast<int>(v >> 8 & 255),
                                   static_cast<int>(v & 255));
    }
    if (kind == 2) {
        last = i + 4;
        int r = c.At(i + 2, 0), g = c.At(i + 3, 0), b = c.At(i + 4, 0);
        rgb = TrueColourOf(r, g, b);
        return NearestScreenColour(std::min(r, 255), std::min(g, 255), std::min(b, 255));
    }
    last = i + 1;
    return -1;
}

// A long run of glyphs into its cells, apart from the short runs' path so
// that its vector set-up stays off it.
[[gnu::noinline]] void DrawLongRun(uint16_t* __restrict cell, const uint8_t* __restrict bytes,
                                   int count, uint16_t attribute) {
    for (int i = 0; i < count; i++) cell[i] = static_cast<uint16_t>(bytes[i] | attribute);
}

// Base64 (RFC 4648, "=" padding optional, line breaks skipped) into out;
// false at any other byte.
bool DecodeBase64(const uint8_t* at, const uint8_t* end, std::vector<uint8_t>& out) {
    uint32_t bits = 0;
    int held = 0;
    for (; at != end; at++) {
        const uint8_t b = *at;
        int v;
        if (b >= 'A' && b <= 'Z')
            v = b - 'A';
        else if (b >= 'a' && b <= 'z')
            v = b - 'a' + 26;
        else if (b >= '0' && b <= '9')
            v = b - '0' + 52;
        else if (b == '+')
            v = 62;
        else if (b == '/')
            v = 63;
        else if (b == '\r' || b == '\n')
            continue;
        else if (b == '=')
            break;
        else
            return false;
        bits = (bits << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    return true;
}

// The fields of an OSC string: numbers and colour specifications between ";".
struct StringReader {
    const uint8_t* At;
    const uint8_t* End;

    bool Done() const { return At == End; }
    // Past the ";" that ends a field; false when none stands here.
    bool Field() { return Skip(';'); }
    bool Skip(uint8_t b) {
        if (Done() || *At != b) return false;
        At++;
        return true;
    }
    // A decimal number (-1 for none, held at 9999).
    int Number() {
        int n = -1;
        for (; !Done() && *At >= '0' && *At <= '9'; At++)
            n = std::min(std::max(n, 0) * 10 + (*At - '0'), 9999);
        return n;
    }
    static int HexDigit(uint8_t b) {
        if (b >= '0' && b <= '9') return b - '0';
        if (b >= 'a' && b <= 'f') return b - 'a' + 10;
        if (b >= 'A' && b <= 'F') return b - 'A' + 10;
        return -1;
    }
    // 1 to `digits` hex digits, scaled from their range to 0-255; false for none.
    bool Channel(uint8_t& out, int digits) {
        uint32_t v = 0, top = 0;
        int n = 0;
        for (; !Done() && HexDigit(*At) >= 0 && n < digits; At++, n++) {
            v = v * 16 + static_cast<uint32_t>(HexDigit(*At));
            top = top * 16 + 15;
        }
        if (n == 0) return false;
        out = static_cast<uint8_t>((v * 255 + top / 2) / top);
        return true;
    }
    // "rgb:R/G/B" (1-4 hex digits each), "#RGB" or "#RRGGBB"; the field is
    // read to its end either way.
    bool ColourSpecification(uint8_t rgb[3]) {
        const uint8_t* from = At;
        while (!Done() && *At != ';') At++;
        StringReader f{from, At};
        const long length = f.End - f.At;
        if (length > 4 && std::memcmp(f.At, "rgb:", 4) == 0) {
            f.At += 4;
            return f.Channel(rgb[0], 4) && f.Skip('/') && f.Channel(rgb[1], 4) && f.Skip('/') &&
                   f.Channel(rgb[2], 4) && f.Done();
        }
        if (length != 4 && length != 7) return false;
        const int digits = length == 4 ? 1 : 2;
        return f.Skip('#') && f.Channel(rgb[0], digits) && f.Channel(rgb[1], digits) &&
               f.Channel(rgb[2], digits) && f.Done();
    }
};

struct CanvasExecutor {
    StandardStateRecord& s;

    // The bytes below 0x20 that act; the others are glyphs.
    static constexpr std::array<bool, 32> Controls = [] {
        std::array<bool, 32> t{};
        for (uint8_t b : {Backspace, Tab, LineFeed, CarriageReturn, EndOfFileMark}) t[b] = true;
        return t;
    }();
    // OSC, DCS, APC, PM and SOS are read to their end, so none is drawn.
    static constexpr bool ControlStrings = true;

    uint16_t* CellAt(int x, int y) {
        return s.Piece.Cells.data() + static_cast<size_t>(s.Top + y) * StandardColumns + x;
    }

    void Fill(int x, int y, int count, uint8_t attribute, CellColours colours = {}) {
        uint16_t* cell = CellAt(x, y);
        std::fill(cell, cell + count, CanvasCell(Blank, attribute));
        if (HasCanvasColours(s.Piece)) [[unlikely]]
            std::fill_n(ColoursAt(x, y), count, colours);
    }

    CellColours* ColoursAt(int x, int y) { return CanvasRowColours(s.Piece, s.Top + y) + x; }

    // Erased cells take the background in force, a true colour too.
    CellColours Erased() const { return CellColours{0, s.Colours.Background}; }

    void MarkDirty(int first, int last) {
        s.DirtyFirst = std::min(s.DirtyFirst, first);
        s.DirtyLast = std::max(s.DirtyLast, last);
    }

    // The piece reaches at least down to the cursor's row.
    void Reach() { s.Rows = std::max(s.Rows, s.Top + s.Y + 1); }

    // A new row at the bottom of the screen; a full canvas first drops rows
    // from its top.
    [[gnu::noinline]] void ScrollUp() {
        // A piece drawn for a picture keeps its first PictureRowLimit rows
        // and ends there.
        if (s.Drawing && s.Top + s.ScreenRows >= PictureRowLimit) {
            s.Ended = true;
            s.Cut = true;
            return;
        }
        if (!s.Drawing && s.Top + s.ScreenRows >= CanvasRowLimit) {
            DropCanvasRows(s.Piece, DropStep);
            s.Top -= DropStep;
            s.Rows = std::max(0, s.Rows - DropStep);
            s.DroppedRows += DropStep;
        }
        s.Top++;
        // A row the canvas grows by is blank already, in the default attribute.
        const bool grown = s.Piece.Rows < s.Top + s.ScreenRows;
        GrowCanvas(s.Piece, s.Top + s.ScreenRows);
        static_assert(CanvasBlank == CanvasCell(Blank, DefaultAttribute));
        if (!grown) Fill(0, s.ScreenRows - 1, StandardColumns, DefaultAttribute);
        // The changed rows move up with the screen (a row drawn but not yet
        // settled among them), and the new bottom row is changed. Once the
        // whole screen has scrolled by, every row is changed anyway.
        if (s.RowDrawn) MarkDirty(s.Y, s.Y);
        if (s.Scrolled < s.ScreenRows) s.Scrolled++;
        if (s.Scrolled == s.ScreenRows) {
            MarkDirty(0, s.ScreenRows - 1);
        } else if (s.DirtyLast == 0) {
            s.DirtyFirst = s.ScreenRows;  // the one changed row left the screen
            s.DirtyLast = -1;
        } else if (s.DirtyLast > 0) {
            s.DirtyFirst = std::max(0, s.DirtyFirst - 1);
            s.DirtyLast--;
        }
        MarkDirty(s.ScreenRows - 1, s.ScreenRows - 1);
    }

    // Text drawn on the cursor's row marks it changed and reached only when
    // the cursor leaves it (or the write ends): runs of text on one row pay
    // for it once.
    void SettleRow() {
        if (!s.RowDrawn) return;
        s.RowDrawn = false;
        MarkDirty(s.Y, s.Y);
        s.Rows = std::max(s.Rows, s.Top + s.Y + 1);
    }

    void NextLine() {
        SettleRow();
        s.X = 0;
        if (s.Y == s.ScreenRows - 1)
            ScrollUp();
        else
            s.Y++;
    }

    void UpdateAttribute() {
        s.Attribute = Attributes[s.Rendition | unsigned{s.IceColours} << 12] & s.AttributeMask;
    }

    // The true colours new cells get, from the rendition's, reversed or
    // concealed as the attribute is.
    // The link stays, and the glyph of UnicodeGlyphs stays 0: the cells get
    // theirs as they are drawn.
    [[gnu::always_inline]] void UpdateColours() {
        uint32_t foreground = s.ForegroundRgb, background = s.BackgroundRgb;
        if (s.Rendition & ReverseBit) std::swap(foreground, background);
        if (s.Rendition & ConcealedBit) foreground = background;
        s.Colours.Foreground = foreground;
        s.Colours.Background = background;
    }

    void SetForeground(uint8_t colour) {
        s.Rendition = static_cast<uint16_t>((s.Rendition & ~ForegroundBits) | colour);
    }
    void SetBackground(uint8_t colour) {
        s.Rendition =
            static_cast<uint16_t>((s.Rendition & ~BackgroundBits) | colour << BackgroundShift);
    }

    // ---- Text and controls ------------------------------------------------------

    // Text: as code page 437 glyphs straight into the cells; a piece read
    // as UTF-8, by the terminal's conventions or with true colours goes the
    // longer way, so that DOS art's path has nothing more to check. Most runs
    // are a few glyphs that stay on the cursor's row: those are drawn here,
    // longer ones apart, so that the parser's loop keeps its registers.
    [[gnu::always_inline]] void Text(const uint8_t* __restrict bytes, int count) {
        if (!s.PlainText) [[unlikely]] {
            // A short run of a piece in true colours: its cells and their colours.
            const int x = s.X;
            if (s.ColourText && count <= 4 && x + count < StandardColumns) {
                const size_t at = static_cast<size_t>(s.Top + s.Y) * StandardColumns + x;
                const uint16_t attribute = static_cast<uint16_t>(s.Attribute << 8);
                const CellColours colours = s.Colours;
                uint16_t* __restrict cell = s.Piece.Cells.data() + at;
                CellColours* __restrict kept = s.Piece.Colours.data() + at;
                for (int i = 0; i < count; i++) {
                    cell[i] = static_cast<uint16_t>(bytes[i] | attribute);
                    kept[i] = colours;
                }
                s.RowDrawn = true;
                s.X = x + count;
                return;
            }
            OtherText(bytes, count);
            return;
        }
        if (count <= 4 && s.X + count < StandardColumns) [[likely]] {
            const uint16_t attribute = static_cast<uint16_t>(s.Attribute << 8);
            uint16_t* __restrict cell = CellAt(s.X, s.Y);
            for (int i = 0; i < count; i++) cell[i] = static_cast<uint16_t>(bytes[i] | attribute);
            s.RowDrawn = true;
            s.X += count;
            return;
        }
        LongText(bytes, count);
    }

    // Text of a piece read as UTF-8, by the terminal's conventions or with
    // true colours; a short run on the cursor's row goes straight to its
    // cells and colours.
    [[gnu::noinline]] void OtherText(const uint8_t* __restrict bytes, int count) {
        if (s.Utf8) {
            Utf8Text(bytes, count);
            return;
        }
        const int x = s.X;
        if (count <= 4 && x + count < StandardColumns && !s.WrapPending) {
            // The cursor, the attribute and the colours in locals: a store
            // into the cells could otherwise change them, for all the
            // compiler knows, and they would be read again for each cell.
            const size_t at = static_cast<size_t>(s.Top + s.Y) * StandardColumns + x;
            const uint16_t attribute = static_cast<uint16_t>(s.Attribute << 8);
            uint16_t* __restrict cell = s.Piece.Cells.data() + at;
            CellColours* __restrict kept = s.Piece.Colours.data() + at;
            const bool keep = HasCanvasColours(s.Piece);
            const CellColours colours = s.Colours;
            // One glyph at a time: runs here are mostly of one or two.
            for (int i = 0; i < count; i++) {
                cell[i] = static_cast<uint16_t>(bytes[i] | attribute);
                if (keep) kept[i] = colours;
            }
            s.RowDrawn = true;
            s.X = x + count;
            return;
        }
        DrawText(bytes, count);
    }

    [[gnu::noinline]] void LongText(const uint8_t* __restrict bytes, int count) {
        Glyphs(bytes, count);
    }

    // Glyphs a row's part at a time: a pending wrap taken first, the true
    // colours beside the cells.
    [[gnu::noinline]] void DrawText(const uint8_t* bytes, int count) {
        while (count > 0) {
            if (s.WrapPending) {
                s.WrapPending = false;
                NextLine();
            }
            const int n = std::min(count, StandardColumns - s.X);
            if (HasCanvasColours(s.Piece)) {
                // A copy, which the stores cannot change, rather than read again for each cell.
                const CellColours colours = s.Colours;
                std::fill_n(ColoursAt(s.X, s.Y), n, colours);
            }
            Glyphs(bytes, n);
            bytes += n;
            count -= n;
        }
    }

    // From now on the canvas keeps true colours beside its cells.
    [[gnu::always_inline]] void KeepColours() {
        if (HasCanvasColours(s.Piece)) return;
        UseCanvasColours(s.Piece);
        s.PlainText = false;
        s.ColourText = !s.Utf8 && s.Conventions == StandardConventions::Dos;
    }

    // UTF-8 text: each character as its code page 437 glyph, or as the glyph
    // of UnicodeGlyphs it names (the cell's byte its fallback), decoded a
    // buffer at a time; a character cut by the write's end waits for the next.
    [[gnu::noinline]] void Utf8Text(const uint8_t* bytes, int count) {
        uint8_t glyphs[256];
        uint16_t unicode[256];  // UnicodeGlyphs numbers, 0 for the byte's own glyph
        int n = 0;
        bool anyUnicode = false;
        auto flush = [&] {
            if (anyUnicode)
                DrawUnicodeText(glyphs, unicode, n);
            else
                DrawText(glyphs, n);
            n = 0;
            anyUnicode = false;
        };
        auto put = [&](CellGlyph g) {
            glyphs[n] = g.Byte;
            unicode[n++] = g.Unicode;
            anyUnicode = anyUnicode || g.Unicode != 0;
            if (n == sizeof glyphs) flush();
        };
        for (int i = 0; i < count; i++) {
            const uint8_t b = bytes[i];
            if (s.Utf8HeldCount > 0) {
                if (b >= 0x80 && b <= 0xBF) {
                    s.Utf8Held[s.Utf8HeldCount++] = b;
                    if (s.Utf8HeldCount == s.Utf8Length) {
                        if (const CellGlyph g = GlyphOf(s.Utf8Held, s.Utf8HeldCount); !g.NoCell)
                            put(g);
                        s.Utf8HeldCount = 0;
                    }
                    continue;
                }
                // The character broke off: it shows as unknown, the byte goes on.
                put({UnknownGlyph});
                s.Utf8HeldCount = 0;
            }
            const int length = b < 0x80                 ? 1
                               : b >= 0xC2 && b <= 0xDF ? 2
                               : b >= 0xE0 && b <= 0xEF ? 3
                               : b >= 0xF0 && b <= 0xF4 ? 4
                                                        : 0;
            if (length == 1) {
                put({b});
            } else if (length == 0) {
                put({UnknownGlyph});
            } else {
                s.Utf8Held[0] = b;
                s.Utf8HeldCount = 1;
                s.Utf8Length = length;
            }
        }
        if (n > 0) flush();
    }

    // What a cell shows for a character: its code page 437 byte, and the
    // number of its glyph in UnicodeGlyphs (0: the byte's own); or NoCell
    // for a character that takes none.
    struct CellGlyph {
        uint8_t Byte;
        uint16_t Unicode = 0;
        bool NoCell = false;
    };

    // The glyph of a whole UTF-8 character (a lead byte of 2 to 4 and its
    // continuation bytes, as Utf8Text holds them): its code page 437 byte,
    // else the glyph of UnicodeGlyphs, else UnknownGlyph (and for a character
    // not in its one true form); a combining mark or another character of no
    // width takes no cell, as in the terminal the art was drawn in, so the
    // columns after it stay where they were drawn. The characters met last
    // are remembered.
    CellGlyph GlyphOf(const uint8_t* bytes, int length) {
        uint32_t cp = bytes[0] & (0x7F >> length);
        for (int i = 1; i < length; i++) cp = cp << 6 | (bytes[i] & 0x3F);
        // Known by code point and length (never 0): an overlong form is another.
        const uint32_t key = cp | static_cast<uint32_t>(length) << 21;
        StandardStateRecord::Utf8Glyph& known = s.Utf8Glyphs[cp % std::size(s.Utf8Glyphs)];
        if (known.Key == key) return {known.Byte, known.Unicode};
        CellGlyph g{UnknownGlyph};
        if (!Utf8Canonical(cp, static_cast<size_t>(length))) return g;
        if (ZeroWidthCharacter(cp)) return {0, 0, true};
        if (const int glyph = UnicodeToCp437(cp); glyph >= 0) {
            g.Byte = static_cast<uint8_t>(glyph);
        } else if (const uint16_t unicode = FindUnicodeGlyph(cp); unicode != 0) {
            g = {UnicodeGlyphs[unicode - 1].Fallback, unicode};
        }
        known = {key, g.Byte, g.Unicode};
        return g;
    }

    // As DrawText, each cell also naming its glyph of UnicodeGlyphs (0 for
    // its byte's own) beside its colours, which the canvas keeps from now on.
    void DrawUnicodeText(const uint8_t* bytes, const uint16_t* unicode, int count) {
        KeepColours();
        while (count > 0) {
            if (s.WrapPending) {
                s.WrapPending = false;
                NextLine();
            }
            const int n = std::min(count, StandardColumns - s.X);
            CellColours* colours = ColoursAt(s.X, s.Y);
            for (int i = 0; i < n; i++) {
                colours[i] = s.Colours;
                colours[i].Glyph = unicode[i];
            }
            Glyphs(bytes, n);
            bytes += n;
            unicode += n;
            count -= n;
        }
    }

    // A run of glyphs from the cursor on: row by row, wrapping at column 80, or
    // with autowrap off overwriting the last column.
    [[gnu::always_inline]] void Glyphs(const uint8_t* __restrict bytes, int count) {
        const uint16_t attribute = static_cast<uint16_t>(s.Attribute << 8);
        for (;;) {
            const int n = std::min(count, StandardColumns - s.X);
            uint16_t* __restrict cell =
                s.Piece.Cells.data() + static_cast<size_t>(s.Top + s.Y) * StandardColumns + s.X;
            // Most runs are a few glyphs: those go without a vector loop's set-up.
            if (n <= 4) {
                for (int i = 0; i < n; i++) cell[i] = static_cast<uint16_t>(bytes[i] | attribute);
            } else {
                DrawLongRun(cell, bytes, n, attribute);
            }
            s.RowDrawn = true;
            s.X += n;
            if (s.X < StandardColumns) return;
            bytes += n;
            count -= n;
            if (!s.AutoWrap) {
                // Every further glyph overwrites the last column; the last of them stays.
                s.X = StandardColumns - 1;
                if (count > 0)
                    CellAt(s.X, s.Y)[0] = static_cast<uint16_t>(bytes[count - 1] | attribute);
                return;
            }
            if (count == 0 && s.Conventions == StandardConventions::Terminal) {
                // The cursor stays on the last column until a glyph follows.
                s.X = StandardColumns - 1;
                s.WrapPending = true;
                return;
            }
            NextLine();
            if (count == 0) return;
        }
    }

    [[gnu::always_inline]] bool Control(uint8_t b) {
        s.WrapPending = false;
        switch (b) {
            case Backspace:
                if (s.X > 0) s.X--;
                break;
            case Tab: s.X = std::min(StandardColumns - 1, (s.X / 8 + 1) * 8); break;
            case LineFeed: NextLine(); break;  // column 1 too: many files lost their CRs
            case CarriageReturn: s.X = 0; break;
            case EndOfFileMark: s.Ended = true; return false;
            default: break;
        }
        return true;
    }

    [[gnu::noinline]] void Escape(uint8_t final, bool) {
        SettleRow();
        s.WrapPending = false;
        switch (final) {
            case '7':
                s.SavedX = s.X;
                s.SavedY = s.Y;
                break;
            case '8':
                s.X = s.SavedX;
                s.Y = std::min(s.SavedY, s.ScreenRows - 1);
                break;
            default: break;
        }
    }

    // ---- Control strings -----------------------------------------------------------

    // OSC 4 sets text colours of the piece, OSC 104 takes them back to the
    // card's; a DCS or a font block may upload a font; every other string is
    // dropped.
    void String(const ControlString& string) {
        if (string.Cut) return;
        if (string.Kind == ']') OperatingSystemCommand(string.Bytes, string.Count);
        if (string.Kind == 'P') DeviceControlString(string.Bytes, string.Count);
        if (string.Kind == '{')
            KeepFont(string.Slot, std::vector<uint8_t>(string.Bytes, string.Bytes + string.Count));
    }

    // "CTerm:Font:N:" and 256 glyphs in base64.
    [[gnu::noinline]] void DeviceControlString(const uint8_t* bytes, int count) {
        constexpr std::string_view Introducer = "CTerm:Font:";
        if (count < static_cast<int>(Introducer.size()) ||
            std::memcmp(bytes, Introducer.data(), Introducer.size()) != 0)
            return;
        StringReader in{bytes + Introducer.size(), bytes + count};
        const int slot = in.Number();
        if (!in.Skip(':')) return;
        std::vector<uint8_t> glyphs;
        if (DecodeBase64(in.At, in.End, glyphs)) KeepFont(slot, std::move(glyphs));
    }

    // 256 glyphs, 4,096 bytes of 16 lines, 3,584 of 14 or 2,048 of 8, into
    // slot 43-255 (the numbers below are the built-in fonts').
    [[gnu::noinline]] void KeepFont(int slot, std::vector<uint8_t> glyphs) {
        if (slot < FirstUploadedFont || slot > 255) return;
        const int height = static_cast<int>(glyphs.size() / 256);
        if (glyphs.size() % 256 != 0 || (height != 16 && height != 14 && height != 8)) return;
        auto same = std::find_if(s.Fonts.begin(), s.Fonts.end(),
                                 [slot](const auto& font) { return font.Slot == slot; });
        if (same == s.Fonts.end()) same = s.Fonts.insert(s.Fonts.end(), {slot, 0, {}});
        same->Height = height;
        same->Glyphs = std::move(glyphs);
        if (std::find(std::begin(s.FontNumbers), std::end(s.FontNumbers), slot) !=
            std::end(s.FontNumbers))
            s.FontChanged = true;
    }

    // CSI Ps1;Ps2 SP D: font Ps2 for the cells of kind Ps1 (0 all, 1 bright,
    // 2 blinking, 3 both): one the piece uploaded, or a built-in one this
    // machine has. A number naming neither (an empty slot, a font of another
    // computer) leaves the font as it is.
    void FontSelection(const SequenceParameters& c) {
        const int kind = c.At(0, 0), number = c.At(1, 0);
        if (kind < 0 || kind > 3 || number > 255) return;
        const bool uploaded =
            std::any_of(s.Fonts.begin(), s.Fonts.end(),
                        [number](const auto& font) { return font.Slot == number; });
        if (!uploaded && BuiltInFontCodePage(number) == 0) return;
        if (number != s.FontNumbers[kind]) s.FontChanged = true;
        s.FontNumbers[kind] = number;
    }

    // The modes that choose fonts and colours by the bright and blink bits.
    void SetAttributeModes() {
        s.AttributeMask = 0xFF;
        // Bit 3 still picks the bright cells' font when it has one.
        if (s.BrightDisabled && !s.BrightFont) s.AttributeMask &= 0xF7;
        if (s.BlinkDisabled && !s.IceColours) s.AttributeMask &= 0x7F;
        UpdateAttribute();
    }

    [[gnu::noinline]] void OperatingSystemCommand(const uint8_t* bytes, int count) {
        StringReader in{bytes, bytes + count};
        const int command = in.Number();
        if (command == 8 && in.Field()) {
            Hyperlink(in);
            return;
        }
        if (!in.Field()) {
            if (command == 104 && in.Done()) SetPaletteEntry(-1, nullptr);
            return;
        }
        if (command == 104) {
            while (!in.Done()) {
                const int colour = in.Number();
                if (!in.Field() && !in.Done()) return;
                SetPaletteEntry(colour, nullptr);
            }
        } else if (command == 4) {
            // Pairs of a colour number and its value, until one is not sound.
            while (!in.Done()) {
                const int colour = in.Number();
                if (!in.Field()) return;
                uint8_t rgb[3];
                const bool sound = in.ColourSpecification(rgb);
                if (!in.Field() && !in.Done()) return;
                if (sound) SetPaletteEntry(colour, rgb);
            }
        }
    }

    // OSC 8 ; params ; URI: the cells written from now on carry the link,
    // until an empty URI (or one that may not be a link) ends it. The
    // parameters (an id) are not needed: a link is known by its URI.
    void Hyperlink(StringReader& in) {
        while (!in.Done() && *in.At != ';') in.At++;
        if (!in.Field()) return;
        const std::string_view uri(reinterpret_cast<const char*>(in.At),
                                   static_cast<size_t>(in.End - in.At));
        uint32_t link = 0;
        if (SafeLinkUri(uri)) {
            KeepColours();
            link = CanvasLink(s.Piece, uri);
        }
        s.Colours.Link = static_cast<uint16_t>(link);
    }

    // ANSI colour 0-255 set to an 8-bit red, green and blue, or (rgb nullptr)
    // back to the card's (0-15) or xterm's (16-255); colour -1: all of them back.
    void SetPaletteEntry(int colour, const uint8_t* rgb) {
        if (colour == -1) {
            s.PaletteChanged = s.PaletteChanged || s.PaletteSet != 0;
            s.PaletteSet = 0;
            if (!s.Table256.empty()) {
                s.Table256.clear();
                ForgetColourSequences();
            }
            return;
        }
        if (colour >= 16 && colour <= 255) {
            SetTableEntry(colour, rgb);
            return;
        }
        if (colour < 0 || colour > 15) return;
        const int pc = colour < 8 ? NormalColours[colour] : BrightColours[colour - 8];
        if (rgb == nullptr) {
            s.PaletteSet = static_cast<uint16_t>(s.PaletteSet & ~(1u << pc));
        } else {
            s.PaletteSet = static_cast<uint16_t>(s.PaletteSet | 1u << pc);
            for (int k = 0; k < 3; k++) s.PaletteRgb[pc][k] = static_cast<uint8_t>(rgb[k] >> 2);
        }
        s.PaletteChanged = true;
    }

    // One of the 256 colours beyond the 16 (38;5;16-255) set, or back to
    // xterm's: colour sequences met before are read afresh from then on; the
    // cells drawn before keep their colours.
    void SetTableEntry(int colour, const uint8_t* rgb) {
        if (rgb == nullptr && s.Table256.empty()) return;
        if (s.Table256.empty()) s.Table256.assign(RgbOf256.begin(), RgbOf256.end());
        s.Table256[colour] = rgb == nullptr
                                 ? RgbOf256[colour]
                                 : static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
        ForgetColourSequences();
    }

    void ForgetColourSequences() {
        std::fill(std::begin(s.Shortcuts), std::end(s.Shortcuts), RenditionShortcut{});
        std::fill(std::begin(s.LongShortcuts), std::end(s.LongShortcuts), LongRenditionShortcut{});
    }

    // The music text begins with the "M" of the introducer; the player reads it
    // with the byte after it, which is kept when it is one of the music modes
    // (MF, MB, MN, ML, MS) and otherwise set apart by a blank.
    [[gnu::noinline]] void Music(const uint8_t* bytes, int count) {
        SettleRow();
        if (s.Music == nullptr || s.Drawing) return;
        String255 text = "M";
        if (count > 0) {
            uint8_t upper = bytes[0] >= 'a' && bytes[0] <= 'z' ? bytes[0] - 32 : bytes[0];
            if (upper != 'F' && upper != 'B' && upper != 'N' && upper != 'L' && upper != 'S')
                text.Append(' ');
        }
        text.Append(bytes, static_cast<size_t>(count));
        PlayStandardMusic(s, text);
    }

    // ---- Control sequences --------------------------------------------------------

    // ED 0 cursor to end, 1 start to cursor, 2 the whole screen (and home, as
    // the DOS console did, which art relies on).
    void EraseInDisplay(int mode) {
        const uint8_t a = s.Attribute;
        const CellColours e = Erased();
        if (mode == 0) {
            Fill(s.X, s.Y, StandardColumns - s.X, a, e);
            for (int y = s.Y + 1; y < s.ScreenRows; y++) Fill(0, y, StandardColumns, a, e);
            MarkDirty(s.Y, s.ScreenRows - 1);
        } else if (mode == 1) {
            for (int y = 0; y < s.Y; y++) Fill(0, y, StandardColumns, a, e);
            Fill(0, s.Y, s.X + 1, a, e);
            MarkDirty(0, s.Y);
        } else if (mode == 2) {
            for (int y = 0; y < s.ScreenRows; y++) Fill(0, y, StandardColumns, a, e);
            MarkDirty(0, s.ScreenRows - 1);
            s.X = 0;
            s.Y = 0;
        }
    }

    void EraseInLine(int mode) {
        if (mode == 0)
            Fill(s.X, s.Y, StandardColumns - s.X, s.Attribute, Erased());
        else if (mode == 1)
            Fill(0, s.Y, s.X + 1, s.Attribute, Erased());
        else if (mode == 2)
            Fill(0, s.Y, StandardColumns, s.Attribute, Erased());
        else
            return;
        MarkDirty(s.Y, s.Y);
    }

    // What an SGR sequence does, as one effect: each of its parameters keeps
    // some bits of the rendition and sets others, and so do all of them
    // together; the last parameter that names a channel's colour decides its
    // true colour. ESC[m is ESC[0m: its first parameter stays 0.
    [[gnu::noinline]] SgrEffect RenditionEffect(const SequenceParameters& c) const {
        const uint32_t* table = s.Table256.empty() ? nullptr : s.Table256.data();
        SgrEffect effect;
        uint8_t setRgb = 0;  // the channels whose true colour is set, so far
        const int count = std::max(1, std::min(c.Count, MaxParameters));
        for (int i = 0; i < count; i++) {
            const int v = c.Values[i];
            if (v >= SgrParameters) continue;
            RenditionStep step = RenditionSteps[v];
            uint32_t rgb = 0;
            if (step.Extended) {
                const int colour = ExtendedColour(c, i, i, rgb, table);
                if (colour < 0) continue;
                step = v == 38 ? RenditionStep{uint16_t(~ForegroundBits), uint16_t(colour), false,
                                               ForegroundRgbBit}
                               : RenditionStep{uint16_t(~BackgroundBits),
                                               uint16_t(colour << BackgroundShift), false,
                                               BackgroundRgbBit};
            }
            effect.Keep &= step.Keep;
            effect.Set = static_cast<uint16_t>((effect.Set & step.Keep) | step.Set);
            // A colour of the 16 ends the channel's true colour; 38 and 48 set it.
            effect.ChangedRgb |= step.ClearRgb;
            setRgb &= static_cast<uint8_t>(~step.ClearRgb);
            if (rgb != 0) {
                setRgb |= step.ClearRgb;
                (v == 38 ? effect.Foreground : effect.Background) = rgb;
            }
        }
        if (!(setRgb & ForegroundRgbBit)) effect.Foreground = 0;
        if (!(setRgb & BackgroundRgbBit)) effect.Background = 0;
        effect.SetsRgb = (effect.Foreground | effect.Background) != 0;
        return effect;
    }

    // One test keeps the 16 colours' path as short as it was: the true
    // colours are looked at only in a piece that has some in force or when
    // the sequence sets one.
    [[gnu::always_inline]] void Apply(const SgrEffect& effect) {
        s.Rendition = static_cast<uint16_t>((s.Rendition & effect.Keep) | effect.Set);
        UpdateAttribute();
        if ((effect.SetsRgb | uint8_t{s.RenditionRgb}) != 0) [[unlikely]]
            ApplyTrueColours(effect);
    }

    // The true colours of a colour sequence, its rendition applied: once one
    // is set, the canvas keeps them from then on. Inline, apart from the 16
    // colours' path: a call's set-up would be on that path.
    [[gnu::always_inline]] void ApplyTrueColours(const SgrEffect& effect) {
        s.ForegroundRgb =
            effect.ChangedRgb & ForegroundRgbBit ? effect.Foreground : s.ForegroundRgb;
        s.BackgroundRgb =
            effect.ChangedRgb & BackgroundRgbBit ? effect.Background : s.BackgroundRgb;
        s.RenditionRgb = (s.ForegroundRgb | s.BackgroundRgb) != 0;
        if (s.RenditionRgb) KeepColours();
        UpdateColours();
    }

    // A colour sequence with no shortcut's key: one read byte by byte (no
    // lexeme), or one of a lexeme longer than the key (24-bit colours), whose
    // effect is kept by the whole lexeme and found again by a hash of its
    // first and last words and its length. In the parser's loop, as art in
    // 24-bit colour has one before most glyphs.
    [[gnu::always_inline]] void OtherSelectGraphicRendition(const uint8_t* lexeme, int n,
                                                            SequenceParameters& parameters) {
        if (lexeme == nullptr) {
            Apply(RenditionEffect(parameters));
            return;
        }
        uint64_t first, middle, last;
        std::memcpy(&first, lexeme, sizeof first);
        std::memcpy(&middle, lexeme + 8, sizeof middle);
        std::memcpy(&last, lexeme + n - 8, sizeof last);
        const uint64_t hash = (first + (middle ^ last << 1) + uint64_t(n)) * 0x9E3779B97F4A7C15ull;
        LongRenditionShortcut& place = s.LongShortcuts[hash >> (64 - LongRenditionShortcutBits)];
        if (place.Length != n || !SameLongLexeme(place.Lexeme, lexeme, n))
            KeepLongShortcut(place, lexeme, n, parameters);
        Apply(place.Effect);
    }

    // Apart, so that the lookup above needs few registers.
    [[gnu::noinline]] void KeepLongShortcut(LongRenditionShortcut& place, const uint8_t* lexeme,
                                            int n, SequenceParameters& parameters) const {
        FoldLexeme(parameters, lexeme, n);
        place.Effect = RenditionEffect(parameters);
        place.Length = static_cast<uint8_t>(n);
        std::memcpy(place.Lexeme, lexeme, n);
    }

    // Whether a kept lexeme of n bytes (more than 8) is the one at lexeme: a
    // word at a time, the last word ending with the lexeme's last byte.
    static bool SameLongLexeme(const uint8_t* kept, const uint8_t* lexeme, int n) {
        uint64_t a, b;
        for (int i = 0; i < n - 8; i += 8) {
            std::memcpy(&a, kept + i, sizeof a);
            std::memcpy(&b, lexeme + i, sizeof b);
            if (a != b) return false;
        }
        std::memcpy(&a, kept + n - 8, sizeof a);
        std::memcpy(&b, lexeme + n - 8, sizeof b);
        return a == b;
    }

    // Art repeats a few colour sequences over and over: each one's effect is
    // kept by its lexeme, and found again from it.
    [[gnu::always_inline]] void SelectGraphicRendition(ControlSequence& c) {
        if (c.Lexeme == nullptr || c.LexemeLength > LexemeBytes) {
            OtherSelectGraphicRendition(c.Lexeme, c.LexemeLength, *c.Folded);
            return;
        }
        // The length in the top byte, so that no key is all zero (an empty place).
        const uint64_t key0 = c.LexemeWord(0);
        const uint64_t key1 = c.LexemeWord(1) | uint64_t(c.LexemeLength + 1) << 56;
        RenditionShortcut& place =
            s.Shortcuts[((key0 + key1) * 0x9E3779B97F4A7C15ull) >> (64 - RenditionShortcutBits)];
        if (place.Key[0] != key0 || place.Key[1] != key1)
            place = {{key0, key1}, RenditionEffect(c.Parameters())};
        Apply(place.Effect);
    }

    // ESC[0;r;g;bt sets the background, ESC[1;r;g;bt the foreground.
    void TrueColour(const SequenceParameters& c) {
        if (c.Count != 4) return;
        const int r = c.At(1, 0), g = c.At(2, 0), b = c.At(3, 0);
        const uint8_t colour =
            NearestScreenColour(std::min(r, 255), std::min(g, 255), std::min(b, 255));
        if (c.At(0, 0) == 0) {
            SetBackground(colour);
            s.BackgroundRgb = TrueColourOf(r, g, b);
        } else if (c.At(0, 0) == 1) {
            SetForeground(colour);
            s.ForegroundRgb = TrueColourOf(r, g, b);
        } else {
            return;
        }
        UpdateAttribute();
        s.RenditionRgb = true;
        KeepColours();
        UpdateColours();
    }

    void SetPrivateMode(const SequenceParameters& c, bool on) {
        for (int i = 0; i < std::min(c.Count, MaxParameters); i++) {
            switch (c.Values[i]) {
                case 7: s.AutoWrap = on; break;
                case 25: s.CursorVisible = on; break;
                case 31:
                    s.FontChanged = s.FontChanged || s.BrightFont != on;
                    s.BrightFont = on;
                    SetAttributeModes();
                    break;
                case 32:
                    s.BrightDisabled = on;
                    SetAttributeModes();
                    break;
                case 33:
                    s.IceColours = on;
                    SetAttributeModes();
                    break;
                case 34: s.BlinkFont = on; break;
                case 35:
                    s.BlinkDisabled = on;
                    SetAttributeModes();
                    break;
                default: break;
            }
        }
    }

    // CSI = 4 h: the terminal's pending wrap from now on, CSI = 4 l the DOS
    // console's immediate one again; CSI = 5 h: the pending wrap for good.
    void SetWrapMode(const SequenceParameters& c, bool on) {
        for (int i = 0; i < std::min(c.Count, MaxParameters); i++) {
            const int v = c.Values[i];
            if (v == 5 && on) s.WrapLocked = true;
            if ((v == 4 && (on || !s.WrapLocked)) || (v == 5 && on)) {
                s.Conventions = on ? StandardConventions::Terminal : StandardConventions::Dos;
                s.PlainText = !s.Utf8 && !on && !HasCanvasColours(s.Piece);
            }
        }
    }

    [[gnu::always_inline]] void Sequence(ControlSequence sequence) {
        // Colours are most of the sequences of real art.
        const uint8_t final = sequence.Final, marker = sequence.Private;
        const bool intermediate = sequence.Intermediate;
        if (final == 'm' && marker == 0 && !intermediate) {
            SelectGraphicRendition(sequence);
            return;
        }
        if (intermediate) {
            s.WrapPending = false;
            if (final == 'D' && marker == 0) FontSelection(sequence.Parameters());
            return;
        }
        OtherSequence(sequence.Parameters(), marker, final);
    }

    // Apart from the colours, and given the sequence's parts rather than the
    // sequence, so that the colour path keeps its sequence in registers. Any
    // sequence but a colour ends a pending wrap, as a terminal's cursor moves
    // and erases do.
    [[gnu::noinline]] void OtherSequence(const SequenceParameters& c, uint8_t marker,
                                         uint8_t final) {
        SettleRow();
        s.WrapPending = false;
        if (marker == '?') {
            if (final == 'h' || final == 'l') SetPrivateMode(c, final == 'h');
            return;
        }
        if (marker == '=') {
            if (final == 'h' || final == 'l') SetWrapMode(c, final == 'h');
            return;
        }
        if (marker != 0) return;
        const int lastRow = s.ScreenRows - 1, lastColumn = StandardColumns - 1;
        switch (final) {
            case 'A': s.Y = std::max(0, s.Y - Count(c, 0)); break;
            case 'B': s.Y = std::min(lastRow, s.Y + Count(c, 0)); break;
            case 'C': s.X = std::min(lastColumn, s.X + Count(c, 0)); break;
            case 'D': s.X = std::max(0, s.X - Count(c, 0)); break;
            case 'E':
                s.Y = std::min(lastRow, s.Y + Count(c, 0));
                s.X = 0;
                break;
            case 'F':
                s.Y = std::max(0, s.Y - Count(c, 0));
                s.X = 0;
                break;
            case 'G': s.X = Clamp(Count(c, 0) - 1, 0, lastColumn); break;
            case 'd': s.Y = Clamp(Count(c, 0) - 1, 0, lastRow); break;
            case 'H':
            case 'f':
                s.Y = Clamp(Count(c, 0) - 1, 0, lastRow);
                s.X = Clamp(Count(c, 1) - 1, 0, lastColumn);
                break;
            case 'J': EraseInDisplay(c.At(0, 0)); break;
            case 'K': EraseInLine(c.At(0, 0)); break;
            case 's':
                if (c.Count == 0) {
                    s.SavedX = s.X;
                    s.SavedY = s.Y;
                }
                return;
            case 'u':
                s.X = s.SavedX;
                s.Y = std::min(s.SavedY, lastRow);
                break;
            case 't': TrueColour(c); return;
            default: return;  // any other sequence is dropped whole
        }
        Reach();
    }
};

}  // namespace

void StartStandard(StandardStateRecord& s, int screenRows, bool iceColours, MusicStateRecord* music,
                   StandardConventions conventions, bool utf8) {
    Canvas piece = std::move(s.Piece);
    s = StandardStateRecord{};
    s.Conventions = conventions;
    s.Utf8 = utf8;
    s.PlainText = !utf8 && conventions == StandardConventions::Dos;
    s.Rendition = DefaultRendition;
    s.ScreenRows = Clamp(screenRows, 1, 50);
    // A viewer shows no cursor over the art unless the piece asks for one.
    s.CursorVisible = false;
    s.IceColours = iceColours;
    s.Music = music;
    StartCanvas(piece, StandardColumns);
    GrowCanvas(piece, s.ScreenRows);
    s.Piece = std::move(piece);
    CanvasExecutor executor{s};
    executor.UpdateAttribute();
    executor.MarkDirty(0, s.ScreenRows - 1);
}

void WriteStandard(StandardStateRecord& s, const uint8_t* bytes, int length) {
    if (s.Ended) return;
    CanvasExecutor executor{s};
    ParseBytes(s.Parser, executor, bytes, length);
    executor.SettleRow();
}

void MoveBelowArt(StandardStateRecord& s) {
    CanvasExecutor executor{s};
    executor.SettleRow();
    auto holdsArt = [&s](int y) {
        if (s.Top + y >= s.Rows) return false;
        const uint16_t* cell = CanvasRowCells(s.Piece, s.Top + y);
        for (int x = 0; x < StandardColumns; x++) {
            const uint8_t character = cell[x] & 0xFF, attribute = cell[x] >> 8;
            if ((character != ' ' && character != 0) || (attribute & 0x70) != 0) return true;
        }
        return false;
    };
    int y = s.X > 0 || s.WrapPending ? s.Y + 1 : s.Y;
    while (y < s.ScreenRows && holdsArt(y)) y++;
    s.WrapPending = false;
    s.X = 0;
    s.Y = std::min(y, s.ScreenRows - 1);
    // Below the screen: each row more scrolls it up by one.
    for (int below = y - (s.ScreenRows - 1); below > 0; below--) executor.NextLine();
    s.X = 0;
}
