// The settings keys: F2 line mode, F3 speed, F4 and F7, F5 snow checking,
// F9 and F10 highlight colours, each with what the status row shows.
#include <gtest/gtest.h>

#include "tests/viewer/viewer_scenario.h"

namespace {

std::string KeysRow(const std::string& lines, const std::string& speed, const std::string& snow) {
    return "  F1 \xf9 Help   F2 \xf9 " + lines + "  F3 \xf9 " + speed +
           "  F4 \xf9 Direct  F5 \xf9 " + snow + "  F6 \xf9 Mask";
}

std::string Times(const std::string& key, int n) {
    std::string keys;
    for (int i = 0; i < n; i++) keys += key + " ";
    return keys;
}

struct LabelCase {
    std::string Keys;
    const char* Lines;
    const char* Speed;
    const char* Snow;
};

TEST(SettingKeys, StatusRowShowsEachSetting) {
    const LabelCase cases[] = {
        {"", "24-line", "Speed", "No Snow"},
        {"F2", "50-line", "Speed", "No Snow"},
        {"F2 F2", "24-line", "Speed", "No Snow"},
        {Times("F3", 1), "24-line", "2400b", "No Snow"},
        {Times("F3", 2), "24-line", "4800b", "No Snow"},
        {Times("F3", 3), "24-line", "9600b", "No Snow"},
        {Times("F3", 4), "24-line", "14.4b", "No Snow"},
        {Times("F3", 5), "24-line", "19.2b", "No Snow"},
        {Times("F3", 6), "24-line", "28.8b", "No Snow"},
        {Times("F3", 7), "24-line", "Speed", "No Snow"},
        {"F5", "24-line", "Speed", "Snow   "},
        {"F5 F5", "24-line", "Speed", "No Snow"},
        {"F5 F4 F7", "24-line", "Speed", "Snow   "},
        // A full redraw sets the text mode again, which resets the snow setting.
        {"F5 F1 Esc", "24-line", "Speed", "No Snow"},
        {"F3 F2 F5", "50-line", "2400b", "Snow   "},
    };
    TempFolder folder;
    folder.Write("A.ANS", ArtFile("Rook", "one"));
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        RunResult r = RunViewer(folder, c.Keys);
        ASSERT_EQ(r.ExitCode, 3) << r.Stderr;
        std::string row = KeysRow(c.Lines, c.Speed, c.Snow);
        EXPECT_EQ(row.size(), 76u);
        EXPECT_EQ(DumpBytes(r.Dump, 23, 2, 80), PadRight(row, 79));
        EXPECT_EQ(r.Dump["check_snow"], std::string(c.Snow) == "Snow   ");
        // The menu itself is always in 25-line mode.
        EXPECT_EQ(r.Dump["rows"], 25);
    }
}

TEST(SettingKeys, CgaStartsWithSnowCheckingOnAtEveryRedraw) {
    TempFolder folder;
    RunResult r = RunViewer(folder, "F5 F1 Esc", {"--adapter=cga"});
    EXPECT_EQ(DumpBytes(r.Dump, 23, 2, 77), KeysRow("24-line", "Speed", "Snow   "));
    r = RunViewer(folder, "F5", {"--adapter=cga"});
    EXPECT_EQ(DumpBytes(r.Dump, 23, 2, 77), KeysRow("24-line", "Speed", "No Snow"));
}

TEST(SettingKeys, F2ReturnsTheMenuIn25LinesAlsoOnEga) {
    TempFolder folder;
    RunResult r = RunViewer(folder, "F2", {"--adapter=ega"});
    EXPECT_EQ(r.Dump["rows"], 25);
    EXPECT_EQ(DumpBytes(r.Dump, 23, 2, 77), KeysRow("50-line", "Speed", "No Snow"));
}

struct ColourCase {
    std::string Keys;
    int Attr;  // of the selected line
};

TEST(SettingKeys, F9AndF10CycleTheHighlightColours) {
    const ColourCase cases[] = {
        {"", 0x08},
        {"F9", 0x09},
        {Times("F9", 7), 0x0F},
        {Times("F9", 8), 0x00},
        {Times("F9", 16), 0x08},
        {"F10", 0x18},
        {Times("F10", 7), 0x78},
        {Times("F10", 8), 0x08},
        {"F9 F10", 0x19},
        // Redraws keep the colours.
        {"F9 F10 F1 Esc", 0x19},
    };
    TempFolder folder;
    folder.Write("A.ANS", ArtFile("Rook", "one"));
    folder.Write("B.ANS", ArtFile("Rook", "two"));
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        RunResult r = RunViewer(folder, c.Keys);
        EXPECT_EQ(DumpAttr(r.Dump, 6, 13), c.Attr);
        EXPECT_EQ(DumpAttr(r.Dump, 6, 14), 0x0F);
    }
}

}  // namespace
