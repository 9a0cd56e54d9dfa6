// The font converters the build runs: a missing or wrong font stops the
// build with one line naming the package to install, and leaves no output
// behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/scenario.h"

namespace {

constexpr const char* Installed = "/usr/share/fonts/pc";

struct Conversion {
    int ExitCode;
    std::string Stderr;
};

Conversion Convert(const std::string& folder, const std::string& output,
                   const char* tool = VGAFONTS_PATH) {
    std::string command = std::string(tool) + " '" + folder + "' '" + output + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "cannot run " + command};
    std::string text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

void Link(const TempFolder& folder, const std::string& font, const std::string& as) {
    const std::string from = font.find('/') == std::string::npos ? Installed + ("/" + font) : font;
    ASSERT_EQ(symlink(from.c_str(), (folder.Path + "/" + as).c_str()), 0);
}

}  // namespace

TEST(FontConverter, MissingOrWrongFontStopsWithOneLineNamingThePackage) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> Fonts;  // installed font, linked as
        std::string Line;  // FOLDER standing for the font folder
    } cases[] = {
        {{},
         "cannot read the font FOLDER/Px_IBM_VGA9.ttf: install the fonts-pc package (sudo apt-get "
         "install fonts-pc)"},
        {{{"Px_IBM_VGA9.ttf", "Px_IBM_VGA9.ttf"}, {"Px_IBM_EGA8.ttf", "Px_IBM_EGA8.ttf"}},
         "cannot read the font FOLDER/Px_IBM_CGA.ttf: install the fonts-pc package (sudo apt-get "
         "install fonts-pc)"},
        {{{"Px_IBM_EGA8.ttf", "Px_IBM_VGA9.ttf"}},
         "FOLDER/Px_IBM_VGA9.ttf is not the 9x16 font of the fonts-pc package"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::string fonts = folder.Mkdir("fonts");
        for (const auto& [font, as] : c.Fonts) Link(folder, font, "fonts/" + as);
        std::string output = folder.Path + "/fonts.cpp";
        Conversion run = Convert(fonts, output);
        EXPECT_EQ(run.ExitCode, 1) << c.Line;
        std::string line = c.Line;
        line.replace(line.find("FOLDER"), 6, fonts);
        EXPECT_EQ(run.Stderr, "vgafonts: " + line + "\n");
        EXPECT_FALSE(std::ifstream(output)) << c.Line;
        EXPECT_FALSE(std::ifstream(output + ".tmp")) << c.Line;
    }
}

// A failed run leaves the last good output as it was, so a build that stops
// keeps the fonts it had; a good run writes all three fonts.
TEST(FontConverter, FailedRunKeepsTheLastGoodOutput) {
    TempFolder folder;
    std::string output = folder.Path + "/fonts.cpp";
    Conversion good = Convert(Installed, output);
    ASSERT_EQ(good.ExitCode, 0) << good.Stderr;
    std::string written = ReadWhole(output);
    for (const char* font : {"FontVga16 = {9, 16,", "FontEga14 = {8, 14,", "Font8x8 = {8, 8,"})
        EXPECT_NE(written.find(font), std::string::npos) << font;

    Conversion bad = Convert(folder.Mkdir("empty"), output);
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_NE(bad.Stderr.find("install the fonts-pc package"), std::string::npos) << bad.Stderr;
    EXPECT_EQ(ReadWhole(output), written);
}

// The converter of the glyphs beyond code page 437 fails as the card's does,
// and a good run writes the table of them.
TEST(FontConverter, UnifontMissingOrWrongStopsWithOneLineNamingThePackage) {
    const std::string unifont = "/usr/share/fonts/opentype/unifont";
    struct Case {
        std::vector<std::pair<std::string, std::string>> Fonts;  // installed font, linked as
        std::string Line;  // FOLDER standing for the font folder
    } cases[] = {
        {{},
         "cannot read the font FOLDER/unifont.otf: install the fonts-unifont package (sudo "
         "apt-get install fonts-unifont)"},
        {{{unifont + "/unifont.otf", "unifont.otf"}},
         "cannot read the font FOLDER/unifont_upper.otf: install the fonts-unifont package (sudo "
         "apt-get install fonts-unifont)"},
        {{{"Px_IBM_EGA8.ttf", "unifont.otf"},
          {unifont + "/unifont_upper.otf", "unifont_upper.otf"}},
         "FOLDER/unifont.otf is not a font of the fonts-unifont package (a grid of 16 lines)"},
        {{{"Px_IBM_VGA9.ttf", "unifont.otf"}, {"Px_IBM_VGA9.ttf", "unifont_upper.otf"}},
         "the fonts of FOLDER hold 0 glyphs one cell wide, not the fonts-unifont package's"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::string fonts = folder.Mkdir("fonts");
        for (const auto& [font, as] : c.Fonts) Link(folder, font, "fonts/" + as);
        std::string output = folder.Path + "/glyphs.cpp";
        Conversion run = Convert(fonts, output, UNIFONT_PATH);
        EXPECT_EQ(run.ExitCode, 1) << c.Line;
        std::string line = c.Line;
        line.replace(line.find("FOLDER"), 6, fonts);
        EXPECT_EQ(run.Stderr, "unifont: " + line + "\n");
        EXPECT_FALSE(std::ifstream(output)) << c.Line;
        EXPECT_FALSE(std::ifstream(output + ".part")) << c.Line;
    }
    TempFolder folder;
    std::string output = folder.Path + "/glyphs.cpp";
    Conversion good = Convert(unifont, output, UNIFONT_PATH);
    ASSERT_EQ(good.ExitCode, 0) << good.Stderr;
    const std::string written = ReadWhole(output);
    EXPECT_NE(written.find("{0x1FB00, "), std::string::npos);
    Conversion bad = Convert(folder.Mkdir("empty"), output, UNIFONT_PATH);
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_EQ(ReadWhole(output), written);
}
