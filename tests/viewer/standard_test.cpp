// The viewer with standard art: which dialect each file gets, the path
// argument, and the modem speeds of the standard dialect.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/viewer/sauce_helpers.h"
#include "tests/viewer/viewer_scenario.h"

namespace {

// The end of a file with SAUCE: 0x1A and the record.
std::string WithSauce(std::string text) {
    text += '\x1a';
    text += SauceBytes(Named("Title", "Artist"));
    return text;
}

// Row text of a dump, padded to 80 columns.
std::string Row(const std::string& text) {
    return PadRight(text, 80);
}

// "AB", ESC[K, "CD": the standard dialect erases to the line's end and goes
// on; the pack's collects the K up to the C, which ends it as a cursor move.
const std::string Body = "X\r\nY\r\nAB\x1b[KCD\r\n";

TEST(Dialects, EachFileGetsItsDialect) {
    struct {
        const char* Case;
        std::string File;
        const char* Option;
        const char* Row1;
        const char* Row3;
    } cases[] = {
        {"marked with SAUCE: pack", WithSauce("+A\r\nD\r\n" + Body), "", "X", "AB D"},
        {"unmarked with SAUCE: standard", WithSauce(Body), "", "X", "ABCD"},
        {"neither, named as the path: standard", Body, "", "X", "ABCD"},
        {"neither, pack asked: headers skipped", Body, "--dialect=pack", "AB D", ""},
        {"neither, standard asked", Body, "--dialect=standard", "X", "ABCD"},
        {"marked, standard asked: headers skipped", "+A\r\nD\r\n" + Body, "--dialect=standard", "X",
         "ABCD"},
        {"unmarked with SAUCE, pack asked", WithSauce(Body), "--dialect=pack", "AB D", ""},
        {"auto asked", WithSauce(Body), "--dialect=auto", "X", "ABCD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TempFolder folder;
        std::string path = folder.Write("A.ANS", c.File);
        std::vector<std::string> args = {"--drive=" + folder.Path, "--keys=+3000", path};
        if (*c.Option) args.push_back(c.Option);
        RunResult r = RunProgram("viewer", args);
        ASSERT_EQ(r.ExitCode, 3) << r.Stderr;
        EXPECT_EQ(DumpBytes(r.Dump, 1, 1, 80), Row(c.Row1));
        EXPECT_EQ(DumpBytes(r.Dump, 3, 1, 80), Row(c.Row3));
    }
}

// Full rows ended by CR LF: made for a terminal, the CR LF ends the row;
// made for DOS (SAUCE, CP437 art, or asked), the row has wrapped already and
// a blank row follows.
TEST(Dialects, FullRowsByEachFilesConventions) {
    const std::string rows = std::string(80, 'A') + "\r\n" + std::string(80, 'B') + "\r\n";
    const std::string utf8 = "\xe2\x96\x88\r\n";  // U+2588, a full block
    struct {
        const char* Case;
        std::string File;
        const char* Option;
        bool Pending;
    } cases[] = {
        {"CP437 art", rows, "", false},
        {"a 256-colour piece", "\x1b[38;5;21m" + rows, "", true},
        {"an OSC link", "\x1b]8;;http://example.com/\x07" + rows, "", true},
        {"UTF-8 text", rows + utf8, "", true},
        {"a 256-colour piece with SAUCE", WithSauce("\x1b[38;5;21m" + rows), "", false},
        {"a 256-colour piece, standard asked", "\x1b[38;5;21m" + rows, "--dialect=standard", false},
        {"CP437 art, terminal asked", rows, "--dialect=terminal", true},
        {"a piece with SAUCE, terminal asked", WithSauce(rows), "--dialect=terminal", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TempFolder folder;
        std::string path = folder.Write("A.ANS", c.File);
        std::vector<std::string> args = {"--drive=" + folder.Path, "--keys=+3000", path};
        if (*c.Option) args.push_back(c.Option);
        RunResult r = RunProgram("viewer", args);
        ASSERT_EQ(r.ExitCode, 3) << r.Stderr;
        EXPECT_EQ(DumpBytes(r.Dump, 1, 1, 80), std::string(80, 'A'));
        EXPECT_EQ(DumpBytes(r.Dump, c.Pending ? 2 : 3, 1, 80), std::string(80, 'B'));
        EXPECT_EQ(DumpBytes(r.Dump, 1, 1, 3), "AAA") << "no control string drawn";
    }
}

// A UTF-8 piece is read as UTF-8, its characters as their code page 437
// glyphs; with SAUCE (DOS art) its bytes are glyphs of their own.
TEST(Dialects, Utf8ArtIsDecoded) {
    const std::string art = "\xe2\x96\x88\xe2\x96\x80 caf\xc3\xa9\r\n";
    struct {
        const char* Case;
        std::string File;
        std::string Row1;
    } cases[] = {
        {"UTF-8", art, "\xdb\xdf caf\x82"},
        {"UTF-8 with SAUCE", WithSauce(art), "\xe2\x96\x88\xe2\x96\x80 caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TempFolder folder;
        std::string path = folder.Write("U.ANS", c.File);
        RunResult r = RunProgram("viewer", {"--drive=" + folder.Path, "--keys=+3000", path});
        ASSERT_EQ(r.ExitCode, 3) << r.Stderr;
        EXPECT_EQ(DumpBytes(r.Dump, 1, 1, 80), Row(c.Row1));
    }
}

TEST(Dialects, BadDialectIsRefused) {
    RunResult r = RunProgram("viewer", {"--dialect=ansi"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Stderr.find("--dialect"), std::string::npos) << r.Stderr;
}

// Lines longer than 255 bytes, LF line ends and 24-bit colours, as today's
// art has them.
TEST(Dialects, StandardArtAsItIs) {
    TempFolder folder;
    std::string art =
        "\x1b[38;2;255;255;85m" + std::string(100, 'L') + std::string(200, 'M') + "\n";
    for (int i = 1; i <= 10; i++) art += "row " + std::to_string(i) + "\n";
    std::string path = folder.Write("TALL.ANS", WithSauce(art));
    RunResult r = RunProgram("viewer", {"--drive=" + folder.Path, "--keys=+3000", path});
    ASSERT_EQ(r.ExitCode, 3) << r.Stderr;
    // 300 letters take four rows, then each line its own from column 1.
    EXPECT_EQ(DumpBytes(r.Dump, 1, 1, 80), std::string(80, 'L'));
    EXPECT_EQ(DumpBytes(r.Dump, 2, 1, 80), std::string(20, 'L') + std::string(60, 'M'));
    EXPECT_EQ(DumpBytes(r.Dump, 4, 1, 80), Row(std::string(60, 'M')));
    EXPECT_EQ(DumpAttr(r.Dump, 1, 1), 0x0E);
    EXPECT_EQ(DumpBytes(r.Dump, 5, 1, 80), Row("row 1"));
    EXPECT_EQ(DumpBytes(r.Dump, 14, 1, 80), Row("row 10"));
}

TEST(Dialects, IceColoursFromSauceTurnBlinkingOff) {
    TempFolder folder;
    SauceFields f = Named("Ice", "Artist");
    f.Flags = 0x01;
    std::string path = folder.Write("ICE.ANS", "\x1b[5;41mICE\r\n\x1a" + SauceBytes(f));
    RunResult r = RunProgram("viewer", {"--drive=" + folder.Path, "--keys=+3000", path});
    ASSERT_EQ(r.ExitCode, 3) << r.Stderr;
    EXPECT_EQ(DumpAttr(r.Dump, 1, 1), 0xC7);
    EXPECT_EQ(r.Dump["blink"], false);
    RunResult menu = RunProgram("viewer", {"--drive=" + folder.Path, "--keys=Enter Esc", path});
    EXPECT_EQ(menu.Dump["blink"], true);
}

// At 2400 bps a byte takes 10 / 2400 s: the piece builds up byte by byte,
// within the line too, from the moment the fade-in has ended.
TEST(Dialects, StandardSpeedsAreModemRates) {
    TempFolder folder;
    folder.Write("A.ANS", WithSauce(std::string(300, 'A')));
    for (int ms : {500, 1000, 1500}) {
        SCOPED_TRACE(ms);
        std::string snap = folder.Path + "/snap.json";
        RunViewer(folder, "F3 Enter +" + std::to_string(ms) + " snap:" + snap);
        nlohmann::json s = ReadSnap(snap);
        int shown = 0;
        for (int row = 1; row <= 4; row++)
            for (int column = 1; column <= 80; column++) shown += DumpChar(s, column, row) == 'A';
        EXPECT_EQ(shown, std::min(300, (ms - LinesStartMs) * 240 / 1000 + 1));
    }
}

// The path argument: a folder is browsed as a collection, under the files'
// own names; a file is shown at once and selected in its folder's list.
TEST(PathArgument, FolderAndFile) {
    TempFolder folder;
    folder.Mkdir("pieces");
    folder.Write("pieces/ONE.ANS", ArtFile("Rook", "one", "first\r\n"));
    for (int i = 2; i <= 12; i++)
        folder.Write("pieces/P" + std::to_string(i) + ".ANS", ArtFile("Rook", "p"));
    folder.Write("pieces/Long file name.ans", ArtFile("Quill", "long", "the long one\r\n"));

    RunResult browsed = RunProgram("viewer", {"--keys=+100", folder.Path + "/pieces"});
    ASSERT_EQ(browsed.ExitCode, 3) << browsed.Stderr;
    EXPECT_EQ(DumpBytes(browsed.Dump, 13, 6, 73), ListLine("Long file name.ans", "Quill", "long"));

    std::string snap = folder.Path + "/menu.json";
    RunResult shown = RunProgram(
        "viewer", {"--keys=+3000 snap:" + snap + " x +1000", folder.Path + "/pieces/P9.ANS"});
    ASSERT_EQ(shown.ExitCode, 3) << shown.Stderr;
    // The piece has no lines: the prompt stands in its first row.
    EXPECT_EQ(DumpBytes(ReadSnap(snap), 1, 29, 51), PromptGlyphs);
    // Back in the list, P9.ANS is selected (the highlight colours) and visible.
    nlohmann::json& menu = shown.Dump;
    int row = 0;
    for (int r = 13; r <= 21; r++)
        if (DumpBytes(menu, r, 6, 11) == "P9.ANS") row = r;
    ASSERT_NE(row, 0);
    EXPECT_EQ(DumpAttr(menu, 6, row), 0x08);
}

TEST(PathArgument, MissingOrUnreadablePathsEndWithOneLine) {
    TempFolder folder;
    std::string fifo = folder.Path + "/pipe.ans";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct {
        std::vector<std::string> Args;
        const char* Says;
    } cases[] = {
        {{folder.Path + "/nothing.ans"}, "No such file or directory"},
        {{folder.Path + "/no/such/folder"}, "No such file or directory"},
        {{fifo}, "not a file or a folder"},
        {{folder.Path, folder.Path}, "unexpected argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Says);
        RunResult r = RunProgram("viewer", c.Args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_NE(r.Stderr.find(c.Says), std::string::npos) << r.Stderr;
        EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
    }
    if (geteuid() != 0) {
        std::string locked = folder.Write("LOCKED.ANS", "x");
        chmod(locked.c_str(), 0);
        RunResult r = RunProgram("viewer", {locked});
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_NE(r.Stderr.find("Permission denied"), std::string::npos) << r.Stderr;
    }
}

}  // namespace

namespace {

// After a standard piece the keys scroll through all of it: 23 rows of the
// piece above the prompt's row.
TEST(WholePiece, ScrollKeysMoveThroughThePiece) {
    TempFolder folder;
    std::string art;
    for (int i = 1; i <= 60; i++) art += "row " + std::to_string(i) + "\r\n";
    std::string piece = folder.Write("TALL.ANS", WithSauce(art));
    struct {
        const char* Key;
        const char* Row1;
        const char* Row23;
    } steps[] = {
        {"Home", "row 1", "row 23"},  {"PgDn", "row 24", "row 46"}, {"Up", "row 23", "row 45"},
        {"Down", "row 24", "row 46"}, {"PgDn", "row 38", "row 60"}, {"Down", "row 38", "row 60"},
        {"PgUp", "row 15", "row 37"}, {"End", "row 38", "row 60"},  {"Home", "row 1", "row 23"},
        {"Up", "row 1", "row 23"},
    };
    std::string keys = "+2000";
    for (size_t i = 0; i < std::size(steps); i++)
        keys += std::string(" ") + steps[i].Key + " +300 snap:" + folder.Path + "/" +
                std::to_string(i) + ".json";
    RunResult r =
        RunProgram("viewer", {"--drive=" + folder.Path, "--keys=" + keys + " x +500", piece});
    ASSERT_EQ(r.ExitCode, 3) << r.Stderr;
    for (size_t i = 0; i < std::size(steps); i++) {
        SCOPED_TRACE(std::to_string(i) + " " + steps[i].Key);
        nlohmann::json s = ReadSnap(folder.Path + "/" + std::to_string(i) + ".json");
        EXPECT_EQ(DumpBytes(s, 1, 1, 80), Row(steps[i].Row1));
        EXPECT_EQ(DumpBytes(s, 23, 1, 80), Row(steps[i].Row23));
    }
    // Any other key goes back to the list.
    EXPECT_EQ(DumpBytes(r.Dump, 13, 6, 13), "TALL.ANS");
}

}  // namespace

namespace {

// The record and its comments are never art, even without the 0x1A before them.
TEST(Dialects, SauceAndCommentsAreNeverShown) {
    for (const char* option : {"--dialect=standard", "--dialect=pack"}) {
        SCOPED_TRACE(option);
        TempFolder folder;
        SauceFields f = Named("Title", "Artist");
        f.Comments = {"a comment line", "another"};
        std::string path = folder.Write("C.ANS", "L1\r\nL2\r\nART\r\n" + SauceBytes(f));
        RunResult r =
            RunProgram("viewer", {"--drive=" + folder.Path, "--keys=+3000", option, path});
        ASSERT_EQ(r.ExitCode, 3) << r.Stderr;
        std::string screen = r.Dump["text"].dump();
        EXPECT_EQ(screen.find("COMNT"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("comment"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("SAUCE"), std::string::npos) << screen;
        EXPECT_NE(screen.find("ART"), std::string::npos) << screen;
    }
}

}  // namespace

namespace {

// A piece that ends inside a row or above its last: its art stays whole and
// the prompt stands once, below it, as after the pack's last line; on the
// screen's last row the screen scrolls up to make room.
TEST(WholePiece, PromptAfterAPieceThatEndsInsideARow) {
    const std::string row = "LEFT" + std::string(70, '#');
    struct {
        const char* Case;
        std::string Art;
        int ArtRow;
        int PromptRow;
    } cases[] = {
        {"the cursor left in the first row", row + "\x1b[1;5H", 1, 2},
        {"the cursor left in the last row", "\x1b[24;1H" + row + "\x1b[24;5H", 23, 24},
        {"the text ends inside the row", row, 1, 2},
        {"the cursor moved back above more art", row + "\r\n" + row + "\x1b[1;5H", 2, 3},
        {"the cursor moved down to a blank row", row + "\x1b[24;1H", 1, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TempFolder folder;
        std::string piece = folder.Write("MID.ANS", WithSauce(c.Art));
        std::string snap = folder.Path + "/prompt.json";
        RunResult r = RunProgram(
            "viewer", {"--drive=" + folder.Path, "--keys=+2000 snap:" + snap + " x +500", piece});
        ASSERT_EQ(r.ExitCode, 3) << r.Stderr;
        nlohmann::json s = ReadSnap(snap);
        EXPECT_EQ(DumpBytes(s, c.ArtRow, 1, 80), Row(row));
        EXPECT_EQ(DumpBytes(s, c.PromptRow, 29, 51), PromptGlyphs);
        int prompts = 0;
        for (int r = 1; r <= 25; r++)
            prompts += DumpBytes(s, r, 1, 80).find("PRESS KEY") != std::string::npos;
        EXPECT_EQ(prompts, 1);
    }
}

}  // namespace
