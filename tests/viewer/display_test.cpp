// Showing a file: header lines skipped, the 24-row window or the 50-line
// mode, the line rules on screen, the speed, a key during the scroll, the
// prompt's frames, the fades, files that cannot be opened or read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "tests/viewer/viewer_scenario.h"

namespace {

std::string Lines(int from, int to) {
    std::string body;
    for (int n = from; n <= to; n++) body += "line " + std::to_string(n) + "\r\n";
    return body;
}

// Shows A.ANS with the keys before Enter, and snaps the screen at ms.
nlohmann::json Shown(const std::string& body, int ms, const std::string& before = "",
                     const std::vector<std::string>& extra = {}) {
    TempFolder folder;
    folder.Write("A.ANS", ArtFile("Rook", "header", body));
    std::string snap = folder.Path + "/shown.json";
    RunResult r =
        RunViewer(folder, before + " Enter +" + std::to_string(ms) + " snap:" + snap, extra);
    EXPECT_EQ(r.ExitCode, 3) << r.Stderr;
    return ReadSnap(snap);
}

TEST(Display, TwentyFiveLineModeUsesRows1To24) {
    nlohmann::json s = Shown(Lines(1, 30), 1000);
    EXPECT_EQ(s["rows"], 25);
    // 30 lines scrolled through the 24-row window: lines 8-30, then the prompt.
    for (int row = 1; row <= 23; row++)
        EXPECT_EQ(DumpBytes(s, row, 1, 80), PadRight("line " + std::to_string(row + 7), 80)) << row;
    EXPECT_EQ(DumpBytes(s, 24, 29, 51), PromptGlyphs);
    EXPECT_EQ(DumpBytes(s, 24, 1, 28), std::string(28, ' '));
    // Row 25 keeps what the menu showed there: the title screen's blank row.
    EXPECT_EQ(DumpBytes(s, 25, 1, 80), std::string(80, ' '));
    EXPECT_EQ(s["window"], (nlohmann::json{1, 1, 80, 24}));
}

TEST(Display, FiftyLineModeUsesTheWholeScreen) {
    const struct {
        const char* Adapter;
        int Rows;
    } cases[] = {{"--adapter=vga", 50}, {"--adapter=ega", 43}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Adapter);
        nlohmann::json s = Shown(Lines(1, 60), 1000, "F2", {c.Adapter});
        ASSERT_EQ(s["rows"], c.Rows);
        EXPECT_EQ(s["mode"], 259);
        int first = 60 - (c.Rows - 1) + 1;
        for (int row = 1; row < c.Rows; row++)
            EXPECT_EQ(DumpBytes(s, row, 1, 10),
                      PadRight("line " + std::to_string(first + row - 1), 10));
        EXPECT_EQ(DumpBytes(s, c.Rows, 29, 51), PromptGlyphs);
    }
}

struct BodyCase {
    const char* Name;
    std::string Body;
    std::vector<std::string> Rows;  // rows from the top, 80 columns each
    int PromptRow;
};

std::string Row(const std::string& text) {
    return PadRight(text, 80);
}

TEST(Display, ShowsTheArtByTheLineRules) {
    const BodyCase cases[] = {
        {"plain lines", "one\r\ntwo\r\n", {Row("one"), Row("two")}, 3},
        {"no body", "", {}, 1},
        {"last line without its end", "one\r\ntwo", {Row("one"), Row("two")}, 3},
        {"CR alone", "one\rtwo\r", {Row("one"), Row("two")}, 3},
        // LF alone only moves down: the whole body is one line.
        {"LF line ends",
         "one\ntwo\nthree\n",
         {Row("one"), Row("   two"), Row("      three"), Row("")},
         5},
        {"0x1A ends the text",
         "one\r\n\x1a"
         "two\r\n",
         {Row("one")},
         2},
        // 255 bytes: three full rows and 15 bytes, then the line end.
        {"long line cut at 255",
         std::string(255, 'a') + std::string(100, 'b') + "\r\nnext\r\n",
         {std::string(80, 'a'), std::string(80, 'a'), std::string(80, 'a'),
          Row(std::string(15, 'a')), Row("next")},
         6},
        // A line of exactly 80 columns wraps before its line end.
        {"full row",
         std::string(80, 'x') + "\r\ny\r\n",
         {std::string(80, 'x'), Row(""), Row("y")},
         4},
        {"colours", "\x1b[1;31mred\x1b[0m\r\n", {Row("red")}, 2},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        nlohmann::json s = Shown(c.Body, 600);
        for (size_t i = 0; i < c.Rows.size(); i++)
            EXPECT_EQ(DumpBytes(s, 1 + i, 1, 80), c.Rows[i]) << "row " << 1 + i;
        EXPECT_EQ(DumpBytes(s, c.PromptRow, 29, 51), PromptGlyphs);
    }
}

TEST(Display, HeaderLinesAreSkippedWithOrWithoutTheMarker) {
    const struct {
        const char* Name;
        std::string File;
    } cases[] = {
        {"marker", "+Rook\r\ndescription\r\nart\r\n"},
        {"no marker", "first line\r\nsecond line\r\nart\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        folder.Write("A.ANS", c.File);
        std::string snap = folder.Path + "/shown.json";
        RunViewer(folder, "Enter +600 snap:" + snap);
        nlohmann::json s = ReadSnap(snap);
        EXPECT_EQ(DumpBytes(s, 1, 1, 80), Row("art"));
        EXPECT_EQ(DumpBytes(s, 2, 29, 51), PromptGlyphs);
    }
}

TEST(Display, SpeedLevelPausesAfterEachLine) {
    // Level 2 waits 255 ms after a line: at 1000 ms three lines are shown.
    nlohmann::json s = Shown(Lines(1, 10), 1000, "F3");
    int shown = (1000 - LinesStartMs) / 255 + 1;
    for (int row = 1; row <= shown; row++)
        EXPECT_EQ(DumpBytes(s, row, 1, 80), Row("line " + std::to_string(row)));
    EXPECT_EQ(DumpBytes(s, shown + 1, 1, 80), Row(""));
}

TEST(Display, KeyDuringTheScrollEndsItAndThePromptTakesIt) {
    TempFolder folder;
    folder.Write("A.ANS", ArtFile("Rook", "slow", Lines(1, 10)));
    std::string stopped = folder.Path + "/stopped.json";
    // At speed 2400 the key at 1000 ms stops the scroll after the third
    // line's pause (1146 ms); the first prompt frame then lasts 100 ms and
    // takes the key, and the menu comes back.
    RunResult r = RunViewer(folder, "F3 Enter +1000 x +200 snap:" + stopped);
    nlohmann::json s = ReadSnap(stopped);
    for (int row = 1; row <= 3; row++)
        EXPECT_EQ(DumpBytes(s, row, 1, 80), Row("line " + std::to_string(row)));
    EXPECT_EQ(DumpBytes(s, 4, 29, 51), PromptGlyphs);
    EXPECT_EQ(DumpAttr(s, 40, 4), 0x0F);  // the first frame
    EXPECT_EQ(DumpBytes(s, 5, 1, 80), Row(""));
    EXPECT_EQ(DumpBytes(r.Dump, 13, 6, 10), "A.ANS");
}

TEST(Display, PromptFramesFollowEachOther) {
    // Frames 1-11 stand 100 ms each, 12 and 13 140 ms, then frame 1 again.
    const struct {
        int Ms;  // after the prompt began
        int Column, Attr;
    } cases[] = {
        {50, 29, 0x08},   {50, 33, 0x07},   {50, 40, 0x0F},    // 1: plain
        {150, 40, 0x09},  {150, 39, 0x0F},                     // 2: the last S blue
        {250, 39, 0x09},  {250, 40, 0x0F},                     // 3: the S before it
        {650, 34, 0x09},  {650, 33, 0x07},  {650, 36, 0x0F},   // 7: the inner stars
        {1050, 29, 0x08}, {1050, 30, 0x09},                    // 11: the outer lines
        {1170, 29, 0x09}, {1170, 30, 0x0F},                    // 12
        {1310, 29, 0x0F}, {1310, 33, 0x0F}, {1310, 51, 0x0F},  // 13: all bright white
        {1430, 29, 0x08}, {1430, 40, 0x0F},                    // 1 again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ms);
        nlohmann::json s = Shown("", LinesStartMs + c.Ms);
        EXPECT_EQ(DumpBytes(s, 1, 29, 51), PromptGlyphs);
        EXPECT_EQ(DumpAttr(s, c.Column, 1), c.Attr) << c.Column;
        EXPECT_EQ(DumpBytes(s, 1, 52, 80), std::string(29, ' '));
    }
}

TEST(Display, ExtendedKeyEndingThePromptLeavesItsScanCodeForTheMenu) {
    TempFolder folder;
    folder.Write("A.ANS", ArtFile("Rook", "one", "art\r\n"));
    // F1 ends the prompt; its scan code is then read as an ordinary key in
    // the menu, so no help box appears. Escape ending the prompt does not
    // end the program.
    const char* scripts[] = {"Enter +600 F1", "Enter +600 Esc", "Enter +600 Down"};
    for (const char* keys : scripts) {
        SCOPED_TRACE(keys);
        RunResult r = RunViewer(folder, keys);
        EXPECT_EQ(r.ExitCode, 3);
        EXPECT_EQ(DumpBytes(r.Dump, 13, 6, 10), "A.ANS");
        EXPECT_EQ(r.Dump["cells"], RunViewer(folder, "").Dump["cells"]);
    }
}

TEST(Display, FadesOutThenInAroundTheFile) {
    TempFolder folder;
    folder.Write("A.ANS", ArtFile("Rook", "one", "art\r\n"));
    std::string out = folder.Path + "/out.json", in = folder.Path + "/in.json",
                done = folder.Path + "/done.json";
    // 21 fade-out steps of 5 ms by 106 ms; the fade-in from black then
    // raises one level a millisecond.
    RunViewer(folder, "Enter +106 snap:" + out + " +242 snap:" + in + " +200 snap:" + done);
    EXPECT_EQ(DumpDac(ReadSnap(out), 63), (std::vector<int>{42, 42, 42}));
    EXPECT_EQ(DumpDac(ReadSnap(out), 7), (std::vector<int>{21, 21, 21}));
    int level = DumpDac(ReadSnap(in), 63)[0];
    EXPECT_GE(level, 29);
    EXPECT_LE(level, 32);
    EXPECT_EQ(DumpDac(ReadSnap(done), 63), (std::vector<int>{63, 63, 63}));
    EXPECT_EQ(DumpDac(ReadSnap(done), 1), (std::vector<int>{0, 0, 42}));
}

TEST(Display, KeyDuringTheFadeInCutsItShort) {
    TempFolder folder;
    folder.Write("A.ANS", ArtFile("Rook", "one", Lines(1, 5)));
    std::string shown = folder.Path + "/shown.json", menu = folder.Path + "/menu.json",
                final = folder.Path + "/final.json";
    // The key comes 10 ms into the fade-in: the saved palette is shown at
    // once and one line follows; the prompt takes the key after one frame.
    // The working levels stayed low, so the menu's fade-in is a long one.
    int keyMs = MenuReadyMs + 63 * 5 + 10;
    RunViewer(folder, "Enter +" + std::to_string(keyMs) + " x +20 snap:" + shown +
                          " +100 snap:" + menu + " +300 snap:" + final);
    nlohmann::json s = ReadSnap(shown);
    EXPECT_EQ(DumpDac(s, 63), (std::vector<int>{63, 63, 63}));
    EXPECT_EQ(DumpBytes(s, 1, 1, 80), Row("line 1"));
    EXPECT_EQ(DumpBytes(s, 2, 29, 51), PromptGlyphs);
    int level = DumpDac(ReadSnap(menu), 63)[0];
    EXPECT_GT(level, 11);
    EXPECT_LT(level, 63);
    EXPECT_EQ(DumpBytes(ReadSnap(final), 13, 6, 10), "A.ANS");
    EXPECT_EQ(DumpDac(ReadSnap(final), 63), (std::vector<int>{63, 63, 63}));
}

TEST(Display, FileThatCannotBeOpenedShowsNothing) {
    TempFolder folder;
    folder.Mkdir("DIR.ANS");
    RunResult r = RunViewer(folder, "Enter");
    EXPECT_EQ(r.ExitCode, 3);
    EXPECT_EQ(DumpBytes(r.Dump, 13, 6, 12), "DIR.ANS");
    // No fade ran and the mode was not touched.
    EXPECT_LT(r.Dump["time_ms"].get<double>(), 100);
    EXPECT_EQ(DumpDac(r.Dump, 63), (std::vector<int>{63, 63, 63}));
}

TEST(Display, ShowingFilesManyTimesWorksEveryTime) {
    TempFolder folder;
    folder.Write("A.ANS", ArtFile("Rook", "one", "first\r\n"));
    folder.Write("B.ANS", ArtFile("Rook", "two", "second\r\n"));
    std::string keys;
    for (int i = 0; i < 20; i++) keys += std::string(i % 2 ? "Down" : "Up") + " Enter +700 x +10 ";
    std::string last = folder.Path + "/last.json";
    RunResult r = RunViewer(folder, keys + "Enter +600 snap:" + last);
    EXPECT_EQ(r.ExitCode, 3) << r.Stderr;
    EXPECT_EQ(DumpBytes(ReadSnap(last), 1, 1, 80), Row("second"));
}

TEST(Display, ReadErrorEndsTheProgramNamingTheFile) {
    TempFolder folder;
    // Reading a process's own memory file from its start fails.
    ASSERT_EQ(symlink("/proc/self/mem", (folder.Path + "/BAD.ANS").c_str()), 0);
    RunResult r = RunViewer(folder, "");
    EXPECT_NE(r.ExitCode, 0);
    EXPECT_NE(r.ExitCode, 3);
    EXPECT_NE(r.Stderr.find("BAD.ANS"), std::string::npos) << r.Stderr;
    EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
}

}  // namespace
