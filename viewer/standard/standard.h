// The standard ANSI dialect: the escape sequences of today's art editors and
// BBS terminals, interpreted into a canvas of the whole piece. Three layers:
// the parser (parser.h) tokenises the bytes, the executor (executor.cpp)
// is the sink that carries the events out into the canvas, and
// ShowStandard (standard.cpp) presents the screen's rows of it. The screen
// shows the canvas's last rows, as a terminal would, and the canvas keeps
// what scrolled off the top (up to CanvasRowLimit rows) for the whole-piece
// view and the picture export.
//
// An interpreter is one record that its owner keeps; two of them can work
// side by side (on two threads, when neither plays music: the speaker and
// the screen are the machine's).
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/ansi/music.h"
#include "viewer/canvas/canvas.h"
#include "viewer/standard/parser.h"

inline constexpr int StandardColumns = 80;
// The most rows a piece drawn for a picture keeps: 40 MB of canvas, a
// picture 4,000,000 lines tall.
inline constexpr int PictureRowLimit = 250000;

// The conventions a piece is drawn by. Art made for DOS wraps the moment a
// glyph is written in column 80; art made for a terminal leaves the cursor
// pending there, so that the CR LF after a full row ends that row.
enum class StandardConventions : uint8_t { Dos, Terminal };

// What a whole colour (SGR) sequence does: to the packed rendition it keeps
// the bits of Keep and sets those of Set; the true colours of the channels
// in ChangedRgb (bit 0 foreground, bit 1 background) become Foreground and
// Background (0: the channel's true colour ends, as a colour of the 16
// ends it). SetsRgb: 1 when either of them is a true colour (a byte, so
// that one test covers it and the rendition's true colours together).
struct SgrEffect {
    uint16_t Keep = 0xFFFF;
    uint16_t Set = 0;
    uint8_t ChangedRgb = 0;
    uint8_t SetsRgb = 0;
    uint32_t Foreground = 0, Background = 0;
};

// A colour sequence met before: its lexeme (the key) and what it does.
struct RenditionShortcut {
    uint64_t Key[2] = {};
    SgrEffect Effect;
};
inline constexpr int RenditionShortcutBits = 8;

// A colour sequence met before whose lexeme is longer than a shortcut's key
// (24-bit colours): the lexeme itself is the key.
struct LongRenditionShortcut {
    uint8_t Length = 0;  // 0: an empty place
    uint8_t Lexeme[LongestLexeme] = {};
    SgrEffect Effect;
};
inline constexpr int LongRenditionShortcutBits = 7;

struct StandardStateRecord {
    ParserState Parser;
    bool Ended = false;  // 0x1A was met: nothing more is shown
    // The piece is drawn for a picture, not shown: its music is not played
    // and no rows are dropped from the canvas's top; it ends after
    // PictureRowLimit rows (Cut).
    bool Drawing = false;
    bool Cut = false;

    // The piece: 80 columns, its rows down to the screen's last (Top +
    // ScreenRows); screen row 1 is canvas row Top. The piece reaches down to
    // row Rows - 1, the last it wrote or moved the cursor to.
    Canvas Piece;
    int Rows = 0;
    int Top = 0;
    int ScreenRows = 24;
    int DroppedRows = 0;  // rows dropped from the canvas's top to keep it bounded

    // The cursor, 0-based on the screen, and the one saved by ESC[s or ESC 7.
    int X = 0, Y = 0;
    int SavedX = 0, SavedY = 0;

    // The rendition, packed: the foreground 0-15 in PC order in bits 0-3, bold,
    // blink, reverse and concealed in bits 4-7 and the background in bits
    // 8-11, kept apart so that a later colour keeps the flags.
    uint16_t Rendition = 0x07;
    uint8_t Attribute = 0x07;  // what new cells get, from the rendition
    // The rendition's true colours (TrueColourSet | 0xRRGGBB, or 0 for none),
    // set by 38;5 beyond the 16, 38;2, 48;5, 48;2 and ESC[0;r;g;bt / ESC[1;r;g;bt,
    // and ended by a colour of the 16; and the true colours new cells get,
    // reversed or concealed as the attribute is. A piece that sets one keeps
    // true colours in its canvas from then on.
    uint32_t ForegroundRgb = 0, BackgroundRgb = 0;
    bool RenditionRgb = false;  // either of them set
    CellColours Colours;
    RenditionShortcut Shortcuts[1 << RenditionShortcutBits];

    // The modes.
    StandardConventions Conventions = StandardConventions::Dos;
    bool WrapPending = false;  // a glyph filled the last column; the next one wraps first
    bool WrapLocked = false;   // CSI = 5 h: the terminal's conventions to the end
    // The text is UTF-8: each character is drawn as its code page 437 glyph,
    // else as its glyph of UnicodeGlyphs (named in the cell's colours), else
    // as UnknownGlyph; a character split across writes waits in Utf8Held.
    bool Utf8 = false;
    // Text goes straight into the cells: code page 437, DOS's conventions and
    // no true colours kept.
    bool PlainText = true;
    // Text goes straight into the cells and their true colours: code page
    // 437, DOS's conventions, true colours kept.
    bool ColourText = false;
    uint8_t Utf8Held[4] = {};
    int Utf8HeldCount = 0, Utf8Length = 0;
    // The glyphs of the characters met last, by code point and length of
    // their form (code point | length << 21; 0: none yet): finding one is two
    // searches, and art uses few characters, over and over.
    struct Utf8Glyph {
        uint32_t Key = 0;
        uint8_t Byte = 0;
        uint16_t Unicode = 0;  // its glyph of UnicodeGlyphs, 0 for Byte's own
    };
    Utf8Glyph Utf8Glyphs[64] = {};
    bool AutoWrap = true;
    bool CursorVisible = true;
    bool IceColours = false;  // attribute bit 7 is a bright background, not blink

    // The 256 colours as the piece set them (OSC 4 16-255: 0xRRGGBB each,
    // entries 0-15 unused), or empty for xterm's.
    std::vector<uint32_t> Table256;
    // The piece's own colours, from OSC 4 (and OSC 104 back to the card's):
    // bit c of PaletteSet marks text colour c (PC order) as set, to
    // PaletteRgb[c] in 6-bit DAC levels. PaletteChanged: not yet on the card.
    uint16_t PaletteSet = 0;
    uint8_t PaletteRgb[16][3] = {};
    bool PaletteChanged = false;
    // The card's palette before the piece changed it, once it has.
    bool PaletteTouched = false;
    Palette CardPalette = {};

    // The fonts the piece uploaded (DCS "CTerm:Font:N:" base64 ST) by number
    // N, 256 glyphs of 8, 14 or 16 lines each.
    struct UploadedFont {
        int Slot = 0;
        int Height = 0;
        std::vector<uint8_t> Glyphs;
    };
    std::vector<UploadedFont> Fonts;
    // The font each kind of cell is drawn in (CSI Ps1;Ps2 SP D), by Ps1: 0
    // every cell, 1 a bright foreground's (with ?31h), 2 a blinking one's
    // (with ?34h), 3 a bright and blinking one's (with both); each the number
    // of an uploaded font or of a built-in one (0, the card's own, code page
    // 437; the others a code page's, BuiltInFontCodePage).
    int FontNumbers[4] = {};
    bool BrightFont = false;      // ?31h: bright cells in font 1
    bool BlinkFont = false;       // ?34h: blinking cells in font 2 (the card cannot)
    bool BrightDisabled = false;  // ?32h: a bright foreground keeps the normal colour
    bool BlinkDisabled = false;   // ?35h: the blink bit neither blinks nor brightens
    // What the modes leave of each new cell's attribute (bit 3 and bit 7).
    uint8_t AttributeMask = 0xFF;
    // FontChanged: not yet on the card; FontLoaded: the card shows a font of
    // the piece's.
    bool FontChanged = false;
    bool FontLoaded = false;

    // The screen rows changed since the last ShowStandard, 0-based; inside a
    // write, RowDrawn stands for the cursor's row. Scrolled: how many rows
    // the screen scrolled up since then (at most ScreenRows), which the show
    // does on the card by moving its rows, so that only the changed rows are
    // copied rather than the whole screen after every scroll.
    int DirtyFirst = 0, DirtyLast = -1;
    int Scrolled = 0;
    // How many of the piece's links the card has been given.
    size_t LinksOnCard = 0;
    bool RowDrawn = false;

    // The music player's settings, or nullptr: music texts are read and not played.
    MusicStateRecord* Music = nullptr;

    // The long colour sequences met before (24-bit colours).
    LongRenditionShortcut LongShortcuts[1 << LongRenditionShortcutBits];
};

// A new piece on a screen of screenRows rows: an empty canvas, the cursor top
// left, light grey on black, autowrap on, the cursor hidden and iCE colours
// as given; music played with the given settings, or not at all; drawn by
// the given conventions, its text read as UTF-8 or as code page 437. The canvas's memory is kept
// from the piece before.
void StartStandard(StandardStateRecord& s, int screenRows, bool iceColours, MusicStateRecord* music,
                   StandardConventions conventions = StandardConventions::Dos, bool utf8 = false);
// Interprets the bytes; after 0x1A the rest is ignored.
void WriteStandard(StandardStateRecord& s, const uint8_t* bytes, int length);
// After a piece: the cursor to the start of the first row from the
// cursor's on (from the next one when the cursor stands inside a row) that
// holds no art, that is only blanks on black; below the screen's last row the
// screen scrolls up to it (the piece's rows stay as they are).
void MoveBelowArt(StandardStateRecord& s);
// Copies the screen rows that changed into text memory from screen row 1 on,
// places the console's cursor, sets the screen's blink bit for the iCE
// colours mode and puts the piece's own colours into the DAC. The cursor's visibility
// (CursorVisible) is the caller's to show.
void ShowStandard(StandardStateRecord& s);
// The card's palette as it was before the piece set colours of its own.
void RestoreStandardPalette(StandardStateRecord& s);
// The card's own font again, after a font of the piece's.
void RestoreStandardFont(StandardStateRecord& s);
// The glyphs the card shows the piece in: Characters 0 for the card's own
// font, 256 for one font of the piece's, 512 with the bright cells' font as
// the second set (attribute bit 3 picks it).
struct StandardCardFont {
    int Height = 0;
    int Characters = 0;
    std::vector<uint8_t> Glyphs;  // Characters * Height bytes
};
StandardCardFont StandardFont(const StandardStateRecord& s);
// The first number an uploaded font may take: 0-42 are the built-in fonts'.
inline constexpr int FirstUploadedFont = 43;
// The code page of built-in font number (0-42): 437 for the card's ROM
// font, another for one of DOS's code page fonts, 0 for a font this machine
// does not have.
int BuiltInFontCodePage(int number);
// Before a music text is played: the screen as drawn so far, then the tune.
void PlayStandardMusic(StandardStateRecord& s, const String255& text);

// The piece's rows: canvas rows 0 .. StandardRows(s) - 1.
inline int StandardRows(const StandardStateRecord& s) {
    return s.Rows;
}
