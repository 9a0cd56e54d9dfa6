// Each loader on small files written here from its format's document, the
// cells, font and palette it gives checked against what the bytes say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/unicode_glyphs.h"
#include "viewer/formats/piece.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes& operator+=(Bytes& a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void Word(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 255));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Long(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

SauceRecord NoSauce() {
    return SauceRecord{};
}

// The glyphs of a row, as text.
std::string RowText(const LoadedPiece& p, int y) {
    std::string s;
    for (int x = 0; x < p.Cells.Columns; x++) s += static_cast<char>(CellOf(p.Cells, x, y) & 255);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

uint8_t AttrAt(const LoadedPiece& p, int x, int y) {
    return static_cast<uint8_t>(CellOf(p.Cells, x, y) >> 8);
}

// ---- BinaryText -------------------------------------------------------------------

TEST(BinaryText, WidthComesFromSauceOrIs160) {
    Bytes cells;
    for (int i = 0; i < 200; i++) {
        cells.push_back(static_cast<uint8_t>('A' + i % 26));
        cells.push_back(0x1E);
    }
    struct Case {
        bool sauce;
        uint8_t fileType;
        int columns, rows;
    } cases[] = {{false, 0, 160, 2}, {true, 20, 40, 5}, {true, 50, 100, 2}, {true, 0, 160, 2}};
    for (const Case& c : cases) {
        SauceRecord s;
        s.Present = c.sauce;
        s.DataType = 5;
        s.FileType = c.fileType;
        LoadedPiece p;
        LoadBinaryText(cells, s, p);
        EXPECT_EQ(p.Cells.Columns, c.columns) << int(c.fileType);
        EXPECT_EQ(p.Cells.Rows, c.rows);
        EXPECT_EQ(CellOf(p.Cells, 1, 1), ('A' + (c.columns + 1) % 26) | 0x1E << 8);
    }
}

TEST(BinaryText, IceColoursAndLetterWidthFromSauceAndAnOddByteIgnored) {
    Bytes cells = {'X', 0x9F, 'Y'};
    SauceRecord s;
    s.Present = true;
    s.DataType = 5;
    s.FileType = 1;
    s.IceColours = true;
    s.LetterSpacing = 8;
    LoadedPiece p;
    LoadBinaryText(cells, s, p);
    EXPECT_TRUE(p.IceColours);
    EXPECT_EQ(p.LetterWidth, 8);
    EXPECT_EQ(p.Cells.Columns, 2);
    EXPECT_EQ(p.Cells.Rows, 1);
    EXPECT_EQ(CellOf(p.Cells, 0, 0), 'X' | 0x9F << 8);
    EXPECT_EQ(CellOf(p.Cells, 1, 0), CanvasBlank);
}

// ---- XBin ----------------------------------------------------------------------------

Bytes XBinHeader(int width, int height, int fontHeight, uint8_t flags) {
    Bytes b = Of("XBIN\x1a");
    Word(b, width);
    Word(b, height);
    b.push_back(static_cast<uint8_t>(fontHeight));
    b.push_back(flags);
    return b;
}

TEST(XBin, StoredCellsAtTheHeadersWidth) {
    Bytes f = XBinHeader(3, 2, 16, 0);
    f +=
        Of("a\x01"
           "b\x02"
           "c\x03"
           "d\x04"
           "e\x05"
           "f\x06");
    LoadedPiece p;
    LoadXBin(f, NoSauce(), p);
    EXPECT_EQ(p.Note, "");
    EXPECT_EQ(p.Cells.Columns, 3);
    EXPECT_EQ(p.Cells.Rows, 2);
    EXPECT_EQ(RowText(p, 1), "def");
    EXPECT_EQ(AttrAt(p, 2, 1), 6);
    EXPECT_FALSE(p.Palette.Present);
    EXPECT_EQ(p.Font.Height, 0);
    EXPECT_EQ(p.LetterWidth, 8);
    EXPECT_FALSE(p.IceColours);
}

TEST(XBin, TheFourRunKindsAndARunAcrossARowEnd) {
    Bytes f = XBinHeader(4, 3, 16, 4 | 8);
    f += Bytes{0x01, 'a', 0x11, 'b', 0x12};   // two pairs as they stand
    f += Bytes{0x42, 'c', 0x21, 0x22, 0x23};  // one glyph, three attributes
    f += Bytes{0x82, 0x30, 'x', 'y', 'z'};    // one attribute, three glyphs
    f += Bytes{0xC3, '#', 0x4F};              // four of one cell: row 2 is "z" then "###" across
    LoadedPiece p;
    LoadXBin(f, NoSauce(), p);
    EXPECT_TRUE(p.IceColours);
    EXPECT_EQ(RowText(p, 0), "abcc");
    EXPECT_EQ(RowText(p, 1), "cxyz");
    EXPECT_EQ(RowText(p, 2), "####");
    EXPECT_EQ(AttrAt(p, 3, 0), 0x22);
    EXPECT_EQ(AttrAt(p, 0, 1), 0x23);
    EXPECT_EQ(AttrAt(p, 3, 1), 0x30);
    EXPECT_EQ(AttrAt(p, 3, 2), 0x4F);
    EXPECT_EQ(p.Note, "");
}

TEST(XBin, PaletteAndFontsOfEachHeight) {
    for (int height : {8, 14, 16, 1, 32}) {
        for (int characters : {256, 512}) {
            uint8_t flags = 1 | 2 | (characters == 512 ? 16 : 0);
            Bytes f = XBinHeader(1, 1, height, flags);
            for (int i = 0; i < 48; i++) f.push_back(static_cast<uint8_t>(i | 0xC0));
            for (int i = 0; i < characters * height; i++) f.push_back(static_cast<uint8_t>(i * 7));
            f += Of("Q\x07");
            LoadedPiece p;
            LoadXBin(f, NoSauce(), p);
            ASSERT_EQ(p.Note, "") << height;
            EXPECT_TRUE(p.Palette.Present);
            EXPECT_EQ(p.Palette.Rgb[15][2], 47);  // the top two bits are not the DAC's
            EXPECT_EQ(p.Font.Height, height);
            EXPECT_EQ(p.Font.Characters, characters);
            ASSERT_EQ(p.Font.Glyphs.size(), static_cast<size_t>(characters * height));
            EXPECT_EQ(p.Font.Glyphs[characters * height - 1],
                      static_cast<uint8_t>((characters * height - 1) * 7));
            EXPECT_EQ(RowText(p, 0), "Q");
        }
    }
}

TEST(XBin, DamagedOrShortFilesKeepWhatIsSound) {
    struct Case {
        const char* name;
        Bytes file;
        int rows;
        bool noted;
    } cases[] = {
        {"no header", Of("XBIN"), 0, true},
        {"not an XBin",
         [] {
             Bytes b = XBinHeader(1, 1, 16, 0);
             b[3] = 'M';
             return b;
         }(),
         0, true},
        {"width 0", XBinHeader(0, 1, 16, 0), 0, true},
        {"font height 0", XBinHeader(1, 1, 0, 0), 0, true},
        {"font height 33", XBinHeader(1, 1, 33, 0), 0, true},
        {"palette cut",
         [] {
             Bytes b = XBinHeader(1, 1, 16, 1);
             b.resize(30);
             return b;
         }(),
         0, true},
        {"cells cut",
         [] {
             Bytes b = XBinHeader(2, 5, 16, 0);
             b +=
                 Of("ab\x07"
                    "cd");
             return b;
         }(),
         1, true},
        {"run past the end",
         [] {
             Bytes b = XBinHeader(2, 2, 16, 4);
             b += Bytes{0x3F, 'a', 1, 'b'};
             return b;
         }(),
         1, true},
        {"run past the area",
         [] {
             Bytes b = XBinHeader(2, 2, 16, 4);
             b += Bytes{0xFF, 'a', 1};
             return b;
         }(),
         2, false},
        {"no image", XBinHeader(80, 0, 16, 0), 0, false},
    };
    for (const Case& c : cases) {
        LoadedPiece p;
        LoadXBin(c.file, NoSauce(), p);
        EXPECT_EQ(p.Cells.Rows, c.rows) << c.name;
        EXPECT_EQ(!p.Note.empty(), c.noted) << c.name << ": " << p.Note;
    }
}

TEST(XBin, AWidthPastTheCanvasKeepsItsLeftColumns) {
    Bytes f = XBinHeader(5000, 1, 16, 4);
    for (int i = 0; i < 5000 / 64; i++) f += Bytes{0xFF, 'w', 0x07};
    f += Bytes{static_cast<uint8_t>(0xC0 | (5000 % 64 - 1)), 'w', 0x07};
    LoadedPiece p;
    LoadXBin(f, NoSauce(), p);
    EXPECT_EQ(p.Cells.Columns, PieceMaxColumns);
    EXPECT_EQ(p.Cells.Rows, 1);
    EXPECT_NE(p.Note, "");
}

// ---- ArtWorx ----------------------------------------------------------------------

TEST(ArtWorx, TheSixteenEgaEntriesTheFontAnd80Columns) {
    Bytes f = {1};
    for (int e = 0; e < 64; e++)
        for (int k = 0; k < 3; k++) f.push_back(static_cast<uint8_t>((e + k) & 63));
    for (int i = 0; i < 4096; i++) f.push_back(static_cast<uint8_t>(i >> 4));
    for (int i = 0; i < 81; i++) f += Bytes{static_cast<uint8_t>('0' + i % 10), 0x8E};
    LoadedPiece p;
    LoadArtWorx(f, NoSauce(), p);
    EXPECT_TRUE(p.Palette.Present);
    EXPECT_EQ(p.Palette.Rgb[6][0], 20);  // brown is EGA entry 20
    EXPECT_EQ(p.Palette.Rgb[8][1], 57);  // dark grey is entry 56
    EXPECT_EQ(p.Palette.Rgb[15][2], 1);  // white is entry 63: (63 + 2) & 63
    EXPECT_EQ(p.Font.Height, 16);
    EXPECT_EQ(p.Font.Glyphs[65 * 16], 65);
    EXPECT_EQ(p.Cells.Columns, 80);
    EXPECT_EQ(p.Cells.Rows, 2);
    EXPECT_EQ(RowText(p, 1), "0");
    EXPECT_EQ(AttrAt(p, 0, 1), 0x8E);
    EXPECT_TRUE(p.IceColours);
    EXPECT_EQ(p.LetterWidth, 8);

    LoadedPiece shortPiece;
    LoadArtWorx(Bytes(100, 1), NoSauce(), shortPiece);
    EXPECT_EQ(shortPiece.Cells.Rows, 0);
    EXPECT_NE(shortPiece.Note, "");
}

// ---- iCE Draw ------------------------------------------------------------------------

Bytes IceDraw(int x2, const Bytes& cells, bool withFontAndPalette) {
    Bytes f =
        Of("\x04"
           "1.4");
    Word(f, 0);
    Word(f, 0);
    Word(f, x2);
    Word(f, 0);
    f += cells;
    if (withFontAndPalette) {
        for (int i = 0; i < 4096; i++) f.push_back(static_cast<uint8_t>(i % 16 < 8 ? 0xF0 : 0));
        for (int i = 0; i < 48; i++) f.push_back(static_cast<uint8_t>(63 - i));
    }
    return f;
}

TEST(IceDraw, RunsFillCellsAtTheAreasWidth) {
    Bytes cells = {'A', 0x1F, 1, 0, 5, 0, 'B', 0x2E, 'C', 0x4F};
    LoadedPiece p;
    LoadIceDraw(IceDraw(3, cells, true), NoSauce(), p);
    EXPECT_EQ(p.Note, "");
    EXPECT_EQ(p.Cells.Columns, 4);
    EXPECT_EQ(RowText(p, 0), "ABBB");
    EXPECT_EQ(RowText(p, 1), "BBC");
    EXPECT_EQ(AttrAt(p, 1, 1), 0x2E);
    EXPECT_EQ(p.Font.Height, 16);
    EXPECT_EQ(p.Font.Glyphs[7], 0xF0);
    EXPECT_EQ(p.Font.Glyphs[8], 0);
    EXPECT_TRUE(p.Palette.Present);
    EXPECT_EQ(p.Palette.Rgb[0][0], 63);
    EXPECT_EQ(p.Palette.Rgb[15][2], 16);
    EXPECT_TRUE(p.IceColours);
}

TEST(IceDraw, AShortFileIsReadWithTheCardsFontAndARunCutShortIsDropped) {
    LoadedPiece p;
    LoadIceDraw(IceDraw(79, Bytes{'A', 7, 1, 0, 9}, false), NoSauce(), p);
    EXPECT_EQ(RowText(p, 0), "A");
    EXPECT_EQ(p.Font.Height, 0);
    EXPECT_FALSE(p.Palette.Present);
    EXPECT_NE(p.Note, "");
}

// ---- TundraDraw --------------------------------------------------------------------

Bytes Tundra() {
    return Bytes{24, 'T', 'U', 'N', 'D', 'R', 'A', '2', '4'};
}

TEST(Tundra, PositionsAndColoursBecomeCellsAndThePiecesPalette) {
    Bytes f = Tundra();
    f += Of("ab");
    f.push_back(1);
    Long(f, 2);  // row
    Long(f, 5);  // column
    f += Bytes{2, 'c'};
    Long(f, 0xFF0000);
    f += Bytes{4, 'd'};
    Long(f, 0x0000FF);
    f += Bytes{6, 'e'};
    Long(f, 0x123456);
    Long(f, 0xFF0000);
    f += Of("\r\n");
    LoadedPiece p;
    LoadTundra(f, NoSauce(), p);
    EXPECT_EQ(p.Note, "");
    EXPECT_EQ(p.Cells.Columns, 80);
    EXPECT_EQ(RowText(p, 0), "ab");
    EXPECT_EQ(RowText(p, 2), "     cde\r\n");
    ASSERT_TRUE(p.Palette.Present);
    auto colour = [&](int index) {
        const uint8_t* c = p.Palette.Rgb[index];
        return c[0] << 16 | c[1] << 8 | c[2];
    };
    // Black first, then the colours in the order the piece uses them.
    EXPECT_EQ(colour(AttrAt(p, 5, 2) >> 4), 0);
    EXPECT_EQ(colour(AttrAt(p, 5, 2) & 15), 63 << 16);
    EXPECT_EQ(colour(AttrAt(p, 6, 2) >> 4), 63);
    EXPECT_EQ(colour(AttrAt(p, 7, 2) & 15),
              4 << 16 | 13 << 8 | 21);  // 0x123456 to the nearest 6-bit levels
    EXPECT_EQ(colour(AttrAt(p, 7, 2) >> 4), 63 << 16);
    EXPECT_EQ(colour(AttrAt(p, 0, 0) & 15), 42 << 16 | 42 << 8 | 42);
}

TEST(Tundra, MoreThanSixteenColoursAreShownAsTheNearestOfTheCards) {
    Bytes f = Tundra();
    for (uint32_t i = 0; i < 20; i++) {
        f += Bytes{2, 'x'};
        Long(f, i < 19 ? i * 0x010101 : 0xFEFE50);
    }
    LoadedPiece p;
    LoadTundra(f, NoSauce(), p);
    EXPECT_FALSE(p.Palette.Present);
    EXPECT_EQ(AttrAt(p, 0, 0), 0x00);
    EXPECT_EQ(AttrAt(p, 19, 0), 0x0E);  // yellow
    // The colours as written stay beside the cells.
    ASSERT_TRUE(HasCanvasColours(p.Cells));
    EXPECT_EQ(p.Cells.Colours.size(), p.Cells.Cells.size());
    EXPECT_EQ(CanvasRowColours(p.Cells, 0)[19],
              (CellColours{TrueColourSet | 0xFEFE50, TrueColourSet}));
    EXPECT_EQ(CanvasRowColours(p.Cells, 0)[5],
              (CellColours{TrueColourSet | 0x050505, TrueColourSet}));
}

TEST(Tundra, ACommandCutShortEndsThePiece) {
    Bytes f = Tundra();
    f += Of("ok");
    f += Bytes{1, 0, 0};
    LoadedPiece p;
    LoadTundra(f, NoSauce(), p);
    EXPECT_EQ(RowText(p, 0), "ok");
    EXPECT_NE(p.Note, "");
    LoadedPiece none;
    LoadTundra(Of("TUNDRA24"), NoSauce(), none);
    EXPECT_NE(none.Note, "");
}

// ---- The text formats -----------------------------------------------------------------

struct TextCase {
    const char* name;
    std::string file;
    std::vector<std::string> rows;
    // One cell's attribute to check: column, row, attribute.
    int x, y, attribute;
};

void CheckText(void (*load)(std::span<const uint8_t>, const SauceRecord&, LoadedPiece&),
               const TextCase& c) {
    LoadedPiece p;
    Bytes f = Of(c.file);
    load(f, NoSauce(), p);
    ASSERT_EQ(p.Cells.Rows, static_cast<int>(c.rows.size())) << c.name;
    for (size_t y = 0; y < c.rows.size(); y++)
        EXPECT_EQ(RowText(p, static_cast<int>(y)), c.rows[y]) << c.name << " row " << y;
    if (c.attribute >= 0) {
        EXPECT_EQ(AttrAt(p, c.x, c.y), c.attribute) << c.name;
    }
}

TEST(PcBoard, ColourCodesAndScreenMacros) {
    const TextCase cases[] = {
        {"colour", "a@X1Fb@x4ec", {"abc"}, 1, 0, 0x1F},
        {"lower-case hex", "a@X1Fb@x4ec", {"abc"}, 2, 0, 0x4E},
        {"default", "a", {"a"}, 0, 0, 0x07},
        {"save and recall", "@X1Ea@X00@X2Cb@XFFc", {"abc"}, 2, 0, 0x1E},
        {"not hex", "@XG1x", {"@XG1x"}, 0, 0, 0x07},
        {"clear screen", "old\r\nrows@CLS@new", {"new"}, 0, 0, 0x07},
        {"position", "ab@POS:10@c", {"ab       c"}, 9, 0, 0x07},
        {"position behind", "abcdef@POS:2@g", {"abcdefg"}, -1, -1, -1},
        {"clear to end", "@X70     \rab@CLREOL@", {"ab"}, 4, 0, 0x70},
        {"silent macros", "a@BEEP@b@PAUSE@@MORE@c@DELAY:10@d", {"abcd"}, -1, -1, -1},
        {"caller macros are text", "hi @USER@!", {"hi @USER@!"}, -1, -1, -1},
        {"line ends", "one\r\ntwo\nthree\rTH", {"one", "two", "THree"}, -1, -1, -1},
        {"end of file",
         "a\x1a"
         "b",
         {"a"},
         -1,
         -1,
         -1},
        {"wrap at 80", std::string(81, 'w'), {std::string(80, 'w'), "w"}, -1, -1, -1},
    };
    for (const TextCase& c : cases) CheckText(LoadPcBoard, c);
}

TEST(Avatar, CommandsOfAvatar0AndAvt0Plus) {
    const TextCase cases[] = {
        {"attribute",
         "a\x16\x01\x9e"
         "b",
         {"ab"},
         1,
         0,
         0x1E},
        {"blink",
         "\x16\x01\x1e\x16\x02"
         "b",
         {"b"},
         0,
         0,
         0x9E},
        {"repeat", "\x19=\x05", {"====="}, -1, -1, -1},
        {"clear screen is cyan", "gone\x0cq", {"q"}, 0, 0, 0x03},
        {"position",
         "\x16\x08\x02\x04"
         "x",
         {"", "   x"},
         -1,
         -1,
         -1},
        {"moves",
         "abc\x16\x05\x16\x05"
         "X\x16\x04\x16\x06"
         "Y",
         {"aXc", "   Y"},
         -1,
         -1,
         -1},
        {"up",
         "\n\nabc\x16\x03"
         "d",
         {"", "   d", "abc"},
         -1,
         -1,
         -1},
        {"clear to end",
         "\x16\x01\x20"
         "abcdef\x16\x08\x01\x03\x16\x07",
         {"ab"},
         5,
         0,
         0x20},
        {"fill area", "\x16\x0d\x4f#\x02\x03", {"###", "###"}, 2, 1, 0x4F},
        {"clear area", "xxxx\r\x16\x0c\x17\x01\x02", {"  xx"}, 1, 0, 0x17},
        {"delete", "abcd\r\x16\x0e", {"bcd"}, -1, -1, -1},
        {"pattern",
         "\x16\x19\x03"
         "ab\x19\x02",
         {"abab"},
         -1,
         -1,
         -1},
        {"pattern of repeats", "\x16\x19\x03\x19-\x02\x03", {"------"}, -1, -1, -1},
        {"scroll up", "1\r\n2\r\n3\x16\x0a\x01\x01\x01\x03\x50", {"2", "3", ""}, -1, -1, -1},
        {"cut command", "ok\x16\x08\x05", {"ok"}, -1, -1, -1},
    };
    for (const TextCase& c : cases) CheckText(LoadAvatar, c);
}

TEST(PipeCodes, ForegroundAndBackgroundCodes) {
    const TextCase cases[] = {
        {"foreground", "a|12b", {"ab"}, 1, 0, 0x0C},
        {"background", "|17|14b", {"b"}, 0, 0, 0x1E},
        {"highest background", "|23x", {"x"}, 0, 0, 0x77},
        {"past 23 is text", "|24|9|", {"|24|9|"}, 0, 0, 0x07},
        {"line ends", "a\r\nb", {"a", "b"}, -1, -1, -1},
    };
    for (const TextCase& c : cases) CheckText(LoadPipeCodes, c);
}

TEST(PlainText, LinesOfGlyphsAtTheLongestLinesWidth) {
    const TextCase cases[] = {
        {"LF", "one\ntwo\n", {"one", "two"}, -1, -1, -1},
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}, -1, -1, -1},
        {"controls are glyphs", "\x1b[0m\t\x01", {"\x1b[0m\t\x01"}, 0, 0, 0x07},
        {"full lines end once",
         std::string(80, 'x') + "\r\n" + "y",
         {std::string(80, 'x'), "y"},
         -1,
         -1,
         -1},
        {"wide lines", std::string(100, 'z') + "\nq", {std::string(100, 'z'), "q"}, -1, -1, -1},
        {"end of file byte at the end", "eof\x1a", {"eof"}, -1, -1, -1},
        {"UTF-8 blocks and boxes",
         "\u2588\u2591\u2500\u2557\u00e9x",
         {"\xdb\xb0\xc4\xbb\x82x"},
         -1,
         -1,
         -1},
        {"UTF-8 without art is CP437", "\u00e9", {"\xc3\xa9"}, -1, -1, -1},
        {"UTF-8 art without CP437 glyphs", "\u2588\u2603", {"\xdb?"}, -1, -1, -1},
        {"UTF-8 art's characters of no width take no cell",
         "\u2588e\u0301\u2665\uFE0Fx",
         {"\xdb"
          "e\x03x"},
         -1,
         -1,
         -1},
    };
    for (const TextCase& c : cases) CheckText(LoadPlainText, c);
    // Characters code page 437 lacks: their glyphs of the table beside the
    // cells, the cells' bytes their fallbacks; one in neither still '?'.
    LoadedPiece art;
    LoadPlainText(Of("\u2596\U0001FB00\u28FF\u256D\u2603\u2588"), NoSauce(), art);
    ASSERT_TRUE(HasCanvasColours(art.Cells));
    const uint32_t codePoints[] = {0x2596, 0x1FB00, 0x28FF, 0x256D, 0, 0};
    const uint8_t bytes[] = {0, 0, 0, 0, '?', 0xDB};
    for (int x = 0; x < 6; x++) {
        SCOPED_TRACE(x);
        const uint16_t glyph = CanvasRowColours(art.Cells, 0)[x].Glyph;
        const uint8_t byte = static_cast<uint8_t>(CellOf(art.Cells, x, 0));
        if (codePoints[x] == 0) {
            EXPECT_EQ(glyph, 0);
            EXPECT_EQ(byte, bytes[x]);
        } else {
            ASSERT_NE(UnicodeGlyphOf(glyph), nullptr);
            EXPECT_EQ(UnicodeGlyphOf(glyph)->CodePoint, codePoints[x]);
            EXPECT_EQ(byte, UnicodeGlyphOf(glyph)->Fallback);
        }
    }
    LoadedPiece p;
    Bytes wide = Of(std::string(100, 'z'));
    LoadPlainText(wide, NoSauce(), p);
    EXPECT_EQ(p.Cells.Columns, 100);
}

// ---- Standard ANSI -------------------------------------------------------------------

// A terminal's piece reads by the terminal's rules and shows its bright
// backgrounds; DOS art (SAUCE) and a piece that blinks keep the card's.
TEST(StandardText, ReadAsTheTextShowsItWasMade) {
    const std::string fullRow(80, '#');
    SauceRecord sauce;
    sauce.Present = true;
    struct {
        const char* Name;
        std::string Text;
        bool HasSauce;
        int Rows;
        bool Ice;
        uint8_t FirstAttribute;  // bit 7: a bright background, or the blink
    } cases[] = {
        {"a terminal's full row ends at its CR LF", "\x1b[93m" + fullRow + "\r\nX", false, 2, true,
         0x0E},
        {"DOS art's full row wraps at once", "\x1b[1;33m" + fullRow + "\r\nX", true, 3, false,
         0x0E},
        {"a bright background of the 16", "\x1b[30;104m" + fullRow + "\r\n", false, 1, true, 0x90},
        {"of the 256", "\x1b[38;5;0;48;5;12m" + fullRow + "\r\n", false, 1, true, 0x90},
        {"a piece that blinks keeps its blink", "\x1b[5;30;104m" + fullRow + "\r\n", false, 1,
         false, 0x90},
        {"DOS art with SAUCE's blink", "\x1b[5;30;44m" + fullRow + "\r\n", true, 1, false, 0x90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadedPiece p;
        LoadStandardText(Of(c.Text), c.HasSauce ? sauce : NoSauce(), 100, p);
        EXPECT_EQ(p.Cells.Rows, c.Rows);
        EXPECT_EQ(p.IceColours, c.Ice);
        EXPECT_EQ(AttrAt(p, 0, 0), c.FirstAttribute);
    }
}

TEST(FirstBytes, TellTheFormatsApart) {
    EXPECT_TRUE(IsXBin(Of("XBIN\x1a...")));
    EXPECT_FALSE(IsXBin(Of("XBIN ...")));
    EXPECT_TRUE(
        IsIceDraw(Of("\x04"
                     "1.4")));
    EXPECT_FALSE(IsIceDraw(Of("1.4")));
    EXPECT_TRUE(IsTundra(Tundra()));
    EXPECT_FALSE(IsTundra(Of("TUNDRA24")));
    EXPECT_TRUE(HasPipeCodes(Of("hello |07world")));
    EXPECT_FALSE(HasPipeCodes(Of("a | b |2 |99")));
    EXPECT_TRUE(HasPcBoardCodes(Of("@X0Fhello")));
    EXPECT_FALSE(HasPcBoardCodes(Of("mail@xample.com")));
    EXPECT_TRUE(IsUtf8Art(Of("\u2554\u2550\u2557")));
    EXPECT_TRUE(IsUtf8Art(Of("\u28FF\u2801")));        // braille
    EXPECT_TRUE(IsUtf8Art(Of("\U0001FB00 sextant")));  // legacy computing
    EXPECT_FALSE(IsUtf8Art(Of("caf\u00e9")));
    EXPECT_FALSE(IsUtf8Art(Of("\xdb\xdb\u2588")));
}

}  // namespace
