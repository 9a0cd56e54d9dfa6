// The picture export against an independent renderer of standard ANSI art:
// Debian's ansilove, on the public art in tests/data/realart. The pictures are
// compared cell by cell (one letter, 16 lines): a cell must match pixel for
// pixel, or, where ansilove's ROM font draws the glyph in another shape, in
// the colours it shows.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <set>

#include "platform/unicode_glyphs.h"
#include "tests/viewer/picture_compare.h"
#include "tests/viewer/sauce_helpers.h"
#include "tests/viewer/viewer_scenario.h"

namespace {

TEST(Picture, RealArtMatchesTheReferenceRenderer) {
    std::vector<std::filesystem::path> pieces;
    for (const auto& e : std::filesystem::recursive_directory_iterator(REALART_DIR))
        if (e.path().extension() == ".ans") pieces.push_back(e.path());
    ASSERT_FALSE(pieces.empty());
    TempFolder out;
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.string());
        RunResult r = RunProgram("viewer", {"--render=" + out.Path + "/ours.png", piece.string()});
        ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
        Picture ours, theirs;
        ASSERT_TRUE(ReadPng(out.Path + "/ours.png", ours));
        // Our picture is 9 dots a letter unless the piece's SAUCE asks for 8.
        const int dots = ours.Width / 80;
        ASSERT_TRUE(dots == 8 || dots == 9) << ours.Width;
        std::string command = "ansilove -q -b " + std::to_string(dots) + " -o '" + out.Path +
                              "/theirs.png' '" + piece.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_TRUE(ReadPng(out.Path + "/theirs.png", theirs));
        ASSERT_EQ(ours.Width, theirs.Width);
        ASSERT_EQ(ours.Height, theirs.Height);
        Comparison c = Compare(ours, theirs, dots);
        EXPECT_TRUE(c.Different.empty()) << c.Different.size() << " of " << c.Cells
                                         << " cells differ, first at " << c.Different.front();
        // Glyph shapes differ in a few letters of the two ROM fonts only.
        EXPECT_GT(c.Exact, c.Cells * 9 / 10) << c.ColoursOnly << " cells match in colours only";
    }
}

}  // namespace

namespace {

TEST(Picture, WholePieceHeightAndBadRequests) {
    TempFolder folder;
    std::string art;
    for (int i = 1; i <= 60; i++) art += "\x1b[5;3" + std::to_string(i % 8) + "mrow\r\n";
    std::string piece = folder.Write("TALL.ANS", art + "\x1a" + SauceBytes(Named("T", "A")));
    RunResult r = RunProgram("viewer", {"--render=" + folder.Path + "/tall.png", piece});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    Picture p;
    ASSERT_TRUE(ReadPng(folder.Path + "/tall.png", p));
    EXPECT_EQ(p.Width, 720);
    EXPECT_EQ(p.Height, 60 * 16);
    // Blinking letters are drawn in their visible phase: row 60's letters
    // (ESC[34m, blue) stand on black.
    EXPECT_EQ(CellColours(p, 0, 59, 9), (std::set<uint32_t>{0x000000, 0x0000AA}));

    struct {
        std::vector<std::string> Args;
        int Status;
        const char* Says;
    } bad[] = {
        {{"--render=" + folder.Path + "/x.png", folder.Path}, 2, "needs the path of an art file"},
        {{"--render=" + folder.Path + "/x.png"}, 2, "needs the path of an art file"},
        {{"--render=" + folder.Path + "/no/such/x.png", piece}, 2, "no/such/x.png"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.Says);
        RunResult b = RunProgram("viewer", c.Args);
        EXPECT_EQ(b.ExitCode, c.Status);
        EXPECT_NE(b.Stderr.find(c.Says), std::string::npos) << b.Stderr;
    }
}

// A piece in 24-bit and 256 colours is pictured in the colours written,
// every cell exactly; its thumbnail averages them.
// A font of 16 lines in base64 whose glyphs' lines are each their own code:
// "B" (0x42) lights dots 1 and 6 of 8, "A" (0x41) dots 1 and 7.
std::string CodeFont() {
    std::string font;
    for (int c = 0; c < 256; c++) font += std::string(16, static_cast<char>(c));
    static const char* Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    for (size_t i = 0; i < font.size(); i += 3) {
        const uint32_t v = uint32_t{static_cast<uint8_t>(font[i])} << 16 |
                           uint32_t{static_cast<uint8_t>(font[i + 1])} << 8 |
                           static_cast<uint8_t>(font[i + 2 < font.size() ? i + 2 : i]);
        for (int k = 0; k < 4; k++) base64 += Digits[v >> (18 - 6 * k) & 63];
    }
    base64.resize(base64.size() - 2);  // 4,096 bytes: the last group holds one
    return base64;
}

// The bright cells' own font (?31h, CSI 1;N SP D): the picture draws each
// bright cell in the uploaded glyph, in its colour without the brightness
// (?32h), and every other cell in the ROM font.
TEST(Picture, BrightCellsInTheirOwnFont) {
    TempFolder folder;
    const std::string piece = folder.Write(
        "BRIGHT.ANS",
        "\x1bPCTerm:Font:43:" + CodeFont() +
            "\x1b\\\x1b[?31h\x1b[?32h\x1b[1;43 D\x1b[1;37mB\x1b[0;37mB\x1b[1;31mA\r\n");
    RunResult r = RunProgram("viewer", {"--render=" + folder.Path + "/bright.png", piece});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    Picture p;
    ASSERT_TRUE(ReadPng(folder.Path + "/bright.png", p));
    ASSERT_EQ(p.Width, 720);
    ASSERT_EQ(p.Height, 16);
    auto at = [&p](int x, int y) {
        const uint8_t* rgb = &p.Rgb[(static_cast<size_t>(y) * p.Width + x) * 3];
        return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    };
    for (int y : {0, 7, 15}) {
        for (int x = 0; x < 9; x++) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(at(x, y), x == 1 || x == 6 ? 0xAAAAAAu : 0u);       // "B", bright
            EXPECT_EQ(at(18 + x, y), x == 1 || x == 7 ? 0xAA0000u : 0u);  // "A", bright red
        }
    }
    // The normal "B" between them is the ROM's: no dot in its first line.
    for (int x = 9; x < 18; x++) EXPECT_EQ(at(x, 0), 0u) << x;
    EXPECT_EQ(CellColours(p, 1, 0, 9), (std::set<uint32_t>{0x000000, 0xAAAAAA}));
}

TEST(Picture, TrueColoursAsWritten) {
    TempFolder folder;
    std::string art;
    for (int i = 0; i < 10; i++)
        art += "\x1b[48;2;" + std::to_string(i * 25) + ";100;200m \x1b[38;5;" +
               std::to_string(196 + i) + "m\xdb\x1b[m.\r\n";
    std::string piece = folder.Write("SKY.ANS", art);
    RunResult r = RunProgram("viewer", {"--render=" + folder.Path + "/sky.png", piece});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    Picture p;
    ASSERT_TRUE(ReadPng(folder.Path + "/sky.png", p));
    ASSERT_EQ(p.Height, 10 * 16);
    const uint32_t reds[10] = {0xFF0000, 0xFF005F, 0xFF0087, 0xFF00AF, 0xFF00D7,
                               0xFF00FF, 0xFF5F00, 0xFF5F5F, 0xFF5F87, 0xFF5FAF};
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        const uint32_t sky = static_cast<uint32_t>(i * 25) << 16 | 100 << 8 | 200;
        EXPECT_EQ(CellColours(p, 0, i, 9), (std::set<uint32_t>{sky}));
        EXPECT_EQ(CellColours(p, 1, i, 9), (std::set<uint32_t>{reds[i]}));  // a full block
        EXPECT_EQ(CellColours(p, 2, i, 9), (std::set<uint32_t>{0x000000, 0xAAAAAA}));
    }
    // A piece's own colours (OSC 4) are its picture's palette.
    std::string own =
        folder.Write("OWN.ANS", "\x1b]4;1;rgb:ff/55/00\x07\x1b[31m\xdb\x1b[32m\xdb\r\n");
    r = RunProgram("viewer", {"--render=" + folder.Path + "/own.png", own});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    ASSERT_TRUE(ReadPng(folder.Path + "/own.png", p));
    EXPECT_EQ(CellColours(p, 0, 0, 9), (std::set<uint32_t>{0xFF5500}));
    EXPECT_EQ(CellColours(p, 1, 0, 9), (std::set<uint32_t>{0x00AA00}));
    // A piece's own font (a CTerm upload, selected): its picture in it, no
    // base64 anywhere. Every glyph's lines are its own code: "B" is 0x42,
    // dots 1 and 6 of 8.
    std::string fonted = folder.Write(
        "FONT.ANS", "\x1bPCTerm:Font:43:" + CodeFont() + "\x1b\\\x1b[0;43 D\x1b[1;37mB\r\n");
    r = RunProgram("viewer", {"--render=" + folder.Path + "/font.png", fonted});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    ASSERT_TRUE(ReadPng(folder.Path + "/font.png", p));
    ASSERT_EQ(p.Height, 16);
    auto lit = [&p](int x, int y) {
        return p.Rgb[(static_cast<size_t>(y) * p.Width + x) * 3] != 0;
    };
    for (int y : {0, 7, 15})
        for (int x = 0; x < 9; x++) EXPECT_EQ(lit(x, y), x == 1 || x == 6) << x << "," << y;
    r = RunProgram("viewer", {"--render=" + folder.Path + "/thumb.png", "--render-size=64", piece});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    ASSERT_TRUE(ReadPng(folder.Path + "/thumb.png", p));
    EXPECT_EQ(p.Width, 64);
}

// UTF-8 art's characters that code page 437 lacks (sextants, quadrants,
// braille, a rounded corner) are pictured from their glyphs of the table,
// in the colours written, the ninth dot joining for the block and line ones.
TEST(Picture, Utf8ArtBeyondCodePage437FromItsGlyphs) {
    TempFolder folder;
    const std::string piece =
        folder.Write("GLYPHS.ANS",
                     "\x1b[38;2;255;128;0m\xf0\x9f\xac\x80\xf0\x9f\xac\xbb\x1b[0m"
                     "\xe2\x96\x9a\xe2\xa3\xbf\xe2\xa0\x81\xe2\x95\xad\xe2\x94\x80\r\n");
    RunResult r = RunProgram("viewer", {"--render=" + folder.Path + "/glyphs.png", piece});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    Picture p;
    ASSERT_TRUE(ReadPng(folder.Path + "/glyphs.png", p));
    ASSERT_EQ(p.Height, 16);
    const struct {
        uint32_t CodePoint;  // 0: code page 437's own
        uint32_t Foreground;
    } cells[] = {{0x1FB00, 0xFF8000}, {0x1FB3B, 0xFF8000}, {0x259A, 0xAAAAAA},
                 {0x28FF, 0xAAAAAA},  {0x2801, 0xAAAAAA},  {0x256D, 0xAAAAAA}};
    auto colourAt = [&p](int x, int y) {
        const uint8_t* c = &p.Rgb[(static_cast<size_t>(y) * p.Width + x) * 3];
        return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    };
    for (int column = 0; column < 6; column++) {
        SCOPED_TRACE(column);
        const UnicodeGlyph* g = UnicodeGlyphOf(FindUnicodeGlyph(cells[column].CodePoint));
        ASSERT_NE(g, nullptr);
        for (int line = 0; line < 16; line++)
            for (int dot = 0; dot < 9; dot++) {
                const bool lit = dot < 8 ? (g->Rows[line] & (0x80 >> dot)) != 0
                                         : g->Joins && (g->Rows[line] & 1);
                EXPECT_EQ(colourAt(column * 9 + dot, line), lit ? cells[column].Foreground : 0u)
                    << line << "," << dot;
            }
    }
    // The rounded corner's line goes on into the code page's own.
    EXPECT_EQ(CellColours(p, 6, 0, 9), (std::set<uint32_t>{0x000000, 0xAAAAAA}));
    // Shown, the screen's text in a dump holds the characters themselves.
    const std::string snap = folder.Path + "/shown.json";
    r = RunProgram("viewer", {"--clock=virtual", "--speed=full",
                              "--keys=+500 snap:" + snap + " Esc Esc", piece});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(DumpRow(nlohmann::json::parse(ReadWhole(snap)), 1).substr(0, 23),
              "\xf0\x9f\xac\x80\xf0\x9f\xac\xbb\xe2\x96\x9a\xe2\xa3\xbf\xe2\xa0\x81"
              "\xe2\x95\xad\xe2\x94\x80");
}

}  // namespace

namespace {

// The window draws a piece whose SAUCE asks for 8-pixel letters 8 pixels a
// letter, and the list again in the VGA's 9.
TEST(Picture, LetterSpacingFromSauceInTheWindowsPicture) {
    TempFolder folder;
    SauceFields f = Named("Eight", "A");
    f.Flags = 0x02;
    std::string piece = folder.Write("EIGHT.ANS", "\x1b[31mART\r\n\x1a" + SauceBytes(f));
    RunResult r = RunProgram("viewer", {"--drive=" + folder.Path,
                                        "--keys=+2000 shot:" + folder.Path + "/piece.png x +500",
                                        "--screenshot=" + folder.Path + "/menu.png", piece});
    ASSERT_EQ(r.ExitCode, 3) << r.Stderr;
    Picture shown, menu;
    ASSERT_TRUE(ReadPng(folder.Path + "/piece.png", shown));
    ASSERT_TRUE(ReadPng(folder.Path + "/menu.png", menu));
    EXPECT_EQ(shown.Width, 640);
    EXPECT_EQ(menu.Width, 720);
}

}  // namespace

namespace {

// A picture read a scan line at a time, as palette indices or grey levels
// widened to a byte a pixel, so that a picture far taller than memory would
// hold as RGB can be checked line by line.
struct PngLines {
    FILE* File = nullptr;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    png_uint_32 Width = 0, Height = 0;
    int ColourType = 0, BitDepth = 0;
    std::vector<png_color> Palette;

    explicit PngLines(const std::string& path) {
        File = std::fopen(path.c_str(), "rb");
        if (!File) return;
        Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        Info = png_create_info_struct(Png);
        if (setjmp(png_jmpbuf(Png))) return;
        png_init_io(Png, File);
        png_read_info(Png, Info);
        Width = png_get_image_width(Png, Info);
        Height = png_get_image_height(Png, Info);
        ColourType = png_get_color_type(Png, Info);
        BitDepth = png_get_bit_depth(Png, Info);
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(Png, Info, &colours, &count)) Palette.assign(colours, colours + count);
        png_set_packing(Png);
    }
    ~PngLines() {
        png_destroy_read_struct(&Png, &Info, nullptr);
        if (File) std::fclose(File);
    }
    // The next scan line's palette indices; false when libpng fails.
    bool Next(std::vector<uint8_t>& line) {
        line.resize(Width);
        if (setjmp(png_jmpbuf(Png))) return false;
        png_read_row(Png, line.data(), nullptr);
        return true;
    }
};

// A piece of 60,000 rows, six times what the interactive view keeps, is
// drawn whole: row r is "ROW" in colour 1 + r % 7 on black, and every 16
// scan lines of the picture show that colour.
TEST(Picture, SixtyThousandRowsExportWhole) {
    constexpr int Rows = 60000;
    TempFolder folder;
    std::string art;
    for (int r = 0; r < Rows; r++) {
        art += "\x1b[0;3";
        art += static_cast<char>('1' + r % 7);
        art += "m\xdb\r\n";
    }
    std::string piece = folder.Write("LONG.ANS", art);
    RunResult run = RunProgram("viewer", {"--render=" + folder.Path + "/long.png", piece});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    PngLines png(folder.Path + "/long.png");
    ASSERT_EQ(png.Width, 720u);
    ASSERT_EQ(png.Height, static_cast<png_uint_32>(Rows) * 16);
    // A palette of the 16 colours, 4 bits a pixel.
    EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.BitDepth, 4);
    ASSERT_EQ(png.Palette.size(), 16u);
    std::vector<uint8_t> line;
    // PC colour 1 + r % 7 is ANSI colour 1 + r % 7 with red and blue swapped.
    constexpr int PcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int r = 0; r < Rows; r++)
        for (int l = 0; l < 16; l++) {
            ASSERT_TRUE(png.Next(line)) << "row " << r;
            if (l == 8) {
                ASSERT_EQ(line[4], PcOfAnsi[1 + r % 7]) << "row " << r;
            }
        }
}

// Pieces with nothing to draw: an empty file is refused with a message, any
// other piece with no rows is the picture of one empty screen row.
TEST(Picture, PiecesWithNoRows) {
    TempFolder folder;
    SauceFields commented = Named("Notes", "A");
    commented.Comments = {"just a comment"};
    const std::string eof(1, '\x1a');
    struct {
        const char* Name;
        std::string Bytes;
    } empty[] = {
        {"SAUCE.ANS", eof + SauceBytes(Named("Only", "SAUCE"))},
        {"COMMENTS.ANS", eof + SauceBytes(commented)},
        {"CRLF.ANS", "\r\n"},
        {"COLOUR.ANS", "\x1b[1;33m\x1b[0m"},
    };
    for (const auto& c : empty) {
        SCOPED_TRACE(c.Name);
        std::string piece = folder.Write(c.Name, c.Bytes);
        RunResult r = RunProgram("viewer", {"--render=" + folder.Path + "/e.png", piece});
        ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
        Picture p;
        ASSERT_TRUE(ReadPng(folder.Path + "/e.png", p));
        EXPECT_EQ(p.Width, 720);
        EXPECT_EQ(p.Height, 16);
        EXPECT_EQ(std::count(p.Rgb.begin(), p.Rgb.end(), 0), static_cast<long>(p.Rgb.size()));
    }
    std::string nothing = folder.Write("NOTHING.ANS", "");
    RunResult r = RunProgram("viewer", {"--render=" + folder.Path + "/n.png", nothing});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Stderr.find("NOTHING.ANS: empty file"), std::string::npos) << r.Stderr;
    EXPECT_FALSE(std::filesystem::exists(folder.Path + "/n.png"));
}

// Music in a piece is not played when it is drawn: a piece with two hours of
// tunes gives its picture at once (not the end of the machine's time), and
// nothing is printed.
TEST(Picture, MusicIsNotPlayed) {
    TempFolder folder;
    // Whole notes at 32 quarter notes a minute: 7.5 s each, 240 of them a tune.
    std::string tune = "\x1b[MF T32 L1 " + std::string(240, 'C') + "\x0e";
    std::string piece =
        folder.Write("TUNE.ANS", "\x1b[1;31mSONG\r\n" + tune + tune + tune + tune + "END\r\n");
    RunResult r = RunProgram("viewer", {"--render=" + folder.Path + "/t.png", piece});
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, "");
    Picture p;
    ASSERT_TRUE(ReadPng(folder.Path + "/t.png", p));
    EXPECT_EQ(p.Height, 2 * 16);
    EXPECT_EQ(CellColours(p, 0, 0, 9), (std::set<uint32_t>{0x000000, 0xFF5555}));
}

}  // namespace
