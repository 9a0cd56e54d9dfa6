// ChooseFormat: the clues of a file in, the format that reads it out; and
// the clues as they are read from a file on the drive.
#include "viewer/formats/formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/machine_fixture.h"
#include "tests/support/scenario.h"
#include "tests/viewer/sauce_helpers.h"

namespace {

TEST(ChooseFormat, TheStrongestClueDecides) {
    SauceRecord none, sauce;
    sauce.Present = true;
    sauce.DataType = SauceCharacterData;
    sauce.FileType = SauceAnsiFile;
    struct {
        const char* Case;
        ArtDialect Asked;
        bool Marked;
        const SauceRecord* Sauce;
        const char* Extension;
        ArtFormat Format;
    } cases[] = {
        {"marked, no SAUCE", ArtDialect::Auto, true, &none, "ANS", ArtFormat::Pack},
        {"marked, SAUCE", ArtDialect::Auto, true, &sauce, "ANS", ArtFormat::Pack},
        {"unmarked, SAUCE", ArtDialect::Auto, false, &sauce, "ANS", ArtFormat::Standard},
        {"unmarked, SAUCE, the pack's extension", ArtDialect::Auto, false, &sauce, "LIT",
         ArtFormat::Standard},
        {"neither", ArtDialect::Auto, false, &none, "ANS", ArtFormat::Pack},
        {"neither, no extension", ArtDialect::Auto, false, &none, "", ArtFormat::Pack},
        {"standard asked, marked", ArtDialect::Standard, true, &none, "ANS", ArtFormat::Standard},
        {"pack asked, SAUCE", ArtDialect::Pack, false, &sauce, "ANS", ArtFormat::Pack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        FormatClues clues;
        clues.Asked = c.Asked;
        clues.Marked = c.Marked;
        clues.Sauce = c.Sauce;
        clues.Extension = c.Extension;
        EXPECT_EQ(ChooseFormat(clues).Format, c.Format);
    }
}

// Browsed the pack's way, a file neither marked nor described by SAUCE is
// the pack's own, unless its text shows it was made for a terminal: then
// it is read by what it holds, as when started on a PATH.
TEST(ChooseFormat, ArtMadeForATerminalIsNotThePacksOwn) {
    SauceRecord none;
    struct {
        const char* Case;
        bool Marked, TerminalArt, Escapes;
        const char* Extension;
        ArtFormat Format;
    } cases[] = {
        {"DOS art", false, false, true, "ANS", ArtFormat::Pack},
        {"terminal art", false, true, true, "ANS", ArtFormat::Standard},
        {"terminal art of another name", false, true, true, "NFO", ArtFormat::Standard},
        {"UTF-8 text", false, true, false, "TXT", ArtFormat::PlainText},
        {"UTF-8 text of no known name", false, true, false, "", ArtFormat::PlainText},
        {"marked terminal art", true, true, true, "ANS", ArtFormat::Pack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        FormatClues clues;
        clues.Marked = c.Marked;
        clues.Sauce = &none;
        clues.Extension = c.Extension;
        clues.TerminalArt = c.TerminalArt;
        clues.Escapes = c.Escapes;
        EXPECT_EQ(ChooseFormat(clues).Format, c.Format);
    }
}

TEST(ChooseFormat, RipScripByItsSauceTypeFirstBytesOrExtension) {
    SauceRecord none, rip, ansi;
    rip.Present = ansi.Present = true;
    rip.DataType = ansi.DataType = SauceCharacterData;
    rip.FileType = 3;
    ansi.FileType = SauceAnsiFile;
    struct {
        const char* Case;
        ArtDialect Asked;
        bool Marked;
        const SauceRecord* Sauce;
        const char* Head;
        const char* Extension;
        ArtFormat Format;
    } cases[] = {
        {"SAUCE says RIPscrip", ArtDialect::Auto, false, &rip, "text", "TXT", ArtFormat::RipScrip},
        {"a command line first", ArtDialect::Auto, false, &none, "!|c0F", "ANS",
         ArtFormat::RipScrip},
        {"after control-A", ArtDialect::Auto, false, &ansi, "\x01!|*", "ANS", ArtFormat::RipScrip},
        {"the extension", ArtDialect::Auto, false, &none, "hello", "RIP", ArtFormat::RipScrip},
        {"SAUCE says ANSI over the extension", ArtDialect::Auto, false, &ansi, "x", "RIP",
         ArtFormat::RipScrip},
        {"a lone ! is text", ArtDialect::Auto, false, &ansi, "!hello", "ANS", ArtFormat::Standard},
        {"the pack's marker", ArtDialect::Auto, true, &none, "+A", "RIP", ArtFormat::Pack},
        {"standard asked", ArtDialect::Standard, false, &rip, "!|c0F", "RIP", ArtFormat::Standard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        FormatClues clues;
        clues.Asked = c.Asked;
        clues.Marked = c.Marked;
        clues.Sauce = c.Sauce;
        clues.HeadBytes = static_cast<int>(std::string(c.Head).size());
        std::copy(c.Head, c.Head + clues.HeadBytes, clues.Head);
        clues.Extension = c.Extension;
        EXPECT_EQ(ChooseFormat(clues).Format, c.Format);
    }
}

TEST(ChooseFormat, EveryFormatIsFoundByItsName) {
    for (const FormatRow* row : Formats()) EXPECT_EQ(&FindFormat(row->Format), row) << row->Name;
}

TEST(FormatClues, ReadFromTheFileWithoutTakingAByte) {
    TempFolder folder;
    folder.Write("MARKED.LIT", "+A\r\nB\r\nart");
    SauceFields f = Named("Title", "Artist");
    folder.Write("piece.ans", std::string("\x1b[0mXY\x1a") + SauceBytes(f));
    folder.Write("LINK.ANS", "\x1b]8;;https://a.example/\x1b\\A\x1b]8;;\x1b\\\r\nB");
    folder.Write("DOS.ANS", "\x1b[1;44m\xdb\xdb\r\nB");
    PowerOnForTest({"--drive=" + folder.Path});
    struct {
        const char* Path;
        bool Marked, Sauce;
        const char* Head;
        const char* Extension;
        const char* FirstLine;
        bool TerminalArt = false;
    } cases[] = {
        {"MARKED.LIT", true, false, "+A\r\nB\r\nart", "LIT", "+A", false},
        {"C:\\PIECE.ANS", false, true, "\x1b[0mXY", "ANS", "\x1b[0mXY", false},
        {"LINK.ANS", false, false, "\x1b]8;;https://a.e", "ANS",
         "\x1b]8;;https://a.example/\x1b\\A\x1b]8;;\x1b\\", true},
        {"DOS.ANS", false, false, "\x1b[1;44m\xdb\xdb\r\nB", "ANS", "\x1b[1;44m\xdb\xdb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        ArtFile file;
        ASSERT_TRUE(OpenArtFile(file, c.Path));
        FormatClues clues = ReadFormatClues(file, c.Path, ArtDialect::Auto);
        EXPECT_EQ(clues.Marked, c.Marked);
        EXPECT_EQ(clues.Sauce->Present, c.Sauce);
        EXPECT_EQ(clues.TerminalArt, c.TerminalArt);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(clues.Head), clues.HeadBytes), c.Head);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(clues.Extension.Bytes),
                              clues.Extension.Length),
                  c.Extension);
        String255 line = ReadArtLine(file);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.Bytes), line.Length), c.FirstLine);
        CloseArtFile(file);
    }
}

}  // namespace
