// The build's picture converter: what it keeps and what it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/scenario.h"
#include "tools/intropicture/picturefile.h"

namespace {

IndexedPicture Valid() {
    IndexedPicture p;
    for (int i = 1; i <= 3; i++) {
        uint8_t grey = static_cast<uint8_t>(i == 1 ? 17 : i == 2 ? 30 : 43);
        p.Palette[i][0] = p.Palette[i][1] = p.Palette[i][2] = grey;
    }
    for (int i = 4; i < 256; i++) {
        p.Palette[i][0] = static_cast<uint8_t>(i % 64);
        p.Palette[i][1] = static_cast<uint8_t>(63 - i % 64);
        p.Palette[i][2] = static_cast<uint8_t>(i / 4);
    }
    for (size_t i = 0; i < p.Pixels.size(); i++)
        p.Pixels[i] = i % 7 ? 0 : static_cast<uint8_t>(4 + i % 252);
    return p;
}

}  // namespace

TEST(IntroPictureTool, KeepsPixelsAndSixBitColoursThroughThePng) {
    TempFolder folder;
    IndexedPicture written = Valid(), read;
    std::string error;
    ASSERT_TRUE(WritePicturePng(folder.Path + "/p.png", written, error)) << error;
    ASSERT_TRUE(ReadPicturePng(folder.Path + "/p.png", read, error)) << error;
    EXPECT_EQ(read.Pixels, written.Pixels);
    for (int i = 0; i < 256; i++)
        for (int k = 0; k < 3; k++) ASSERT_EQ(read.Palette[i][k], written.Palette[i][k]) << i;
    ASSERT_TRUE(EmbedPicture(read, folder.Path + "/p.cpp", error)) << error;
    std::ifstream in(folder.Path + "/p.cpp");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("const uint8_t IntroPicture[PictureBytes] = {\n4,0,0,0,0,0,0,11,"),
              std::string::npos);
}

TEST(IntroPictureTool, RefusesWhatTheIntroCannotShow) {
    struct Case {
        const char* Name;
        void (*Spoil)(IndexedPicture&);
        const char* Message;
    };
    const Case cases[] = {
        {"a star colour in the picture", [](IndexedPicture& p) { p.Pixels[5 + 320 * 2] = 2; },
         "pixel (5, 2) uses star colour 2"},
        {"a changed star grey", [](IndexedPicture& p) { p.Palette[3][1] = 44; },
         "palette entry 3 must be (43, 43, 43)"},
        {"a sky that is not black", [](IndexedPicture& p) { p.Palette[0][2] = 1; },
         "palette entry 0 must be (0, 0, 0)"},
        {"a colour beyond a short palette", [](IndexedPicture& p) { p.PaletteEntries = 100; },
         "uses colour"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        IndexedPicture p = Valid();
        c.Spoil(p);
        std::string error;
        EXPECT_FALSE(EmbedPicture(p, folder.Path + "/p.cpp", error)) << c.Name;
        EXPECT_NE(error.find(c.Message), std::string::npos) << c.Name << ": " << error;
    }
}

TEST(IntroPictureTool, RefusesFilesThatAreNotIndexedPngs) {
    TempFolder folder;
    IndexedPicture p;
    std::string error;
    EXPECT_FALSE(ReadPicturePng(folder.Path + "/missing.png", p, error));
    EXPECT_FALSE(
        ReadPicturePng(folder.Write("junk.png", "\x89PNG\r\n\x1a\n not really"), p, error));
    EXPECT_FALSE(error.empty());
}
