// The terminal's screen as cells, and the bytes that bring it from what it
// shows to what it should show. Pure: no terminal is touched, the bytes are
// appended to a string the caller writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ColourDepth { Sixteen, Palette256, TrueColour };

constexpr uint32_t NoColour = 0xFFFFFFFF;

// One terminal cell: a code page 437 glyph, its colours and its hyperlink.
struct TerminalCell {
    uint8_t Char = ' ';
    bool Blink = false;
    uint32_t Fg = 0;  // colours as the depth in use codes them (ColourCode)
    uint32_t Bg = 0;
    uint32_t Link = 0;  // 0, or n for ScreenWanted::Links[n - 1]
    // 0, or the character sent instead of Char's glyph (one a terminal shows
    // one cell wide: UTF-8 art's characters that code page 437 lacks).
    uint32_t CodePoint = 0;
    bool operator==(const TerminalCell&) const = default;
};

enum class LayoutKind { None, Text, Graphics, Notice };

// Where the PC's screen stands in the terminal.
struct TerminalLayout {
    LayoutKind Kind = LayoutKind::None;
    int Left = 0, Top = 0;              // terminal cell of the screen's top left
    int Width = 0, Height = 0;          // in terminal cells
    int NeedColumns = 0, NeedRows = 0;  // for the notice
    bool operator==(const TerminalLayout&) const = default;
};

// The terminal's size and what it can do.
struct ScreenTerminal {
    int Columns = 80, Rows = 24;
    ColourDepth Depth = ColourDepth::Sixteen;
    bool EraseWithBackground = false;  // erased cells take the current background
    bool Hyperlinks = false;           // linked cells go out inside OSC 8
};

// What the terminal should show next.
struct ScreenWanted {
    TerminalLayout Layout;
    std::vector<TerminalCell> Cells;  // Width x Height, row by row (text and graphics)
    bool Cursor = false;              // the cursor shown, at CursorX, CursorY of the layout
    int CursorX = 0, CursorY = 0;
    // The URIs the cells' links name. One that is not printable ASCII
    // (0x21-0x7E) or is longer than LinkUriBytes is never sent.
    std::vector<std::string> Links;
    uint64_t LinksVersion = 0;  // changes whenever Links does
};
inline constexpr size_t LinkUriBytes = 2048;

// What the terminal shows, as our output left it.
struct ScreenShown {
    TerminalLayout Layout;  // None: nothing known, all is drawn again
    std::vector<TerminalCell> Cells;
    std::vector<bool> RowValid;
    int CursorX = -1, CursorY = -1;  // -1 unknown
    bool CursorShown = true;
    bool SgrKnown = false;  // false: the colours and attributes in use are unknown
    uint32_t Fg = NoColour, Bg = NoColour;
    bool Blink = false;
    uint32_t Link = 0;               // the link the terminal is inside, 0 none
    std::vector<std::string> Links;  // the URIs the shown cells' links name
    uint64_t LinksVersion = 0;
    std::vector<uint64_t> ShownHash,
        WantedHash;  // room for the scroll search, kept between updates
};

// An 8-bit red, green, blue as the colour code of the depth: itself in 24
// bits, else the nearest of the 256 or of the 16 colours.
uint32_t ColourCode(ColourDepth depth, int r, int g, int b);

// A blank shows only its background, whatever the foreground and blink.
inline bool IsBlankGlyph(uint8_t c) {
    return c == ' ' || c == 0;
}

// Whether to pass links on as OSC 8, from the environment: MORVIK_HYPERLINKS
// "1" or "0" decides; else only a terminal known to have them (VTE 0.50 or
// later by VTE_VERSION, TERM_PROGRAM iTerm.app or WezTerm, TERM xterm-kitty
// or foot) and never inside tmux or screen (multiplexer), which may not
// pass them through. A terminal without them might show OSC 8 as text.
bool TerminalHasHyperlinks(const char* option, const char* term, const char* termProgram,
                           const char* vteVersion, bool multiplexer);

// Appends to out the bytes that turn what the terminal shows into what is
// wanted, and records the result in shown. Nothing changed gives no bytes.
void UpdateScreen(const ScreenTerminal& terminal, const ScreenWanted& wanted, ScreenShown& shown,
                  std::string& out);
