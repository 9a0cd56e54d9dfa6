// The card's picture as screenshots show it: sizes and cell geometry of each
// text mode, glyphs of the ROM font, colours through the DAC, blink and
// cursor phases, mode 0x13 through the row stride, and the error paths.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/unicode_glyphs.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scenario.h"
#include "tests/window/picture.h"
#include "tests/window/test_screen.h"

namespace {

ScreenImage Screenshot() {
    TempFolder folder;
    std::string path = folder.Path + "/shot.png", error;
    EXPECT_TRUE(WriteScreenshot(path, error)) << error;
    ScreenImage image;
    EXPECT_TRUE(ReadPng(path, image));
    return image;
}

// The dots of a 9x16 cell (1-based column and row) as '#' for the foreground;
// every pixel must be the foreground or the background colour.
std::vector<std::string> CellDots(const ScreenImage& image, int column, int row, Colour fg,
                                  Colour bg) {
    std::vector<std::string> rows(16, std::string(9, '?'));
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 9; x++) {
            Colour c = PixelAt(image, (column - 1) * 9 + x, (row - 1) * 16 + y);
            rows[y][x] = c == fg ? '#' : c == bg ? '.' : '?';
        }
    return rows;
}

void RunUntilFrame(uint64_t frame) {
    WaitUntil(CurrentMachine(), frame * TicksPerRetrace + 1000);
}

}  // namespace

TEST(Screenshot, MenuScreenIs720x400WithItsListLinesInTheirColours) {
    PowerOnForTest();
    DrawTestScreen();
    ScreenImage image = Screenshot();
    ASSERT_EQ(image.Width, 720);
    ASSERT_EQ(image.Height, 400);
    struct Line {
        int Row;
        int From, To;
        int Fg, Bg;
    };
    for (const Line& line :
         {Line{TestHighlightRow, 6, 45, 15, 3}, Line{TestHighlightRow - 1, 6, 45, 15, 1},
          Line{1, 1, 40, 14, 4}, Line{TestListTop - 2, 5, 46, 15, 1}})
        for (int column = line.From; column <= line.To; column++)
            EXPECT_EQ(CellDots(image, column, line.Row, TextColour(line.Fg), TextColour(line.Bg)),
                      NineDotGlyph(static_cast<uint8_t>(ScreenText(line.Row, column, column)[0])))
                << "row " << line.Row << " column " << column;
}

TEST(Screenshot, EveryGlyphIsTheNineDotRomFont) {
    PowerOnForTest();
    DrawTestScreen();
    ScreenImage image = Screenshot();
    for (int b = 0; b < 256; b++) {
        int column = 9 + b % 32 * 2, row = TestGlyphTop + b / 32;
        EXPECT_EQ(CellDots(image, column, row, TextColour(b % 15 + 1), TextColour(0)),
                  NineDotGlyph(static_cast<uint8_t>(b)))
            << "glyph " << b;
    }
}

TEST(Screenshot, NinthDotOfTheSmallFontRepeatsTheEighthForLineDrawingOnly) {
    PowerOnForTest();
    SetTextMode(ModeColor80 + ModeFont8x8);
    SetCursorShape(0x20, 0);
    for (int b = 0; b < 256; b++) CellAt(b % 80, b / 80) = TextCell{static_cast<uint8_t>(b), 0x0F};
    ScreenImage image = Screenshot();
    for (int b = 0; b < 256; b++) {
        int x = b % 80 * 9, y = b / 80 * 8;
        bool lineDrawing = b >= 0xC0 && b <= 0xDF;
        for (int line = 0; line < 8; line++)
            EXPECT_EQ(PixelAt(image, x + 8, y + line),
                      lineDrawing ? PixelAt(image, x + 7, y + line) : TextColour(0))
                << "glyph " << b << " line " << line;
    }
}

TEST(Screenshot, TextModesHaveTheCardsResolutionAndCells) {
    struct Case {
        const char* Adapter;
        bool SmallFont;
        int Width, Height, CellWidth, CellHeight, Rows;
    };
    const Case cases[] = {
        {"vga", false, 720, 400, 9, 16, 25}, {"vga", true, 720, 400, 9, 8, 50},
        {"ega", false, 640, 350, 8, 14, 25}, {"ega", true, 640, 350, 8, 8, 43},
        {"cga", false, 640, 200, 8, 8, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Adapter) + (c.SmallFont ? " small font" : ""));
        PowerOnForTest({std::string("--adapter=") + c.Adapter});
        if (c.SmallFont) SetTextMode(ModeColor80 + ModeFont8x8);
        ASSERT_EQ(ScreenRows(), c.Rows);
        SetCursorShape(0x20, 0);
        // Every cell a full block in a colour of its own position.
        for (int r = 0; r < c.Rows; r++)
            for (int x = 0; x < TextColumns; x++)
                CellAt(x, r) = TextCell{0xDB, static_cast<uint8_t>((x + r) % 15 + 1)};
        ScreenImage image = Screenshot();
        ASSERT_EQ(image.Width, c.Width);
        ASSERT_EQ(image.Height, c.Height);
        int wrong = 0;
        for (int y = 0; y < c.Height; y++)
            for (int x = 0; x < c.Width; x++) {
                int r = y / c.CellHeight, column = x / c.CellWidth;
                Colour want = r < c.Rows ? TextColour((column + r) % 15 + 1) : Colour{0, 0, 0};
                if (PixelAt(image, x, y) != want) wrong++;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Screenshot, BlinkingTextAndTheCursorFollowTheRetraceCount) {
    PowerOnForTest();
    CellAt(9, 4) = TextCell{0xDB, 0x8F};  // blinking white block at column 10, row 5
    GotoXY(20, 10);                       // the cursor on a blank grey-on-black cell
    struct Case {
        uint64_t Frame;
        bool BlinkShown, CursorShown;
    };
    for (const Case& c : {Case{0, true, true}, Case{8, true, false}, Case{16, false, true},
                          Case{24, false, false}, Case{32, true, true}}) {
        RunUntilFrame(c.Frame);
        ScreenImage image = Screenshot();
        SCOPED_TRACE("frame " + std::to_string(c.Frame));
        EXPECT_EQ(PixelAt(image, 9 * 9 + 4, 4 * 16 + 8),
                  c.BlinkShown ? TextColour(15) : TextColour(0));
        for (int line = 11; line <= 15; line++)
            EXPECT_EQ(PixelAt(image, 19 * 9 + 4, 9 * 16 + line),
                      c.CursorShown && (line == 13 || line == 14) ? TextColour(7) : TextColour(0))
                << "line " << line;
    }
    SetCursorShape(0x20, 0);
    RunUntilFrame(40);
    EXPECT_EQ(PixelAt(Screenshot(), 19 * 9 + 4, 9 * 16 + 13), TextColour(0));
}

TEST(Screenshot, ColoursComeThroughTheDac) {
    PowerOnForTest();
    DrawTestScreen();
    PortOut(0x3C8, 1);  // blue, the screen's background
    for (uint8_t v : {63, 32, 0}) PortOut(0x3C9, v);
    EXPECT_EQ(PixelAt(Screenshot(), 719, 200), (Colour{255, 130, 0}));
    Palette black{};
    WritePalette(black);
    ScreenImage image = Screenshot();
    int lit = 0;
    for (uint8_t v : image.Rgb) lit += v != 0;
    EXPECT_EQ(lit, 0);
}

// The card's true-colour text extension: a row written with true colours
// shows them exactly, cell by cell; a cell without them, its attribute's
// colours; any later write to the row brings back the attributes' colours.
TEST(Screenshot, TrueColoursOfARowShowExactly) {
    PowerOnForTest();
    uint8_t cells[2 * TextColumns];
    CellColours colours[TextColumns] = {};
    for (int x = 0; x < TextColumns; x++) {
        cells[2 * x] = 0xDF;  // upper half block: the foreground above, the background below
        cells[2 * x + 1] = 0x1E;
    }
    colours[0] = {TrueColourSet | 0x0A141E, TrueColourSet | 0xFA0102};
    colours[1] = {TrueColourSet | 0x123456, 0};
    CopyToTextRowColours(3, cells, colours);
    ScreenImage image = Screenshot();
    EXPECT_EQ(PixelAt(image, 4, 2 * 16 + 2), (Colour{10, 20, 30}));
    EXPECT_EQ(PixelAt(image, 4, 2 * 16 + 14), (Colour{250, 1, 2}));
    EXPECT_EQ(PixelAt(image, 9 + 4, 2 * 16 + 2), (Colour{0x12, 0x34, 0x56}));
    EXPECT_EQ(PixelAt(image, 9 + 4, 2 * 16 + 14), TextColour(1));
    EXPECT_EQ(PixelAt(image, 18 + 4, 2 * 16 + 2), TextColour(14));
    CopyToTextRow(3, cells);
    EXPECT_EQ(PixelAt(Screenshot(), 4, 2 * 16 + 2), TextColour(14));
}

// A cell that names a glyph of UnicodeGlyphs shows it, in the cell's
// colours: 8 dots of the table's lines, the ninth repeating the eighth for
// line-drawing and block characters only; a loaded font does not apply to
// it, whose cells' height its 16 lines are fitted to.
TEST(Screenshot, GlyphsBeyondCodePage437AreDrawnFromTheirTable) {
    const uint32_t codePoints[] = {0x1FB3B, 0x28FF, 0x256D, 0x2596};
    for (int height : {16, 8}) {
        SCOPED_TRACE(height);
        PowerOnForTest();
        SetCursorShape(0x20, 0);
        std::vector<uint8_t> font(256 * static_cast<size_t>(height), 0xAA);
        if (height != 16) {
            ASSERT_TRUE(LoadTextFont(font.data(), 256, height));
        }
        uint8_t cells[2 * TextColumns] = {};
        CellColours colours[TextColumns] = {};
        for (int x = 0; x < 4; x++) {
            cells[2 * x] = 0xFE;
            cells[2 * x + 1] = 0x1F;  // white on blue
            colours[x].Glyph = FindUnicodeGlyph(codePoints[x]);
            ASSERT_NE(colours[x].Glyph, 0);
        }
        colours[0].Foreground = TrueColourSet | 0xFF8000;
        CopyToTextRowColours(2, cells, colours);
        const ScreenImage image = Screenshot();
        for (int x = 0; x < 4; x++) {
            SCOPED_TRACE(x);
            const UnicodeGlyph& g = *UnicodeGlyphOf(colours[x].Glyph);
            const Colour fg = x == 0 ? Colour{0xFF, 0x80, 0x00} : TextColour(15);
            for (int line = 0; line < height; line++) {
                const uint8_t dots = g.Rows[line * 16 / height];
                for (int dot = 0; dot < 9; dot++) {
                    const bool lit = dot < 8 ? (dots & (0x80 >> dot)) != 0 : g.Joins && (dots & 1);
                    EXPECT_EQ(PixelAt(image, x * 9 + dot, height + line), lit ? fg : TextColour(1))
                        << line << "," << dot;
                }
            }
        }
    }
}

TEST(Screenshot, Mode13hIs320x200ThroughTheRowStride) {
    PowerOnForTest();
    SetVideoMode(0x13);
    FrameBuffer& frame = VideoMemory();
    for (int i = 0; i < 65536; i++) frame.Bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    PortOut(0x3C8, 0);
    for (int i = 0; i < 768; i++) PortOut(0x3C9, static_cast<uint8_t>(i * 5));
    for (int stride : {40, 0, 20, 255}) {
        SCOPED_TRACE("stride " + std::to_string(stride));
        PortOut(0x3D4, 0x13);
        PortOut(0x3D5, static_cast<uint8_t>(stride));
        ScreenImage image = Screenshot();
        ASSERT_EQ(image.Width, 320);
        ASSERT_EQ(image.Height, 200);
        int wrong = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                int entry = frame.Bytes[(8 * stride * y + x) & 0xFFFF];
                const uint8_t* dac = CurrentMachine().Video.Dac[entry];
                auto widen = [](int v) { return v * 255 / 63 + (v * 255 % 63 >= 32 ? 1 : 0); };
                if (PixelAt(image, x, y) != Colour{widen(dac[0]), widen(dac[1]), widen(dac[2])})
                    wrong++;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Each pixel is a colour 0-15, shown through its palette register: on the
// VGA the DAC entry it names, on the EGA that colour of its 64. The CGA has
// no such mode.
TEST(Screenshot, EgaModeIs640x350ThroughThePaletteRegisters) {
    struct Case {
        const char* Adapter;
        uint8_t Mode;
        Colour Pixel;
    };
    for (const Case& c : {Case{"vga", EgaGraphicsMode, {255, 130, 0}},
                          Case{"ega", EgaGraphicsMode, {255, 85, 85}}, Case{"cga", TextMode, {}}}) {
        SCOPED_TRACE(c.Adapter);
        PowerOnForTest({std::string("--adapter=") + c.Adapter});
        SetVideoMode(EgaGraphicsMode);
        ASSERT_EQ(VideoMode(), c.Mode);
        if (c.Mode != EgaGraphicsMode) continue;
        EgaPicture& picture = EgaMemory();
        picture.Pixels[639 + 640 * 349] = 5;
        picture.Pixels[0] = 15;
        SetPaletteRegister(5, 60);  // light red
        PortOut(0x3C8, 60);         // on the VGA, DAC entry 60 made orange
        for (uint8_t v : {63, 32, 0}) PortOut(0x3C9, v);
        ScreenImage image = Screenshot();
        ASSERT_EQ(image.Width, 640);
        ASSERT_EQ(image.Height, 350);
        EXPECT_EQ(PixelAt(image, 639, 349), c.Pixel);
        EXPECT_EQ(PixelAt(image, 0, 0), (Colour{255, 255, 255}));
        EXPECT_EQ(PixelAt(image, 1, 0), (Colour{0, 0, 0}));
        EXPECT_EQ(PaletteRegister(5), 60);
        SetVideoMode(EgaGraphicsMode);
        EXPECT_EQ(PaletteRegister(5), 5);  // a mode set loads the standard registers
    }
}

TEST(Screenshot, UnwritablePathIsReported) {
    PowerOnForTest();
    std::string error;
    EXPECT_FALSE(WriteScreenshot("/nonexistent-folder/shot.png", error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

TEST(Screenshot, KeyScriptAndExitScreenshotsOfTheRealProgram) {
    TempFolder folder;
    std::string during = folder.Path + "/during.png", atExit = folder.Path + "/exit.png";
    RunResult run = RunProgram(
        WINDOW_PROBE_PATH, {"--keys=+50 shot:" + during + " 5 +50 q", "--screenshot=" + atExit});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    ScreenImage first, last;
    ASSERT_TRUE(ReadPng(during, first));
    ASSERT_TRUE(ReadPng(atExit, last));
    ASSERT_EQ(first.Width * 10000 + first.Height, 720 * 10000 + 400);
    ASSERT_EQ(last.Width * 10000 + last.Height, 720 * 10000 + 400);
    // The highlighted list line: 16 lines high at 25 rows, 8 at 50.
    const Colour cyan = TextColour(3), blue = TextColour(1);
    int x = 5 * 9 + 8;  // the ninth dot of the line's first cell, always background
    EXPECT_EQ(PixelAt(first, x, (TestHighlightRow - 1) * 16), cyan);
    EXPECT_EQ(PixelAt(first, x, (TestHighlightRow - 1) * 16 - 1), blue);
    EXPECT_EQ(PixelAt(last, x, (TestHighlightRow - 1) * 8), cyan);
    EXPECT_EQ(PixelAt(last, x, (TestHighlightRow - 1) * 8 + 8), blue);
}

TEST(Screenshot, CgaSnowsWhereTheBeamWasUnlessSnowIsChecked) {
    PowerOnForTest({"--adapter=cga"});
    SetCursorShape(0x20, 0);
    SetTextAttribute(0x0F);
    ASSERT_TRUE(CheckSnow());
    // Scan line 100 of the frame (screen line 50), halfway across the display.
    auto beamAtLine100 = [](uint64_t frame) {
        constexpr uint64_t blanking = TicksPerScanLine / 5;
        WaitUntil(CurrentMachine(), frame * TicksPerRetrace + 100 * TicksPerScanLine + blanking +
                                        (TicksPerScanLine - blanking) / 2);
    };
    auto litOnLine50 = [](const ScreenImage& image) {
        std::string dots;
        for (int x = 0; x < 640; x++) dots += PixelAt(image, x, 50) == TextColour(0) ? '.' : '#';
        return dots;
    };
    const std::string dark(640, '.');
    beamAtLine100(5);
    WriteChar(0xDB);
    EXPECT_EQ(litOnLine50(Screenshot()), dark);  // waited for the retrace: no snow

    SetCheckSnow(false);
    beamAtLine100(6);
    WriteChar(0xDB);
    std::string expected = dark;
    expected.replace(40 * 8, 8, 8, '#');  // the block's line, one cell wide, under the beam
    EXPECT_EQ(litOnLine50(Screenshot()), expected);
    beamAtLine100(7);
    EXPECT_EQ(litOnLine50(Screenshot()), dark);  // gone with the next frame
}

// Frames do not start on a scan line's start (a frame is no whole number of
// lines), so the beam's place is counted from the frame's start: a write at
// any place of a line lights at most its one cell, never outside the picture.
TEST(Screenshot, CgaSnowAtEveryPlaceOfALineLightsOnlyTheCellUnderTheBeam) {
    PowerOnForTest({"--adapter=cga"});
    SetCursorShape(0x20, 0);
    SetTextAttribute(0x0F);
    SetCheckSnow(false);
    constexpr uint64_t blanking = TicksPerScanLine / 5;
    uint64_t frame = 10;
    for (int line : {0, 100, 380})
        for (uint64_t place = 0; place < TicksPerScanLine; place++, frame += 2) {
            SetVideoMode(3);
            GotoXY(1, 25);  // the block itself stands below the lines looked at
            WaitUntil(CurrentMachine(), frame * TicksPerRetrace + line * TicksPerScanLine + place);
            WriteChar(0xDB);
            ScreenImage image;
            RenderScreen(CurrentMachine().Video, ClockNow(CurrentMachine().Clock), image);
            std::string dots, expected(640, '.');
            for (int x = 0; x < 640; x++)
                dots += PixelAt(image, x, line / 2) == TextColour(0) ? '.' : '#';
            if (place >= blanking)
                expected.replace((place - blanking) * 80 / (TicksPerScanLine - blanking) * 8, 8, 8,
                                 '#');
            ASSERT_EQ(dots, expected) << "line " << line << " place " << place;
        }
}

// Runs a program with a key script that ends in a dump and a screenshot at
// +ms, and checks every cell of the picture against the dump, with blinking
// text and the cursor shown (ms must fall in a frame where both are).
void ExpectScreenshotMatchesDump(const std::string& program, const std::string& workdir, int ms) {
    TempFolder folder;
    std::string snap = folder.Path + "/screen.json", shot = folder.Path + "/screen.png";
    RunResult run = RunProgram(
        program, {"--keys=+" + std::to_string(ms) + " snap:" + snap + " shot:" + shot}, workdir);
    ASSERT_EQ(run.ExitCode, 3) << run.Stderr;
    std::ifstream in(snap);
    nlohmann::json dump = nlohmann::json::parse(in);
    ScreenImage image;
    ASSERT_TRUE(ReadPng(shot, image));
    ASSERT_EQ(image.Width * 10000 + image.Height, 720 * 10000 + 400);
    bool cursor = dump["cursor"]["visible"];
    int cursorX = dump["cursor"]["x"], cursorY = dump["cursor"]["y"];
    for (int row = 1; row <= 25; row++)
        for (int column = 1; column <= 80; column++) {
            int attr = DumpAttr(dump, column, row);
            std::vector<std::string> want =
                NineDotGlyph(static_cast<uint8_t>(DumpChar(dump, column, row)));
            if (cursor && column == cursorX && row == cursorY)
                want[13] = want[14] = std::string(9, '#');
            ASSERT_EQ(
                CellDots(image, column, row, TextColour(attr & 15), TextColour(attr >> 4 & 7)),
                want)
                << "row " << row << " column " << column;
        }
}

TEST(Screenshot, AgreesWithTheScreenDumpTakenAtTheSameMoment) {
    // Frame 3 (43 ms): blinking text and the cursor are both shown.
    ExpectScreenshotMatchesDump(WINDOW_PROBE_PATH, "", 43);
}

TEST(Screenshot, ViewerMenuAgreesWithItsScreenDump) {
    // Frame 224 (3.2 s): the menu is up, blink and cursor phases both shown.
    ExpectScreenshotMatchesDump("viewer", TESTS_DATA_PATH "/realart/cleaner", 3200);
}

// A font loaded into the card's memory: each glyph's own lines in cells of
// its height, 8 dots and a ninth for the line-drawing characters; with two
// sets, attribute bit 3 picks the second and leaves the foreground dark.
TEST(Screenshot, ALoadedFontIsDrawnInCellsOfItsHeightAndAModeSetBringsTheRomFontBack) {
    for (int height : {8, 14, 16}) {
        SCOPED_TRACE(height);
        PowerOnForTest();
        SetCursorShape(0x20, 0);
        std::vector<uint8_t> glyphs(512 * height);
        // Glyph c: line k has dots c ^ k; the second set's are inverted.
        for (int c = 0; c < 512; c++)
            for (int k = 0; k < height; k++)
                glyphs[c * height + k] = static_cast<uint8_t>(c < 256 ? c ^ k : ~((c - 256) ^ k));
        ASSERT_TRUE(LoadTextFont(glyphs.data(), 512, height));
        CellAt(0, 0) = TextCell{0x41, 0x07};
        CellAt(1, 0) = TextCell{0x41, 0x0F};
        CellAt(2, 1) = TextCell{0xC4, 0x07};
        ScreenImage image = Screenshot();
        ASSERT_EQ(image.Width, 720);
        ASSERT_EQ(image.Height, 25 * height);
        for (int k = 0; k < height; k++)
            for (int dot = 0; dot < 8; dot++) {
                bool first = (0x41 ^ k) & (0x80 >> dot), second = !first;
                EXPECT_EQ(PixelAt(image, dot, k), first ? TextColour(7) : TextColour(0));
                EXPECT_EQ(PixelAt(image, 9 + dot, k), second ? TextColour(7) : TextColour(0));
                EXPECT_EQ(PixelAt(image, 18 + 8, height + k), PixelAt(image, 18 + 7, height + k));
            }
        SetTextMode(ModeColor80);
        EXPECT_EQ(Screenshot().Height, 400);
    }
    PowerOnForTest({"--adapter=cga"});
    std::vector<uint8_t> glyphs(256 * 8);
    EXPECT_FALSE(LoadTextFont(glyphs.data(), 256, 8));
    PowerOnForTest();
    EXPECT_FALSE(LoadTextFont(glyphs.data(), 256, 33));
    EXPECT_FALSE(LoadTextFont(glyphs.data(), 300, 8));
}

// Only links of the safe schemes, in printable ASCII, go to the desktop or
// the browser.
TEST(OpenableLink, SchemesAndBytes) {
    const std::pair<std::string, bool> cases[] = {
        {"https://example.com/", true},
        {"HTTP://example.com/", true},
        {"mailto:a@b.c", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,x", false},
        {"https:", false},
        {"https://a.example/\x1b]", false},
        {"https://a b/", false},
        {"https://a.example/\xc3\xa4", false},
        {"-https://a/", false},
        {"https://a/" + std::string(2100, 'a'), false},
    };
    for (const auto& [uri, openable] : cases) EXPECT_EQ(OpenableLink(uri), openable) << uri;
}
