// The art file line rules and UpperCase, in process on a drive folder.
#include "viewer/artfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/machine_fixture.h"
#include "tests/support/scenario.h"
#include "viewer/catalogue.h"

namespace {

struct LineCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Lines;  // what ReadArtLine gives, in order
    int LinesBeforeEnd;              // lines read when EndOfText first holds
};

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

TEST(ArtFileLines, FollowTheLineRules) {
    const LineCase cases[] = {
        {"CR LF ends a line", "one\r\ntwo\r\n", {"one", "two", ""}, 2},
        {"CR alone ends a line", "one\rtwo\r", {"one", "two", ""}, 2},
        {"lone LF is an ordinary byte", "one\ntwo\r\nx", {"one\ntwo", "x", ""}, 2},
        {"LF before CR stays in the line", "a\n\r\nb", {"a\n", "b"}, 2},
        {"CR CR gives an empty line", "a\r\r\nb", {"a", "", "b"}, 3},
        {"last line without its end", "one\r\ntail", {"one", "tail", ""}, 2},
        {"0x1A ends the text", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw", "", ""}, 2},
        {"0x1A at the start",
         "\x1a"
         "one\r\n",
         {"", ""},
         0},
        {"empty file", "", {"", "", ""}, 0},
        {"255 bytes are kept", Repeat('a', 255) + "\r\nb", {Repeat('a', 255), "b"}, 2},
        {"a longer line is cut and the rest skipped",
         Repeat('a', 255) + Repeat('b', 300) + "\r\nnext\r\n",
         {Repeat('a', 255), "next", ""},
         2},
        {"a CR LF split across reads",
         Repeat('x', 511) + "\r\nafter",
         {Repeat('x', 255), "after"},
         2},
    };
    TempFolder folder;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        folder.Write("CASE.ANS", c.Bytes);
        PowerOnForTest({"--drive=" + folder.Path});
        ArtFile file;
        ASSERT_TRUE(OpenArtFile(file, "CASE.ANS"));
        int read = 0;
        while (!EndOfText(file) && read < 10) {
            ReadArtLine(file);
            read++;
        }
        EXPECT_EQ(read, c.LinesBeforeEnd);
        CloseArtFile(file);

        ASSERT_TRUE(OpenArtFile(file, "CASE.ANS"));
        for (const std::string& expected : c.Lines) EXPECT_EQ(ReadArtLine(file).View(), expected);
        CloseArtFile(file);
    }
}

TEST(ArtFileLines, MissingFileCannotBeOpened) {
    TempFolder folder;
    folder.Mkdir("DIR.ANS");
    PowerOnForTest({"--drive=" + folder.Path});
    ArtFile file;
    EXPECT_FALSE(OpenArtFile(file, "NONE.ANS"));
    EXPECT_FALSE(OpenArtFile(file, "DIR.ANS"));
    EXPECT_FALSE(OpenArtFile(file, ""));
}

TEST(UpperCase, ChangesOnlyAToZ) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"c:\\art\\*.ans", "C:\\ART\\*.ANS"},
        {"", ""},
        {"Az09[]{}`@", "AZ09[]{}`@"},
        {"\x81\xa4\xe1z", "\x81\xa4\xe1Z"},  // code page 437 letters stay
    };
    for (const auto& c : cases) EXPECT_EQ(UpperCase(c.In).View(), c.Out) << c.In;
}

}  // namespace
