// The terminal's screen update in-process: a screen shown, the screen wanted
// after it, and the bytes that take the terminal from one to the other.
#include "platform/host/terminal/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Four rows of eight cells, two columns in and one row down from the
// terminal's top left.
constexpr TerminalLayout Small{LayoutKind::Text, 2, 1, 8, 4};
const std::vector<std::string> Letters = {"abcdefgh", "ijklmnop", "qrstuvwx", "yzABCDEF"};

struct Recolour {
    int X, Y;
    uint32_t Fg, Bg;
};

struct Case {
    const char* Name;
    ScreenTerminal Terminal;
    bool Fresh;  // nothing shown yet: the first update of the terminal
    std::vector<std::string> After;
    std::vector<Recolour> Colours;  // on top of light grey on black
    int CursorBefore, CursorAfter;  // -1: hidden, else column + 8 * row
    std::string Bytes;
    TerminalLayout Layout = Small;
};

ScreenWanted Screen(const TerminalLayout& layout, const std::vector<std::string>& rows,
                    const std::vector<Recolour>& colours, int cursor) {
    ScreenWanted w;
    w.Layout = layout;
    for (const std::string& row : rows)
        for (char c : row) w.Cells.push_back(TerminalCell{static_cast<uint8_t>(c), false, 7, 0});
    for (const Recolour& r : colours) {
        TerminalCell& cell = w.Cells[static_cast<size_t>(r.Y) * layout.Width + r.X];
        cell.Fg = r.Fg;
        cell.Bg = r.Bg;
    }
    w.Cursor = cursor >= 0;
    w.CursorX = cursor % layout.Width;
    w.CursorY = cursor / layout.Width;
    return w;
}

}  // namespace

TEST(TerminalScreenUpdate, CellsBeforeAndAfterGiveTheBytesBetween) {
    const ScreenTerminal Plain{12, 6, ColourDepth::Sixteen, false};
    const ScreenTerminal Bce{12, 6, ColourDepth::Sixteen, true};
    const ScreenTerminal Colours256{12, 6, ColourDepth::Palette256, false};
    const ScreenTerminal Colours24{12, 6, ColourDepth::TrueColour, false};
    const Case cases[] = {
        {"nothing changed", Plain, false, Letters, {}, -1, -1, ""},
        {"a cell in the middle, as its glyph",
         Plain,
         false,
         {"abcdefgh", "ijk\x1bmnop", "qrstuvwx", "yzABCDEF"},
         {},
         -1,
         -1,
         "\x1b[3;6H\xe2\x86\x90"},
        {"a run of cells from one move",
         Plain,
         false,
         {"abcdefgh", "ijklmnop", "qrSTUvwx", "yzABCDEF"},
         {},
         -1,
         -1,
         "\x1b[4;5HSTU"},
        {"a row of blanks drawn",
         Plain,
         false,
         {"abcdefgh", "ijklmnop", "qrstuvwx", "        "},
         {},
         -1,
         -1,
         "\x1b[5;3H        "},
        {"a row of blanks erased where erasing fills the background",
         Bce,
         false,
         {"abcdefgh", "ijklmnop", "qrstuvwx", "        "},
         {},
         -1,
         -1,
         "\x1b[5;3H\x1b[8X"},
        {"a colour change only",
         Plain,
         false,
         Letters,
         {{0, 0, 7, 4}},
         -1,
         -1,
         "\x1b[2;3H\x1b[44ma"},
        {"16 colours, bright ones above 90",
         Plain,
         false,
         Letters,
         {{0, 0, 9, 4}, {1, 0, 9, 12}},
         -1,
         -1,
         "\x1b[2;3H\x1b[91;44ma\x1b[104mb"},
        {"256 colours",
         Colours256,
         false,
         Letters,
         {{0, 0, 196, 21}},
         -1,
         -1,
         "\x1b[2;3H\x1b[38;5;196;48;5;21ma"},
        {"24-bit colours",
         Colours24,
         false,
         Letters,
         {{0, 0, 0xFF5555, 0x0000AA}},
         -1,
         -1,
         "\x1b[2;3H\x1b[38;2;255;85;85;48;2;0;0;170ma"},
        {"the cursor appears", Plain, false, Letters, {}, -1, 8 + 3, "\x1b[3;6H\x1b[?25h"},
        {"the cursor moves one to the right", Plain, false, Letters, {}, 8 + 3, 8 + 4, "\x1b[C"},
        {"the cursor moves to another row", Plain, false, Letters, {}, 8 + 3, 24, "\x1b[5;3H"},
        {"the cursor goes away", Plain, false, Letters, {}, 8 + 3, -1, "\x1b[?25l"},
        {"text scrolled a row: the terminal scrolls it and draws the new row",
         Plain,
         false,
         {"ijklmnop", "qrstuvwx", "yzABCDEF", "GHIJKLMN"},
         {},
         -1,
         -1,
         "\x1b[0m\x1b[2;5r\x1b[5;1H\n\x1b[r\x1b[5;3H\x1b[37;40mGHIJKLMN"},
        {"the first screen, centred in a larger terminal",
         {80, 25, ColourDepth::Sixteen, false},
         true,
         {"abcd", "efgh"},
         {},
         -1,
         -1,
         "\x1b[0m\x1b[2J\x1b[12;39H\x1b[37;40mabcd\x1b[13;39Hefgh\x1b[?25l",
         {LayoutKind::Text, 38, 11, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScreenShown shown;
        std::string bytes;
        if (!c.Fresh) {
            // The screen before, as a first update leaves it, then the update asked for.
            UpdateScreen(c.Terminal, Screen(c.Layout, Letters, {}, c.CursorBefore), shown, bytes);
            bytes.clear();
        }
        ScreenWanted after = Screen(c.Layout, c.After, c.Colours, c.CursorAfter);
        UpdateScreen(c.Terminal, after, shown, bytes);
        EXPECT_EQ(bytes, c.Bytes);
        // What the terminal shows is now what was wanted: the same again sends nothing.
        std::string again;
        UpdateScreen(c.Terminal, after, shown, again);
        EXPECT_EQ(again, "");
    }
}

TEST(TerminalScreenUpdate, ColoursAreCodedForTheDepth) {
    struct ColourCase {
        ColourDepth Depth;
        int R, G, B;
        uint32_t Code;
    } cases[] = {
        {ColourDepth::Sixteen, 170, 0, 0, 1},          {ColourDepth::Sixteen, 255, 85, 85, 9},
        {ColourDepth::Sixteen, 160, 10, 10, 1},        {ColourDepth::Palette256, 255, 0, 0, 196},
        {ColourDepth::Palette256, 128, 128, 128, 244}, {ColourDepth::TrueColour, 1, 2, 3, 0x010203},
    };
    for (const ColourCase& c : cases)
        EXPECT_EQ(ColourCode(c.Depth, c.R, c.G, c.B), c.Code) << c.R << "," << c.G << "," << c.B;
}

// Linked cells go out inside OSC 8, closed before the update ends, only to a
// terminal that has hyperlinks and only with a URI of printable ASCII.
TEST(TerminalScreenUpdate, LinksGoOutAsOsc8) {
    ScreenTerminal plain{12, 6, ColourDepth::Sixteen, false};
    ScreenTerminal linking = plain;
    linking.Hyperlinks = true;
    struct LinkCase {
        const char* Name;
        const ScreenTerminal& Terminal;
        std::vector<std::string> Links;
        std::vector<uint32_t> Row;  // the links of row 2's first four cells
        std::string Bytes;
    } cases[] = {
        {"a link around its cells",
         linking,
         {"https://a.example/"},
         {0, 1, 1, 0},
         "\x1b[3;4H\x1b]8;;https://a.example/\x1b\\jk\x1b]8;;\x1b\\"},
        {"two links side by side",
         linking,
         {"https://a.example/", "mailto:b@c.d"},
         {1, 2, 0, 0},
         "\x1b[3;3H\x1b]8;;https://a.example/\x1b\\i\x1b]8;;mailto:b@c.d\x1b\\j\x1b]8;;\x1b\\"},
        {"a link at the row's end",
         linking,
         {"https://a.example/"},
         {0, 0, 0, 1},
         "\x1b[3;6H\x1b]8;;https://a.example/\x1b\\l\x1b]8;;\x1b\\"},
        {"a terminal without hyperlinks",
         plain,
         {"https://a.example/"},
         {0, 1, 1, 0},
         "\x1b[3;4Hjk"},
        {"a URI with a control",
         linking,
         {"https://a.example/\x1b]2;x\x07"},
         {0, 1, 0, 0},
         "\x1b[3;4Hj"},
        {"a URI with a space", linking, {"https://a.example/ x"}, {0, 1, 0, 0}, "\x1b[3;4Hj"},
        {"a number past the table", linking, {}, {0, 1, 0, 0}, "\x1b[3;4Hj"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ScreenShown shown;
        std::string bytes;
        UpdateScreen(c.Terminal, Screen(Small, Letters, {}, -1), shown, bytes);
        ScreenWanted after = Screen(Small, Letters, {}, -1);
        after.Links = c.Links;
        after.LinksVersion = 1;
        for (size_t x = 0; x < c.Row.size(); x++) after.Cells[Small.Width + x].Link = c.Row[x];
        bytes.clear();
        UpdateScreen(c.Terminal, after, shown, bytes);
        EXPECT_EQ(bytes, c.Bytes);
        std::string again;
        UpdateScreen(c.Terminal, after, shown, again);
        EXPECT_EQ(again, "");
    }
}

// A cell with a character beyond code page 437 goes out as that character's
// UTF-8, its byte's glyph never; a change of that character alone is drawn.
TEST(TerminalScreenUpdate, CharactersBeyondCodePage437GoOutAsUtf8) {
    const ScreenTerminal t{12, 6, ColourDepth::Sixteen, false};
    ScreenShown shown;
    std::string bytes;
    UpdateScreen(t, Screen(Small, Letters, {}, -1), shown, bytes);
    ScreenWanted w = Screen(Small, Letters, {}, -1);
    const struct {
        int X;
        uint32_t CodePoint;
    } cells[] = {{1, 0x1FB00}, {2, 0x2596}, {3, 0x28FF}, {4, 0x256D}};
    for (const auto& c : cells) {
        w.Cells[Small.Width + c.X].Char = 0xFE;
        w.Cells[Small.Width + c.X].CodePoint = c.CodePoint;
    }
    bytes.clear();
    UpdateScreen(t, w, shown, bytes);
    EXPECT_EQ(bytes, "\x1b[3;4H\xf0\x9f\xac\x80\xe2\x96\x96\xe2\xa3\xbf\xe2\x95\xad");
    w.Cells[Small.Width + 2].CodePoint = 0x2597;
    bytes.clear();
    UpdateScreen(t, w, shown, bytes);
    EXPECT_EQ(bytes, "\x1b[3;5H\xe2\x96\x97");
    w.Cells[Small.Width + 2].CodePoint = 0;
    bytes.clear();
    UpdateScreen(t, w, shown, bytes);
    EXPECT_EQ(bytes, "\x1b[3;5H\xe2\x96\xa0");  // 0xFE, code page 437's small square
}

// Another piece's table of links draws every row again; a table that only
// grew keeps the rows drawn.
TEST(TerminalScreenUpdate, AnotherTableOfLinksDrawsAgain) {
    ScreenTerminal t{12, 6, ColourDepth::Sixteen, false};
    t.Hyperlinks = true;
    ScreenShown shown;
    std::string bytes;
    ScreenWanted w = Screen(Small, Letters, {}, -1);
    w.Links = {"https://a.example/"};
    w.LinksVersion = 1;
    w.Cells[0].Link = 1;
    UpdateScreen(t, w, shown, bytes);
    bytes.clear();
    w.Links.push_back("https://b.example/");
    w.LinksVersion = 2;
    UpdateScreen(t, w, shown, bytes);
    EXPECT_EQ(bytes, "");
    w.Links = {"https://c.example/"};
    w.LinksVersion = 3;
    UpdateScreen(t, w, shown, bytes);
    EXPECT_EQ(bytes.rfind("\x1b[2;3H\x1b]8;;https://c.example/\x1b\\"
                          "a\x1b]8;;\x1b\\"
                          "bcdefgh",
                          0),
              0u)
        << bytes;
}

// Links are passed on only where the environment says the terminal has them.
TEST(TerminalScreenUpdate, HyperlinksFromTheEnvironment) {
    struct {
        const char *Option, *Term, *Program, *Vte;
        bool Multiplexer, Links;
    } cases[] = {
        {nullptr, "xterm-256color", nullptr, nullptr, false, false},
        {nullptr, "xterm-256color", nullptr, "6003", false, true},
        {nullptr, "xterm-256color", nullptr, "4803", false, false},  // before VTE 0.50
        {nullptr, "xterm-256color", nullptr, "60x", false, false},
        {nullptr, "xterm-256color", "iTerm.app", nullptr, false, true},
        {nullptr, "xterm-256color", "WezTerm", nullptr, false, true},
        {nullptr, "xterm-256color", "Apple_Terminal", nullptr, false, false},
        {nullptr, "xterm-kitty", nullptr, nullptr, false, true},
        {nullptr, "foot", nullptr, nullptr, false, true},
        {nullptr, "screen-256color", nullptr, "6003", true, false},  // inside tmux
        {"1", "linux", nullptr, nullptr, true, true},
        {"0", "xterm-kitty", nullptr, "6003", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalHasHyperlinks(c.Option, c.Term, c.Program, c.Vte, c.Multiplexer), c.Links)
            << (c.Term ? c.Term : "") << " " << (c.Program ? c.Program : "") << " "
            << (c.Vte ? c.Vte : "");
}
