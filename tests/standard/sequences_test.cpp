// The standard dialect: bytes in, cells of the canvas out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <thread>

#include "platform/unicode_glyphs.h"
#include "tests/support/machine_fixture.h"
#include "viewer/ansi/music.h"
#include "viewer/standard/standard.h"

namespace {

// The interpreter the tests write into, and its music settings.
StandardStateRecord StandardState;
MusicStateRecord Music;

void Start(int rows = 24, bool ice = false,
           StandardConventions conventions = StandardConventions::Dos) {
    PowerOnForTest();
    Music = MusicStateRecord{};
    StartStandard(StandardState, rows, ice, &Music, conventions);
}

void Write(std::string_view bytes) {
    WriteStandard(StandardState, reinterpret_cast<const uint8_t*>(bytes.data()),
                  static_cast<int>(bytes.size()));
}

int CanvasRows() {
    return StandardRows(StandardState);
}

// Cell x, y (1-based) of the canvas.
uint8_t CharAt(int x, int y) {
    return CanvasRowBytes(StandardState.Piece, y - 1)[2 * (x - 1)];
}
uint8_t AttrAt(int x, int y) {
    return CanvasRowBytes(StandardState.Piece, y - 1)[2 * (x - 1) + 1];
}

std::string RowText(int y, int from, int to) {
    std::string s;
    for (int x = from; x <= to; x++) s += static_cast<char>(CharAt(x, y));
    return s;
}

TEST(StandardDialect, SequencesToCells) {
    struct {
        std::string Bytes;
        int X, Y;       // the cell looked at
        char Char;      // what it holds
        int Attribute;  // and in which colours
    } cases[] = {
        // Text and the C0 controls.
        {"AB", 2, 1, 'B', 0x07},
        {"AB\bC", 2, 1, 'C', 0x07},
        {"\tA", 9, 1, 'A', 0x07},
        {"A\nB", 1, 2, 'B', 0x07},  // a lone LF returns to column 1
        {"A\r\nB", 1, 2, 'B', 0x07},
        {"AB\rC", 1, 1, 'C', 0x07},
        {"A\x1a"
         "B",
         2, 1, ' ', 0x07},                                // 0x1A ends the text
        {"\x01\x07", 2, 1, '\x07', 0x07},                 // other controls are glyphs
        {std::string(300, 'A') + "B", 61, 4, 'B', 0x07},  // no line limit
        // Colours.
        {"\x1b[31mA", 1, 1, 'A', 0x04},
        {"\x1b[1;31mA", 1, 1, 'A', 0x0C},
        {"\x1b[31;1mA", 1, 1, 'A', 0x0C},
        {"\x1b[1m\x1b[32mA", 1, 1, 'A', 0x0A},
        {"\x1b[44mA", 1, 1, 'A', 0x17},
        {"\x1b[5mA", 1, 1, 'A', 0x87},
        {"\x1b[6mA", 1, 1, 'A', 0x87},
        {"\x1b[104mA", 1, 1, 'A', 0x17},  // no bright background without iCE colours
        {"\x1b[?33h\x1b[104mA", 1, 1, 'A', 0x97},
        {"\x1b[?33h\x1b[5;41mA", 1, 1, 'A', 0xC7},
        {"\x1b[7mA", 1, 1, 'A', 0x70},
        {"\x1b[1;7mA", 1, 1, 'A', 0x70},
        {"\x1b[34;8mA", 1, 1, 'A', 0x00},
        {"\x1b[1;2mA", 1, 1, 'A', 0x07},
        {"\x1b[1;21mA", 1, 1, 'A', 0x07},
        {"\x1b[1;22mA", 1, 1, 'A', 0x07},
        {"\x1b[5;25mA", 1, 1, 'A', 0x07},
        {"\x1b[7;27mA", 1, 1, 'A', 0x07},
        {"\x1b[8;28mA", 1, 1, 'A', 0x07},
        {"\x1b[4;24mA", 1, 1, 'A', 0x07},
        {"\x1b[31;44;39mA", 1, 1, 'A', 0x17},
        {"\x1b[31;44;49mA", 1, 1, 'A', 0x04},
        {"\x1b[1;31;0mA", 1, 1, 'A', 0x07},
        {"\x1b[31m\x1b[mA", 1, 1, 'A', 0x07},
        {"\x1b[95mA", 1, 1, 'A', 0x0D},
        {"\x1b[38;5;196mA", 1, 1, 'A', 0x04},  // 255,0,0 is nearer 170,0,0 than 255,85,85
        {"\x1b[38;5;203mA", 1, 1, 'A', 0x0C},
        {"\x1b[38;5;4mA", 1, 1, 'A', 0x01},
        {"\x1b[48;5;2mA", 1, 1, 'A', 0x27},
        {"\x1b[38;5;240mA", 1, 1, 'A', 0x08},
        {"\x1b[38;5;244mA", 1, 1, 'A', 0x07},
        {"\x1b[38;2;255;255;0mA", 1, 1, 'A', 0x0E},
        {"\x1b[48;2;0;0;160mA", 1, 1, 'A', 0x17},
        {"\x1b[38;2;0;0;0;1mA", 1, 1, 'A', 0x08},
        {"\x1b[38:2:170:85:0mA", 1, 1, 'A', 0x06},
        {"XY\x1b[38;2;2;2;2mA", 1, 1, 'X', 0x07},  // a 2 inside a colour clears nothing
        {"\x1b[1;255;90;80tA", 1, 1, 'A', 0x0C},
        {"\x1b[0;0;170;0tA", 1, 1, 'A', 0x27},
        // Cursor moves.
        {"\x1b[5;10HA", 10, 5, 'A', 0x07},
        {"\x1b[5;10fA", 10, 5, 'A', 0x07},
        {"\x1b[;5HA", 5, 1, 'A', 0x07},
        {"\x1b[99;99HA", 80, 24, 'A', 0x07},
        {"\x1b[3;3H\x1b[AA", 3, 2, 'A', 0x07},
        {"\x1b[3;3H\x1b[2BA", 3, 5, 'A', 0x07},
        {"\x1b[5CA", 6, 1, 'A', 0x07},
        {"\x1b[3;10H\x1b[4DA", 6, 3, 'A', 0x07},
        {"\x1b[3;10H\x1b[0DA", 9, 3, 'A', 0x07},
        {"\x1b[99AA", 1, 1, 'A', 0x07},
        {"\x1b[3;10H\x1b[EA", 1, 4, 'A', 0x07},
        {"\x1b[3;10H\x1b[2FA", 1, 1, 'A', 0x07},
        {"\x1b[20GA", 20, 1, 'A', 0x07},
        {"\x1b[7dA", 1, 7, 'A', 0x07},
        {"\x1b[3;4H\x1b[s\x1b[10;10H\x1b[uA", 4, 3, 'A', 0x07},
        {"\x1b[3;4H\x1b"
         "7\x1b[H\x1b"
         "8A",
         4, 3, 'A', 0x07},
        // Erasing, in the colours in force.
        {"XXXX\x1b[1;3H\x1b[K", 2, 1, 'X', 0x07},
        {"XXXX\x1b[1;3H\x1b[K", 3, 1, ' ', 0x07},
        {"XXXX\x1b[1;3H\x1b[0K", 4, 1, ' ', 0x07},
        {"XXXX\x1b[1;3H\x1b[1K", 3, 1, ' ', 0x07},
        {"XXXX\x1b[1;3H\x1b[1K", 4, 1, 'X', 0x07},
        {"XXXX\x1b[2K", 1, 1, ' ', 0x07},
        {"\x1b[44m\x1b[2K", 80, 1, ' ', 0x17},
        {"XXXX\nYYYY\x1b[1;3H\x1b[J", 2, 1, 'X', 0x07},
        {"XXXX\nYYYY\x1b[1;3H\x1b[J", 1, 2, ' ', 0x07},
        {"XXXX\nYYYY\x1b[2;2H\x1b[1J", 4, 1, ' ', 0x07},
        {"XXXX\nYYYY\x1b[2;2H\x1b[1J", 3, 2, 'Y', 0x07},
        {"XXXX\x1b[2JA", 1, 1, 'A', 0x07},  // and home
        {"XXXX\x1b[2JA", 2, 1, ' ', 0x07},
        // Modes.
        {"\x1b[?7l" + std::string(85, 'A') + "B", 80, 1, 'B', 0x07},
        {"\x1b[?7l" + std::string(85, 'A') + "B", 1, 2, ' ', 0x07},
        {"\x1b[?7l\x1b[?7h" + std::string(80, 'A') + "B", 1, 2, 'B', 0x07},
        {"\x1b[?25lA", 1, 1, 'A', 0x07},
        // The modes of the bright and blink bits: 32 keeps a bright
        // foreground normal, unless bit 3 picks the bright cells' font (31);
        // 35 stops the blink, unless bit 7 is a bright background (33); 34's
        // font is not the card's, the blink stays.
        {"\x1b[?32h\x1b[1;31mA", 1, 1, 'A', 0x04},
        {"\x1b[?32h\x1b[?31h\x1b[1;31mA", 1, 1, 'A', 0x0C},
        {"\x1b[?32h\x1b[1;31mA\x1b[?32lB", 2, 1, 'B', 0x0C},
        {"\x1b[?35h\x1b[5;44mA", 1, 1, 'A', 0x17},
        {"\x1b[?35;33h\x1b[5;44mA", 1, 1, 'A', 0x97},
        {"\x1b[?35h\x1b[5mA\x1b[?35lB", 2, 1, 'B', 0x87},
        {"\x1b[?34h\x1b[5mA", 1, 1, 'A', 0x87},
        // Sequences the dialect does not know are dropped whole.
        {"\x1b[?1049hA", 1, 1, 'A', 0x07},
        {"\x1b[=5hA", 1, 1, 'A', 0x07},
        {"\x1b[>cA", 1, 1, 'A', 0x07},
        {"\x1b[1 qA", 1, 1, 'A', 0x07},
        {"\x1b[12;34zA", 1, 1, 'A', 0x07},
        {"\x1b[2;31!mA", 1, 1, 'A', 0x07},
        {"\x1b(BA", 1, 1, 'A', 0x07},
        // A known colour sequence's bytes after another escape are text.
        {"\x1b[m\x1bZm" + std::string(20, '.'), 1, 1, 'm', 0x07},
        {"\x1b"
         "cA",
         1, 1, 'A', 0x07},
        {"\x1b[3\r1mA", 1, 1, 'A', 0x04},  // a control acts inside a sequence
        {"\x1b[3\xb2"
         "A",
         1, 1, '\xb2', 0x07},  // a byte no sequence holds ends it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        Start();
        Write(c.Bytes);
        EXPECT_EQ(CharAt(c.X, c.Y), static_cast<uint8_t>(c.Char));
        EXPECT_EQ(AttrAt(c.X, c.Y), c.Attribute);
    }
}

TEST(StandardDialect, ModesAndCursorAfterwards) {
    Start();
    Write("\x1b[?25l\x1b[?33h\x1b[?7l\x1b[3;7H");
    EXPECT_FALSE(StandardState.CursorVisible);
    EXPECT_TRUE(StandardState.IceColours);
    EXPECT_FALSE(StandardState.AutoWrap);
    EXPECT_EQ(StandardState.X, 6);
    EXPECT_EQ(StandardState.Y, 2);
    Write("\x1b[?25h\x1b[?33l");
    EXPECT_TRUE(StandardState.CursorVisible);
    EXPECT_FALSE(StandardState.IceColours);
}

// The screen scrolls like a terminal's; the canvas keeps every row of the
// piece and the screen shows its last ones.
TEST(StandardDialect, TallPieceScrollsAndTheCanvasKeepsIt) {
    Start(24);
    for (int i = 1; i <= 40; i++) Write("Row " + std::to_string(i) + "\r\n");
    EXPECT_EQ(CanvasRows(), 40);
    EXPECT_EQ(RowText(1, 1, 5), "Row 1");
    EXPECT_EQ(RowText(40, 1, 6), "Row 40");
    ShowStandard(StandardState);
    EXPECT_EQ(ScreenText(23, 1, 6), "Row 40");
    EXPECT_EQ(ScreenText(1, 1, 6), "Row 18");
    EXPECT_EQ(WhereY(), 24);
    // Cursor positions are the screen's, not the canvas's.
    Write("\x1b[1;1HTop");
    ShowStandard(StandardState);
    EXPECT_EQ(ScreenText(1, 1, 6), "Top 18");
    EXPECT_EQ(RowText(18, 1, 6), "Top 18");
}

// Between two shows the screen may scroll by any number of rows, with rows
// changed before and after the scrolling (the card moves its rows to
// follow): after each show the card holds the canvas's rows under the
// screen, their cells and true colours.
TEST(StandardDialect, ShowAfterScrollingMatchesTheCanvas) {
    Start(24);
    Write("\x1b[38;2;1;2;3mTop\r\n");
    int line = 0;
    auto lines = [&](int n) {
        std::string bytes;
        for (int i = 0; i < n; i++) {
            line++;
            bytes += "\x1b[38;2;" + std::to_string(line % 256) + ";9;9mL" + std::to_string(line) +
                     "\r\n";
        }
        return bytes;
    };
    const std::string chunks[] = {lines(0) + "bottom row, not settled",
                                  lines(1),
                                  lines(3),
                                  "\x1b[5;1Hrow five" + lines(0),
                                  "\x1b[24;1H" + lines(2) + "drawn then scrolled\r\n",
                                  lines(23),
                                  lines(24),
                                  lines(30),
                                  "\x1b[1;1Hat the top" + std::string("\x1b[24;1H") + lines(1),
                                  lines(2) + "\x1b[2J" + lines(1)};
    for (const std::string& chunk : chunks) {
        Write(chunk);
        ShowStandard(StandardState);
        const VideoUnit& video = CurrentMachine().Video;
        for (int y = 1; y <= 24; y++) {
            const int row = StandardState.Top + y;  // 1-based canvas row
            SCOPED_TRACE(chunk + ", screen row " + std::to_string(y));
            const CellColours* colours = TrueColoursAt(video, y - 1);
            ASSERT_NE(colours, nullptr);
            EXPECT_TRUE(
                std::equal(colours, colours + 80, CanvasRowColours(StandardState.Piece, row - 1)));
            std::string text;  // read as the front ends do, leaving the card as it is
            for (int x = 0; x < 80; x++) text += static_cast<char>(CellAt(video, x, y - 1).Char);
            ASSERT_EQ(text, RowText(row, 1, 80));
        }
    }
}

TEST(StandardDialect, CanvasStaysBounded) {
    Start(24);
    for (int i = 1; i <= 12345; i++) Write("Line " + std::to_string(i) + "\n");
    EXPECT_LE(CanvasRows(), CanvasRowLimit);
    EXPECT_LE(StandardState.Piece.Cells.size(), size_t{CanvasRowLimit} * StandardColumns);
    EXPECT_EQ(RowText(CanvasRows(), 1, 10), "Line 12345");
    EXPECT_EQ(StandardState.DroppedRows + CanvasRows(), 12345);
}

TEST(StandardDialect, SequencesSplitAnywhereGiveTheSameCells) {
    const std::string art = "\x1b[0;1;33;44mHi\x1b[38;2;10;200;10mthere\x1b[5;5H\x1b[K\x1b[?7l" +
                            std::string(90, '#') + "\x1b[2;3H\x1b[1;255;0;255t!\r\n\tEnd";
    Start();
    Write(art);
    std::vector<uint16_t> whole = StandardState.Piece.Cells;
    for (size_t cut = 1; cut < art.size(); cut += 3) {
        Start();
        Write(std::string_view(art).substr(0, cut));
        Write(std::string_view(art).substr(cut));
        EXPECT_EQ(StandardState.Piece.Cells, whole) << "cut at " << cut;
    }
}

// The true colours a cell keeps beside its attribute (0: the attribute's own).
CellColours ColoursAt(int x, int y) {
    if (!HasCanvasColours(StandardState.Piece)) return {};
    return CanvasRowColours(StandardState.Piece, y - 1)[x - 1];
}

// Each colour form to the cell it gives: the attribute as the nearest of the
// 16 (as before), and the colours as written beside it.
TEST(StandardDialect, ColourFormsToCellColours) {
    constexpr uint32_t Set = TrueColourSet;
    struct {
        std::string Bytes;
        int X;  // the cell looked at, on row 1
        int Attribute;
        uint32_t Foreground, Background;
    } cases[] = {
        {"\x1b[31mA", 1, 0x04, 0, 0},
        {"\x1b[91mA", 1, 0x0C, 0, 0},
        {"\x1b[38;5;9mA", 1, 0x0C, 0, 0},  // 0-15: the PC's 16 themselves
        {"\x1b[38;5;196mA", 1, 0x04, Set | 0xFF0000, 0},
        {"\x1b[38;5;16mA", 1, 0x00, Set | 0x000000, 0},
        {"\x1b[38;5;110mA", 1, 0x07, Set | 0x87AFD7, 0},
        {"\x1b[48;5;232mA", 1, 0x07, 0, Set | 0x080808},
        {"\x1b[48;5;255mA", 1, 0x77, 0, Set | 0xEEEEEE},
        {"\x1b[38;2;10;20;30mA", 1, 0x00, Set | 0x0A141E, 0},
        {"\x1b[38:2:10:20:30mA", 1, 0x00, Set | 0x0A141E, 0},
        {"\x1b[48;2;250;1;2mA", 1, 0x47, 0, Set | 0xFA0102},
        {"\x1b[38;2;300;20;30mA", 1, 0x0C, Set | 0xFF141E, 0},  // held at 255
        {"\x1b[1;10;20;30tA", 1, 0x00, Set | 0x0A141E, 0},
        {"\x1b[0;250;1;2tA", 1, 0x47, 0, Set | 0xFA0102},
        {"\x1b[38;2;1;2;3;48;2;4;5;6mA", 1, 0x00, Set | 0x010203, Set | 0x040506},
        // A colour of the 16 ends the true colour it replaces, and only that.
        {"\x1b[38;2;1;2;3;48;2;4;5;6m\x1b[32mA", 1, 0x02, 0, Set | 0x040506},
        {"\x1b[38;2;1;2;3;48;2;4;5;6m\x1b[44mA", 1, 0x10, Set | 0x010203, 0},
        {"\x1b[38;2;1;2;3;48;2;4;5;6m\x1b[0mA", 1, 0x07, 0, 0},
        {"\x1b[38;2;1;2;3;48;2;4;5;6m\x1b[39;49mA", 1, 0x07, 0, 0},
        {"\x1b[38;2;1;2;3m\x1b[1mA", 1, 0x08, Set | 0x010203, 0},  // bold keeps it
        {"\x1b[38;2;1;2;3m\x1b[7mA", 1, 0x00, 0, Set | 0x010203},  // reversed with the attribute
        {"\x1b[48;2;4;5;6m\x1b[8mA", 1, 0x00, Set | 0x040506, Set | 0x040506},
        {"\x1b[38;2;1;2;3mA\x1b[mB", 2, 0x07, 0, 0},               // later cells in the 16 again
        {"\x1b[48;2;4;5;6m\x1b[2J", 40, 0x07, 0, Set | 0x040506},  // erased in it
        {"\x1b[48;2;4;5;6mA\x1b[m\x1b[K", 2, 0x07, 0, 0},
        // OSC 4 beyond the 16 sets the 256 colours' table for the cells drawn
        // from then on (a sequence met before included); OSC 104 takes it back.
        {"\x1b]4;196;rgb:00/80/ff\x07\x1b[38;5;196mA", 1, 0x03, Set | 0x0080FF, 0},
        {"\x1b[38;5;196mA\x1b]4;196;#0000aa\x07\x1b[38;5;196mB", 1, 0x04, Set | 0xFF0000, 0},
        {"\x1b[38;5;196mA\x1b]4;196;#0000aa\x07\x1b[38;5;196mB", 2, 0x01, Set | 0x0000AA, 0},
        {"\x1b]4;20;#ffffff;21;#010203\x07\x1b[48;5;21mA", 1, 0x07, 0, Set | 0x010203},
        {"\x1b]4;196;#0000aa\x07\x1b]104;196\x07\x1b[38;5;196mA", 1, 0x04, Set | 0xFF0000, 0},
        {"\x1b]4;196;#0000aa\x07\x1b]104\x07\x1b[38;5;196mA", 1, 0x04, Set | 0xFF0000, 0},
        {"\x1b]4;256;#0000aa\x07\x1b[38;5;196mA", 1, 0x04, Set | 0xFF0000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        Start();
        Write(c.Bytes);
        EXPECT_EQ(AttrAt(c.X, 1), c.Attribute);
        EXPECT_EQ(ColoursAt(c.X, 1), (CellColours{c.Foreground, c.Background}));
    }
    // A piece of the 16 colours alone keeps no true colours at all.
    Start();
    Write("\x1b[1;33;44mA\x1b[38;5;3mB\x1b[0;1;30;47mC");
    EXPECT_FALSE(HasCanvasColours(StandardState.Piece));
}

// True colours stay with their cells as the screen scrolls and the canvas
// drops rows from its top.
TEST(StandardDialect, TrueColoursScrollWithTheirCells) {
    Start(24);
    for (int i = 0; i < 40; i++)
        Write("\x1b[38;2;" + std::to_string(i) + ";0;0mRow " + std::to_string(i) + "\r\n");
    ASSERT_TRUE(HasCanvasColours(StandardState.Piece));
    EXPECT_EQ(StandardState.Piece.Colours.size(), StandardState.Piece.Cells.size());
    for (int i : {0, 17, 39}) EXPECT_EQ(ColoursAt(1, i + 1).Foreground, TrueColourSet | i << 16);
    ShowStandard(StandardState);
    const VideoUnit& video = CurrentMachine().Video;
    const CellColours* shown = TrueColoursAt(video, 0);  // canvas row 18: Top is 17
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown[0].Foreground, TrueColourSet | 17 << 16);
}

// OSC 8: the URIs that become links and those that never do.
TEST(StandardDialect, Osc8LinksOnlySafeUris) {
    struct {
        std::string Uri;
        bool Link;
    } cases[] = {
        {"http://example.com/", true},
        {"https://example.com/a?b=c&d=%20#e", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com", true},
        {"MailTo:someone@example.com", true},
        {"javascript:alert(1)", false},
        {"JaVaScRiPt:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://example.com/", false},
        {"example.com", false},
        {"https:", false},  // nothing after the scheme
        {" https://example.com/", false},
        {"https://example.com/ x", false},
        {"https://example.com/\x01", false},
        {"https://example.com/\x9b"
         "2J",
         false},
        {"https://example.com/\x1b[2J", false},  // the ESC drops the string
        {"https://example.com/\x7f", false},
        {"https://ex\xc3\xa4mple.com/", false},
        {"https://example.com/" + std::string(LinkUriLimit - 20, 'a'), true},
        {"https://example.com/" + std::string(LinkUriLimit - 19, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Uri));
        Start();
        Write("\x1b]8;;" + c.Uri + "\x1b\\A");
        EXPECT_EQ(CharAt(1, 1), 'A');
        if (c.Link) {
            EXPECT_EQ(ColoursAt(1, 1).Link, 1u);
            ASSERT_EQ(StandardState.Piece.Links.size(), 1u);
            EXPECT_EQ(StandardState.Piece.Links[0], c.Uri);
        } else {
            EXPECT_EQ(ColoursAt(1, 1).Link, 0u);
            EXPECT_TRUE(StandardState.Piece.Links.empty());
        }
    }
}

// The cells written between OSC 8 with a URI and OSC 8 with none carry the
// link, through colour changes, onto the screen's text extension.
TEST(StandardDialect, Osc8LinkOnTheCellsItCovers) {
    Start();
    Write(
        "A\x1b]8;id=x;https://a.example/\x07"
        "BC\x1b[31;38;2;1;2;3mD\x1b]8;;\x07"
        "E"
        "\x1b]8;;mailto:b@example.com\x1b\\F\x1b]8;;https://a.example/\x1b\\G"
        "\x1b]8;;javascript:x\x1b\\H");
    EXPECT_EQ(RowText(1, 1, 8), "ABCDEFGH");
    const uint32_t links[] = {0, 1, 1, 1, 0, 2, 1, 0};
    for (int x = 1; x <= 8; x++) EXPECT_EQ(ColoursAt(x, 1).Link, links[x - 1]) << x;
    EXPECT_EQ(ColoursAt(4, 1).Foreground, TrueColourSet | 0x010203);
    ASSERT_EQ(StandardState.Piece.Links.size(), 2u);
    EXPECT_EQ(StandardState.Piece.Links[1], "mailto:b@example.com");
    // Erased cells carry none.
    Write("\x1b]8;;https://a.example/\x07\x1b[2J");
    EXPECT_EQ(ColoursAt(2, 1).Link, 0u);
    Write("\x1b[1;1HZ");
    ShowStandard(StandardState);
    const CellColours* shown = TrueColoursAt(CurrentMachine().Video, 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown[0].Link, 1u);
    EXPECT_EQ(shown[1].Link, 0u);
    EXPECT_EQ(CurrentMachine().Video.Links, StandardState.Piece.Links);
    // What a click on a cell finds.
    const std::string* uri = LinkAt(CurrentMachine().Video, 0, 0);
    ASSERT_NE(uri, nullptr);
    EXPECT_EQ(*uri, "https://a.example/");
    EXPECT_EQ(LinkAt(CurrentMachine().Video, 1, 0), nullptr);
    EXPECT_EQ(LinkAt(CurrentMachine().Video, 0, 1), nullptr);
    EXPECT_EQ(LinkAt(CurrentMachine().Video, 80, 0), nullptr);
}

// UTF-8 text: each character as its code page 437 glyph, however the
// writes cut it; one code page 437 lacks as its glyph of UnicodeGlyphs (the
// cell's byte its fallback); characters in neither and malformed ones as 0xFE.
TEST(StandardDialect, Utf8TextAsItsGlyphs) {
    // A cell expected: below 0x100 that code page 437 byte (and no glyph of
    // the table), else the table's glyph of that code point.
    using Cells = std::vector<uint32_t>;
    struct {
        std::string Bytes;
        Cells Row;  // row 1 from column 1
    } cases[] = {
        {"A\xe2\x96\x88\xe2\x96\x80\xe2\x96\x84\xe2\x96\x91"
         "B",
         {'A', 0xDB, 0xDF, 0xDC, 0xB0, 'B'}},
        {"\xe2\x94\x80\xe2\x95\x90\xe2\x94\x8c", {0xC4, 0xCD, 0xDA}},  // box drawing
        {"caf\xc3\xa9 \xc2\xa3", {'c', 'a', 'f', 0x82, ' ', 0x9C}},
        {"\xe2\x98\xba", {0x01}},  // the glyphs of the controls too
        // A quadrant, a sextant, braille, a rounded corner, lambda.
        {"\xe2\x96\x96\xf0\x9f\xac\x80\xe2\xa3\xbf\xe2\x95\xad\xce\xbb",
         {0x2596, 0x1FB00, 0x28FF, 0x256D, 0x3BB}},
        {"\xe4\xb8\xad\xf0\x9f\x98\x80x", {0xFE, 0xFE, 'x'}},  // two cells wide: none
        {"\xe2\x96X", {0xFE, 'X'}},                            // cut short by another byte
        {"\xc0\xaf\xffZ", {0xFE, 0xFE, 0xFE, 'Z'}},            // no lead byte of UTF-8
        {"\xed\xa0\x80", {0xFE}},                              // a surrogate
        // Overlong forms (of U+0000 and of lambda) and past U+10FFFF; the same
        // character again, once in its true form.
        {"\xe0\x80\x80\xe0\x80\x80\xe0\x8e\xbb\xce\xbb\xce\xbb\xf4\x90\x80\x80",
         {0xFE, 0xFE, 0xFE, 0x3BB, 0x3BB, 0xFE}},
        {"\xe2\x96\x88\x1b[31m\xe2\x96\x88", {0xDB, 0xDB}},
        // Characters of no width take no cell: a combining acute, the emoji
        // presentation selector, a zero-width joiner and space, a keycap.
        {"e\xcc\x81x\xe2\x99\xa5\xef\xb8\x8f"
         "a\xe2\x80\x8d\xe2\x80\x8b"
         "1\xe2\x83\xa3Z",
         {'e', 'x', 0x03, 'a', '1', 'Z'}},
        // A glyph's cell written again as a code page 437 one, or erased.
        {"\xe2\x96\x96\xe2\x96\x96\r\xe2\x96\x88 \x1b[K", {0xDB, ' ', ' '}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        for (size_t split = 0; split <= c.Bytes.size(); split++) {
            PowerOnForTest();
            StartStandard(StandardState, 24, false, &Music, StandardConventions::Terminal, true);
            Write(std::string_view(c.Bytes).substr(0, split));
            Write(std::string_view(c.Bytes).substr(split));
            const Canvas& piece = StandardState.Piece;
            for (size_t x = 0; x < c.Row.size(); x++) {
                SCOPED_TRACE(testing::Message() << "split at " << split << ", column " << x + 1);
                const uint16_t glyph =
                    HasCanvasColours(piece) ? CanvasRowColours(piece, 0)[x].Glyph : 0;
                if (c.Row[x] < 0x100) {
                    EXPECT_EQ(CharAt(static_cast<int>(x) + 1, 1), c.Row[x]);
                    EXPECT_EQ(glyph, 0);
                } else {
                    ASSERT_NE(UnicodeGlyphOf(glyph), nullptr);
                    EXPECT_EQ(UnicodeGlyphOf(glyph)->CodePoint, c.Row[x]);
                    EXPECT_EQ(CharAt(static_cast<int>(x) + 1, 1), UnicodeGlyphOf(glyph)->Fallback);
                }
            }
            EXPECT_EQ(CharAt(static_cast<int>(c.Row.size()) + 1, 1), ' ');
        }
    }
    // Read as code page 437, the same bytes are their own glyphs.
    Start();
    Write("\xe2\x96\x88");
    EXPECT_EQ(RowText(1, 1, 3), "\xe2\x96\x88");
}

// The glyphs of the table reach the card beside their cells' colours, wherever
// a glyph falls: at the end of a row by either wrap and with autowrap off.
TEST(StandardDialect, UnicodeGlyphsReachTheScreen) {
    const std::string quadrant = "\xe2\x96\x96";
    std::string full;
    for (int i = 0; i < 81; i++) full += quadrant;
    for (StandardConventions conventions :
         {StandardConventions::Dos, StandardConventions::Terminal}) {
        for (bool autowrap : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << (conventions == StandardConventions::Dos) << autowrap);
            PowerOnForTest();
            StartStandard(StandardState, 24, false, &Music, conventions, true);
            Write(autowrap ? full : "\x1b[?7l" + full + "x");
            const Canvas& piece = StandardState.Piece;
            ASSERT_TRUE(HasCanvasColours(piece));
            const uint16_t g = FindUnicodeGlyph(0x2596);
            for (int x = 0; x < 79; x++) EXPECT_EQ(CanvasRowColours(piece, 0)[x].Glyph, g) << x;
            EXPECT_EQ(CanvasRowColours(piece, 0)[79].Glyph, autowrap ? g : 0);
            EXPECT_EQ(CanvasRowColours(piece, 1)[0].Glyph, autowrap ? g : 0);
            ShowStandard(StandardState);
            const CellColours* screen = TrueColoursAt(CurrentMachine().Video, 0);
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen[0].Glyph, g);
        }
    }
}

// OSC 4 sets the piece's text colours in the DAC (6-bit levels), OSC 104
// takes them back; RestoreStandardPalette puts the card's palette back.
TEST(StandardDialect, Osc4SetsThePiecesColours) {
    struct Entry {
        int Colour;  // a text colour (PC order: 4 red, 2 green, 1 blue)
        uint8_t R, G, B;
    };
    const Entry red{4, 42, 0, 0}, green{2, 0, 42, 0}, blue{1, 0, 0, 42};
    struct {
        std::string Bytes;
        std::vector<Entry> Dac;
    } cases[] = {
        {"\x1b]4;1;rgb:ff/80/00\x07", {{4, 63, 32, 0}, green}},
        {"\x1b]4;1;rgb:f/8/0\x1b\\", {{4, 63, 34, 0}}},
        {"\x1b]4;1;rgb:ffff/0000/8000\x07", {{4, 63, 0, 32}}},
        {"\x1b]4;2;#00ff00;4;#00f\x07", {{2, 0, 63, 0}, {1, 0, 0, 63}, red}},
        {"\x1b]4;9;#ffffff\x07", {{12, 63, 63, 63}}},  // bright red, PC colour 12
        {"\x1b]4;1;#ff0000\x07\x1b]104\x07", {red}},
        {"\x1b]4;1;#ff0000;2;#ffffff\x07\x1b]104;1\x07", {red, {2, 63, 63, 63}}},
        {"\x1b]4;1;bogus;2;#ffffff\x07", {red, {2, 63, 63, 63}}},
        {"\x1b]4;1;#ff00\x07\x1b]4;16;#ffffff\x07\x1b]4;1\x07", {red, green, blue}},
        {"\x1b]4;1;?\x07", {red}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        Start();
        Palette before;
        ReadPalette(before);
        Write(c.Bytes + "A");
        ShowStandard(StandardState);
        EXPECT_EQ(CharAt(1, 1), 'A');
        Palette after;
        ReadPalette(after);
        for (const Entry& e : c.Dac) {
            SCOPED_TRACE(e.Colour);
            const int dac = PaletteRegister(e.Colour);
            EXPECT_EQ(after.Components[dac * 3], e.R);
            EXPECT_EQ(after.Components[dac * 3 + 1], e.G);
            EXPECT_EQ(after.Components[dac * 3 + 2], e.B);
        }
        RestoreStandardPalette(StandardState);
        ReadPalette(after);
        EXPECT_TRUE(std::equal(before.Components, before.Components + 768, after.Components));
    }
}

// Base64 of some bytes, as a piece's font upload carries them.
std::string Base64Of(const std::vector<uint8_t>& bytes) {
    static const char* Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) v |= uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        for (int k = 0; k < 4; k++)
            out += i * 8 + static_cast<size_t>(k) * 6 < bytes.size() * 8
                       ? Digits[v >> (18 - 6 * k) & 63]
                       : '=';
    }
    return out;
}

// 256 glyphs of the given height, glyph c's lines all c.
std::vector<uint8_t> TestFont(int height) {
    std::vector<uint8_t> glyphs(static_cast<size_t>(256) * height);
    for (size_t i = 0; i < glyphs.size(); i++) glyphs[i] = static_cast<uint8_t>(i / height);
    return glyphs;
}

// A font upload goes into a slot; selecting the slot puts it on the card,
// selecting 0 brings the card's own back; anything unsound changes nothing.
TEST(StandardDialect, FontUploadAndSelection) {
    auto upload = [](int slot, const std::vector<uint8_t>& glyphs) {
        return "\x1bPCTerm:Font:" + std::to_string(slot) + ":" + Base64Of(glyphs) + "\x1b\\";
    };
    struct {
        std::string Bytes;
        int Height;  // the card's loaded font afterwards (0: its own)
    } cases[] = {
        {upload(43, TestFont(16)) + "\x1b[0;43 D", 16},
        {upload(44, TestFont(8)) + "\x1b[0;44 D", 8},
        {upload(50, TestFont(14)) + "\x1b[0;50 DA", 14},
        {"\x1b[0;43 D" + upload(43, TestFont(16)), 0},  // an empty slot is not selected
        {upload(43, TestFont(8)) + "\x1b[0;43 D" + upload(43, TestFont(16)), 16},  // replaced
        {upload(43, TestFont(16)) + "\x1b[0;43 D\x1b[0;0 D", 0},
        {upload(43, TestFont(16)) + "\x1b[1;43 D", 0},  // another slot than the screen's
        {upload(43, TestFont(16)) + "\x1b[0;45 D", 0},  // nothing uploaded there
        {upload(43, std::vector<uint8_t>(1000, 1)) + "\x1b[0;43 D", 0},
        {"\x1bPCTerm:Font:43:!!!!\x1b\\\x1b[0;43 D", 0},
        {"\x1bPCTerm:Font:999:AAAA\x1b\\\x1b[0;999 D", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes.substr(0, 20)));
        Start();
        Write(c.Bytes + "B");
        ShowStandard(StandardState);
        const VideoUnit& v = CurrentMachine().Video;
        EXPECT_EQ(v.Font.Height, c.Height);
        if (c.Height > 0) {
            EXPECT_EQ(v.Font.Glyphs[static_cast<uint8_t>('B')][0], 'B');
            EXPECT_EQ(v.Font.Glyphs[200][c.Height - 1], 200);
        }
        EXPECT_EQ(RowText(1, 1, 2), c.Bytes.back() == 'A' ? "AB" : "B ");
        RestoreStandardFont(StandardState);
        EXPECT_EQ(v.Font.Height, 0);
    }
}

// The fonts of the kinds of cell: the primary alone is one set of 256
// glyphs; with ?31h and a bright cells' font of the same height (or the ROM
// font, which has each), two sets, the bright font second.
TEST(StandardDialect, FontsOfTheBrightCells) {
    auto upload = [](int slot, int height, int mark) {
        std::vector<uint8_t> glyphs(static_cast<size_t>(256) * height, static_cast<uint8_t>(mark));
        return "\x1bPCTerm:Font:" + std::to_string(slot) + ":" + Base64Of(glyphs) + "\x1b\\";
    };
    // Font 43 is all 0x43 dots, 44 0x44, 45 (8 lines) 0x45, 46 (14 lines) 0x46.
    const std::string fonts =
        upload(43, 16, 0x43) + upload(44, 16, 0x44) + upload(45, 8, 0x45) + upload(46, 14, 0x46);
    constexpr int Rom = -1;
    struct {
        std::string Bytes;
        int Characters, Height;  // on the card (0: its own font)
        int First, Second;       // the sets' fonts: their mark, or Rom
    } cases[] = {
        {"\x1b[0;43 D", 256, 16, 0x43, 0},
        {"\x1b[1;44 D", 0, 0, 0, 0},  // no ?31h: the bright font is not used
        {"\x1b[?31h\x1b[1;44 D", 512, 16, Rom, 0x44},
        {"\x1b[1;44 D\x1b[?31h\x1b[0;43 D", 512, 16, 0x43, 0x44},
        {"\x1b[?31h\x1b[0;43 D", 512, 16, 0x43, Rom},  // the bright cells' font is 0
        {"\x1b[?31h\x1b[0;46 D", 512, 14, 0x46, Rom},
        {"\x1b[?31h\x1b[1;45 D", 512, 8, Rom, 0x45},
        {"\x1b[?31h\x1b[0;43 D\x1b[1;45 D", 256, 16, 0x43, 0},  // heights differ
        {"\x1b[?31h\x1b[0;43 D\x1b[1;43 D", 256, 16, 0x43, 0},  // the same font
        {"\x1b[?31h\x1b[1;44 D\x1b[?31l", 0, 0, 0, 0},
        {"\x1b[0;43 D\x1b[0;26 D", 0, 0, 0, 0},        // 26: code page 437 too
        {"\x1b[0;43 D\x1b[0;42 D", 256, 16, 0x43, 0},  // not a font here: unchanged
        {"\x1b[0;43 D\x1b[0;47 D", 256, 16, 0x43, 0},  // an empty slot: unchanged
        {"\x1b[4;43 D", 0, 0, 0, 0},
        {"\x1b[2;43 D\x1b[?34h", 0, 0, 0, 0},  // blinking cells' fonts are not the card's
        {upload(42, 16, 0x05) + "\x1b[0;42 D", 0, 0, 0, 0},  // 0-42 are not for uploads
    };
    const CharacterFonts& rom = BiosFonts();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes.substr(0, 30)));
        Start();
        Write(fonts + c.Bytes + "\x1b[1mB");
        ShowStandard(StandardState);
        const VideoUnit& v = CurrentMachine().Video;
        EXPECT_EQ(v.Font.Height, c.Height);
        EXPECT_EQ(v.Font.TwoSets, c.Characters == 512);
        EXPECT_EQ(RowText(1, 1, 2), "B ");
        EXPECT_EQ(AttrAt(1, 1), 0x0F);
        const int sets[2] = {c.First, c.Second};
        for (int set = 0; set < c.Characters / 256; set++) {
            for (int line : {0, c.Height - 1}) {
                const uint8_t want = sets[set] != Rom ? static_cast<uint8_t>(sets[set])
                                     : c.Height == 16 ? rom.Glyphs8x16[int{'B'}][line]
                                     : c.Height == 14 ? rom.Glyphs8x14[int{'B'}][line]
                                                      : rom.Glyphs8x8[int{'B'}][line];
                EXPECT_EQ(v.Font.Glyphs[set * 256 + 'B'][line], want) << set << " " << line;
            }
        }
        RestoreStandardFont(StandardState);
        EXPECT_EQ(v.Font.Height, 0);
    }
}

// The built-in fonts of the other code pages: the same character has the
// same glyph in each that holds it, and a control byte keeps code page
// 437's glyph.
TEST(StandardDialect, CodePageFonts) {
    struct Glyph {
        int Font;
        uint8_t Byte;
    };
    struct {
        std::vector<Glyph> Same;  // one character in several fonts
        bool LikeCp437;           // and as code page 437 draws the first byte
    } cases[] = {
        {{{25, 0x80}, {2, 0xE1}, {14, 0xB0}, {20, 0xC0}, {5, 0x80}, {29, 0x80}}, false},  // А
        {{{24, 0xE9}, {18, 0x82}, {0, 0x82}, {16, 0xE9}}, false},                         // é
        {{{18, 0x9B}, {24, 0xF8}, {28, 0x9B}}, false},                                    // ø
        {{{21, 0xE1}, {0, 0xE0}}, false},  // Greek α, 437's α
        {{{25, 0x01}}, true},              // a control: ☺
        {{{3, 0x41}}, true},
    };
    const CharacterFonts& rom = BiosFonts();
    for (const auto& c : cases) {
        std::vector<std::array<uint8_t, 16>> glyphs;
        for (const Glyph& g : c.Same) {
            SCOPED_TRACE(testing::Message() << g.Font << " " << int{g.Byte});
            Start();
            Write("\x1b[0;" + std::to_string(g.Font) + " DB");
            ShowStandard(StandardState);
            const VideoUnit& v = CurrentMachine().Video;
            std::array<uint8_t, 16> glyph{};
            if (g.Font == 0) {
                EXPECT_EQ(v.Font.Height, 0);
                std::copy_n(rom.Glyphs8x16[g.Byte], 16, glyph.begin());
            } else {
                EXPECT_EQ(v.Font.Height, 16);
                EXPECT_FALSE(v.Font.TwoSets);
                std::copy_n(v.Font.Glyphs[g.Byte], 16, glyph.begin());
            }
            glyphs.push_back(glyph);
            RestoreStandardFont(StandardState);
        }
        const std::array<uint8_t, 16>& first = glyphs.front();
        EXPECT_NE(first, (std::array<uint8_t, 16>{}));
        for (const auto& glyph : glyphs) EXPECT_EQ(glyph, first);
        EXPECT_EQ(std::equal(first.begin(), first.end(), rom.Glyphs8x16[c.Same[0].Byte]),
                  c.LikeCp437);
    }
}

// The older upload, a font block of raw bytes after CSI = slot ; size {,
// is read whole as a font, whatever its bytes, and drawn nowhere.
TEST(StandardDialect, FontBlocks) {
    for (int size : {0, 1, 2}) {
        const int height = size == 0 ? 16 : size == 1 ? 14 : 8;
        std::string glyphs(static_cast<size_t>(256) * height, 'g');
        glyphs[0] = '\x1b';
        glyphs[1] = '\x1a';
        glyphs[static_cast<size_t>('B') * height] = '\x0e';
        const std::string art = "A\x1b[=50;" + std::to_string(size) + "{" + glyphs + "\x1b[0;50 DB";
        for (size_t split : {size_t{0}, size_t{5}, art.size() / 2, art.size() - 4}) {
            SCOPED_TRACE(testing::Message() << size << " split at " << split);
            Start();
            Write(std::string_view(art).substr(0, split));
            Write(std::string_view(art).substr(split));
            EXPECT_EQ(RowText(1, 1, 3), "AB ");
            ShowStandard(StandardState);
            const VideoUnit& v = CurrentMachine().Video;
            EXPECT_EQ(v.Font.Height, height);
            EXPECT_EQ(v.Font.Glyphs[int{'B'}][0], 0x0E);
            EXPECT_EQ(v.Font.Glyphs[0][1], 0x1A);
            RestoreStandardFont(StandardState);
        }
    }
}

// The terminal's sequences that report, query or set what art never shows
// are dropped whole: nothing on the canvas, the cursor where it was.
TEST(StandardDialect, QueriesAndReportsDrawNothing) {
    const std::string sequences[] = {
        "\x1b[=1n",
        "\x1b[=2n",
        "\x1b[5n",
        "\x1b[6n",
        "\x1b[255n",
        "\x1b[c",
        "\x1b[0c",
        "\x1b[<0c",
        "\x1b[?2;1S",
        "\x1b[0;8*r",
        "\x1b[*r",
        "\x1b[?7;25s",
        "\x1b[?u",
        "\x1b[=2M",
        "\x1b[=0M",
        "\x1b[=255h",
        "\x1b[=255l",
        "\x1b[?80h",
        "\x1b[?6l",
        "\x1b[=1;3{",
        "\x1b_SyncTERM:C;L;*\x1b\\",
        "\x1bPq#0;2;0;0;0#0~~-\x1b\\",
        "\x1b^privacy\x1b\\",
        "\x1bXsos\x1b\\",
        "\x1b[=4l",
    };
    for (const std::string& sequence : sequences) {
        SCOPED_TRACE(testing::PrintToString(sequence));
        Start();
        Write("\x1b[3;5HA\x1b[s\x1b[1;1H\x1b[u" + sequence + "B");
        EXPECT_EQ(RowText(3, 5, 7), "AB ");
        EXPECT_EQ(AttrAt(6, 3), 0x07);
        EXPECT_EQ(RowText(1, 1, 80), std::string(80, ' '));
        EXPECT_EQ(CanvasRows(), 3);
        EXPECT_EQ(StandardState.FontNumbers[0], 0);
        EXPECT_FALSE(StandardState.FontChanged);
        EXPECT_EQ(StandardState.PaletteSet, 0);
    }
}

// Control strings of every kind are read to their end and drawn nowhere,
// however they end and wherever the writes cut them.
TEST(StandardDialect, ControlStringsLeaveNothingOnTheCanvas) {
    const std::string cut = "\x1bP" + std::string(ControlStringLimit + 500, 'Q') + "\x1b\\";
    const std::string strings[] = {
        "\x1b]8;;http://example.com/\x07",   // OSC ended by BEL
        "\x1b]0;a title\x1b\\",              // OSC ended by ST
        "\x1bPCTerm:Font:0:AAAAAAAA\x1b\\",  // DCS
        "\x1b_an application string\x1b\\",  // APC
        "\x1b^a privacy message\x07",        // PM
        "\x1bXa string\x1b\\",               // SOS
        "\x1b]4;1;rgb:ff/00/00\r\n\t\x07",   // controls inside belong to it
        cut,                                 // longer than the cap
    };
    for (const std::string& string : strings) {
        SCOPED_TRACE(testing::PrintToString(string.substr(0, 40)));
        const std::string art = "A" + string + "B";
        for (size_t split : {size_t{0}, size_t{2}, art.size() / 2, art.size() - 2}) {
            Start();
            Write(std::string_view(art).substr(0, split));
            Write(std::string_view(art).substr(split));
            EXPECT_EQ(RowText(1, 1, 3), "AB ");
            EXPECT_EQ(AttrAt(2, 1), 0x07);
            EXPECT_EQ(CanvasRows(), 1);
        }
    }
}

// A full row then CR LF: made for DOS, the glyph in column 80 already
// wrapped, so the CR LF leaves a blank row; made for a terminal, the cursor
// waits in column 80 and the CR LF ends that row.
TEST(StandardDialect, PendingWrapOnlyByTheTerminalsConventions) {
    const std::string row(80, '#');
    struct {
        StandardConventions Conventions;
        std::string Bytes;
        int Rows;  // the canvas's rows afterwards
        int X, Y;  // the cell looked at
        char Char;
    } cases[] = {
        {StandardConventions::Dos, row + "\r\nB", 3, 1, 3, 'B'},
        {StandardConventions::Terminal, row + "\r\nB", 2, 1, 2, 'B'},
        {StandardConventions::Terminal, row + "B", 2, 1, 2, 'B'},    // the next glyph wraps
        {StandardConventions::Terminal, row + "\nB", 2, 1, 2, 'B'},  // LF: column 1 as before
        {StandardConventions::Terminal, row + "\rB", 1, 1, 1, 'B'},
        {StandardConventions::Terminal, row + "\x1b[1;5HB", 1, 5, 1, 'B'},
        {StandardConventions::Terminal, row + "\x1b[31mB", 2, 1, 2, 'B'},  // colours keep it
        {StandardConventions::Terminal, row + "\bB", 1, 79, 1, 'B'},
        {StandardConventions::Terminal, row + row + "\r\nB", 3, 1, 3, 'B'},
        {StandardConventions::Terminal, "\x1b[?7l" + row + "BC", 1, 80, 1, 'C'},
        // CSI = 4 h and l turn the pending wrap on and off; CSI = 5 h for good.
        {StandardConventions::Dos, "\x1b[=4h" + row + "\r\nB", 2, 1, 2, 'B'},
        {StandardConventions::Terminal, "\x1b[=4l" + row + "\r\nB", 3, 1, 3, 'B'},
        {StandardConventions::Dos, "\x1b[=5h\x1b[=4l" + row + "\r\nB", 2, 1, 2, 'B'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes.substr(80)));
        Start(24, false, c.Conventions);
        Write(c.Bytes);
        EXPECT_EQ(CanvasRows(), c.Rows);
        EXPECT_EQ(CharAt(c.X, c.Y), static_cast<uint8_t>(c.Char));
    }
    // Split between the row and its CR LF: the same.
    Start(24, false, StandardConventions::Terminal);
    Write(row);
    EXPECT_EQ(StandardState.X, 79);
    Write("\r\nB");
    EXPECT_EQ(CanvasRows(), 2);
}

// The music introducers and prefixes: each plays the same tempo-120 quarter
// C, so each takes 500 ms of machine time.
TEST(StandardDialect, MusicIntroducersPlayTheirText) {
    for (const char* music : {"\x1b[MFT120L4C\x0e", "\x1b[MT120L4C\x0e", "\x1b[NT120L4C\x0e",
                              "\x1b[MBT120L4C\x0e", "\x1b[NFT120L4C\x0e", "\x1b[|T120L4C\x0e"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(music)));
        Start();
        Write("\x1b[MFT60L1MLP1\x0e");  // some earlier text leaves other settings
        uint64_t before = CurrentMachine().Clock.Now;
        Write(std::string(music) + "A");
        EXPECT_EQ((CurrentMachine().Clock.Now - before) / TicksPerMs, 500u);
        EXPECT_EQ(CharAt(1, 1), 'A');
    }
}

// Each interpreter is its own record: two pieces are drawn into two
// canvases on two threads at once, each as it is drawn alone.
TEST(StandardDialect, TwoPiecesOnTwoThreads) {
    std::string first, second;
    for (int i = 0; i < 400; i++) {
        first += "\x1b[1;3" + std::to_string(i % 8) + "mRow " + std::to_string(i) + "\r\n";
        second += "\x1b[4" + std::to_string(i % 8) + ";5m" + std::string(90, 'A' + i % 26) +
                  "\x1b[2;3H\x1b[K\x1b[38;5;" + std::to_string(i % 256) + "m#\n";
    }
    auto render = [](const std::string& art, StandardStateRecord& s) {
        StartStandard(s, 25, false, nullptr);
        for (size_t at = 0; at < art.size(); at += 100)
            WriteStandard(s, reinterpret_cast<const uint8_t*>(art.data()) + at,
                          static_cast<int>(std::min<size_t>(100, art.size() - at)));
    };
    StandardStateRecord aloneFirst, aloneSecond, a, b;
    render(first, aloneFirst);
    render(second, aloneSecond);
    for (int round = 0; round < 20; round++) {
        std::thread one([&] { render(first, a); });
        std::thread two([&] { render(second, b); });
        one.join();
        two.join();
        ASSERT_EQ(a.Piece.Cells, aloneFirst.Piece.Cells);
        ASSERT_EQ(b.Piece.Cells, aloneSecond.Piece.Cells);
        ASSERT_EQ(StandardRows(a), StandardRows(aloneFirst));
        ASSERT_NE(a.Piece.Cells, b.Piece.Cells);
    }
}

}  // namespace
