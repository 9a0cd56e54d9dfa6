// The viewer and the intro in a terminal: the menu and its keys in the
// encodings of xterm and of the Linux console, the ways out, and the intro's
// picture in half blocks with its credits left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/archive_maker.h"
#include "tests/support/scenario.h"
#include "tests/terminal/pty_session.h"

namespace {

// Skips a test whose program is not part of this build yet.
#define REQUIRE_PROGRAM(name) \
    if (access(ProgramPath(name).c_str(), X_OK) != 0) GTEST_SKIP() << name " is not built"

// The menu of 80x25 in 100x30 starts at column 10, row 2.
constexpr int Left = 10, Top = 2;

struct Encoding {
    const char* Term;
    const char* F1;
    const char* F2;
    const char* Down;
    bool AltScreen;  // the Linux console has none
};
constexpr Encoding Encodings[] = {
    {"xterm-256color", "\x1bOP", "\x1bOQ", "\x1bOB", true},
    {"linux", "\x1b[[A", "\x1b[[B", "\x1b[B", false},
};

std::string ArtFolder(const TempFolder& folder) {
    for (const char* name : {"ONE.ANS", "TWO.ANS", "THREE.ANS"})
        folder.Write(name, std::string("+Somebody\r\nA picture\r\n\x1b[1;31m") + name + "\r\n");
    return folder.Path;
}

// The colour of a menu list row, where the file name stands.
uint32_t NameColour(const PtySession& s, int row) {
    VTermScreenCell c = s.Cell(Left + 5, row);
    return VTERM_COLOR_IS_INDEXED(&c.fg)
               ? c.fg.indexed.idx
               : uint32_t(c.fg.rgb.red) << 16 | c.fg.rgb.green << 8 | c.fg.rgb.blue;
}

}  // namespace

TEST(ViewerInATerminal, MenuKeysInEveryEncodingAndEscapeLeavesTheBanner) {
    REQUIRE_PROGRAM("viewer");
    for (const Encoding& e : Encodings) {
        SCOPED_TRACE(e.Term);
        TempFolder folder;
        PtySession s(ProgramPath("viewer"),
                     {"--display=terminal", "--clock=virtual", "--drive=" + ArtFolder(folder)},
                     {std::string("TERM=") + e.Term, "COLORTERM="}, 100, 30);
        ASSERT_TRUE(s.WaitForText("24-line")) << s.ScreenText();
        ASSERT_TRUE(s.WaitForText("THREE.ANS"));
        EXPECT_EQ(s.AltScreen, e.AltScreen);
        // The list is sorted as the drive gives it; find the rows of the names.
        int first = -1;
        for (int y = 0; y < 30 && first < 0; y++)
            if (s.Row(y).find(".ANS") != std::string::npos) first = y;
        ASSERT_GE(first, Top);
        uint32_t selected = NameColour(s, first), other = NameColour(s, first + 1);
        EXPECT_NE(selected, other);
        s.Send(e.Down);
        EXPECT_TRUE(s.WaitUntil([&] { return NameColour(s, first + 1) == selected; }));
        EXPECT_EQ(NameColour(s, first), other);

        s.Send(e.F2);
        EXPECT_TRUE(s.WaitForText("50-line"));
        s.Send(e.F1);
        EXPECT_TRUE(s.WaitForText("Help"));
        s.Send("\x1b");  // a lone Esc ends the help
        EXPECT_TRUE(s.WaitUntil([&] { return s.ScreenText().find("Help") == std::string::npos; }));
        s.Send("\x1b");  // and then the viewer
        EXPECT_EQ(s.WaitForExit(), 0);
        EXPECT_FALSE(s.AltScreen);
        EXPECT_TRUE(SameModes(s.Before, s.Modes()));
        EXPECT_NE(s.ScreenText().find("Kovarc"), std::string::npos) << s.ScreenText();
    }
}

TEST(ViewerInATerminal, HostControlStringsInAnArtFileNeverReachTheHost) {
    REQUIRE_PROGRAM("viewer");
    TempFolder folder;
    folder.Write("HOSTILE.ANS",
                 "+Somebody\r\nTitle, clipboard and colour strings\r\n"
                 "\x1b]0;owned\x07\x1b]52;c;b3duZWQ=\x07\x1b]4;1;rgb:ff/00/00\x1b\\\r\n"
                 "\x1bPqdcs\x1b\\\x1b_apc\x1b\\\x1b^pm\x1b\\\r\n"
                 "\x9b"
                 "31m\x9d"
                 "0;c1\x9c\x90q\x9c\r\n"
                 "\x1b[1;31mred\x1b[?1049l\x1b[?1000h\r\n");
    PtySession s(ProgramPath("viewer"),
                 {"--display=terminal", "--clock=virtual", "--drive=" + folder.Path},
                 {"TERM=xterm-256color", "COLORTERM=truecolor"}, 100, 30);
    ASSERT_TRUE(s.WaitForText("HOSTILE.ANS"));
    s.Send("\r");
    ASSERT_TRUE(s.WaitForText("PRESS KEY")) << s.ScreenText();
    EXPECT_TRUE(s.AltScreen);
    s.Send(" ");
    ASSERT_TRUE(s.WaitForText("HOSTILE.ANS"));
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_EQ(ForeignBytes(s.Output), "");
    EXPECT_EQ(s.TitleChanges, 0);
}

TEST(ViewerInATerminal, CtrlCEndsWith255AndRestoresTheModes) {
    REQUIRE_PROGRAM("viewer");
    TempFolder folder;
    PtySession s(ProgramPath("viewer"),
                 {"--display=terminal", "--clock=virtual", "--drive=" + ArtFolder(folder)},
                 {"TERM=xterm-256color", "COLORTERM=truecolor"}, 100, 30);
    ASSERT_TRUE(s.WaitForText("24-line"));
    s.Send("\x03");
    EXPECT_EQ(s.WaitForExit(), 255);
    EXPECT_FALSE(s.AltScreen);
    EXPECT_TRUE(s.CursorVisible);
    EXPECT_TRUE(SameModes(s.Before, s.Modes()));
    EXPECT_NE(s.ScreenText().find("^C"), std::string::npos);
}

// A file of a terabyte without a line end: its display skips the first
// line's bytes past 255 and takes neither keys nor console writes meanwhile,
// yet Ctrl-C and signals end it at once, with the terminal given back.
TEST(ViewerInATerminal, CtrlCAndSignalsEndAVeryLongReadAtOnce) {
    REQUIRE_PROGRAM("viewer");
    const struct {
        const char* Name;
        int Signal;  // 0: Ctrl-C typed
        int Status;
    } cases[] = {{"Ctrl-C", 0, 255}, {"SIGTERM", SIGTERM, 128 + SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        std::string vast = folder.Write("VAST.ANS", "+Vast");
        ASSERT_EQ(truncate(vast.c_str(), int64_t{1} << 40), 0);
        PtySession s(ProgramPath("viewer"),
                     {"--display=terminal", "--clock=virtual", "--drive=" + folder.Path},
                     {"TERM=xterm-256color"}, 100, 30);
        ASSERT_TRUE(s.WaitForText("24-line"));
        s.Send("\r");
        // The screen stays as it is while the header is read; give Enter
        // the time to be taken on its own before the break follows it.
        usleep(300000);
        if (c.Signal)
            s.Signal(c.Signal);
        else
            s.Send("\x03");
        EXPECT_EQ(s.WaitForExit(), c.Status);
        EXPECT_FALSE(s.AltScreen);
        EXPECT_TRUE(SameModes(s.Before, s.Modes()));
    }
}

// With no display, auto shows the PC in the controlling terminal even when
// standard output is a pipe (as in `morvik-viewer | tee log`); the last
// screen, without colours, goes down the pipe.
TEST(ViewerInATerminal, AutoUsesTheControllingTerminalWhenStdoutIsAPipe) {
    REQUIRE_PROGRAM("viewer");
    TempFolder folder;
    std::string piped = folder.Path + "/stdout";
    PtySession s(ProgramPath("viewer"), {"--clock=virtual", "--drive=" + ArtFolder(folder)},
                 {"TERM=xterm-256color", "DISPLAY=", "WAYLAND_DISPLAY="}, 100, 30, piped);
    ASSERT_TRUE(s.WaitForText("THREE.ANS")) << s.ScreenText();
    EXPECT_TRUE(s.AltScreen);
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_FALSE(s.AltScreen);
    EXPECT_TRUE(SameModes(s.Before, s.Modes()));
    std::ifstream in(piped);
    std::string last((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(last.find("Kovarc"), std::string::npos) << last;
    EXPECT_EQ(last.find('\x1b'), std::string::npos);
}

// A DISPLAY that no server answers: auto passes over the window (SDL would
// give an invisible one) and shows the PC in the terminal.
TEST(ViewerInATerminal, AutoPassesOverADisplayThatDoesNotAnswer) {
    REQUIRE_PROGRAM("viewer");
    TempFolder folder;
    PtySession s(ProgramPath("viewer"), {"--clock=virtual", "--drive=" + ArtFolder(folder)},
                 {"TERM=xterm-256color", "DISPLAY=:4093", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
                 100, 30);
    ASSERT_TRUE(s.WaitForText("24-line"));
    EXPECT_TRUE(s.AltScreen);
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(IntroInATerminal, PictureInHalfBlocksThenTheCreditsStay) {
    REQUIRE_PROGRAM("intro");
    // The intro is paced by the retrace: it runs on the real clock.
    PtySession s(ProgramPath("intro"), {"--display=terminal", "--clock=real"},
                 {"TERM=xterm-256color", "COLORTERM=truecolor"}, 80, 50);
    // 320x200 at 4:3 in 80x50: 30 rows of half blocks from row 10 on.
    auto lit = [&](int row) {
        for (int x = 0; x < 80; x++) {
            VTermScreenCell c = s.Cell(x, row);
            if (c.chars[0] == 0x2580 || c.bg.rgb.red || c.bg.rgb.green || c.bg.rgb.blue)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(s.WaitUntil([&] { return lit(20) && lit(35); }, 60000)) << s.ScreenText();
    EXPECT_FALSE(lit(5));
    EXPECT_FALSE(lit(45));
    EXPECT_FALSE(s.CursorVisible);
    s.Send(" ");
    EXPECT_EQ(s.WaitForExit(60000), 0);
    EXPECT_NE(s.ScreenText().find("Coded by: Quell"), std::string::npos) << s.ScreenText();
}

// A collection in the terminal: into a folder and an archive and back with
// the arrow keys, where the user is in the terminal's title, and at the end
// the terminal's modes, screen and title given back.
TEST(ViewerInATerminal, ACollectionIsBrowsedByKeysAndTheTerminalIsGivenBack) {
    REQUIRE_PROGRAM("viewer");
    TempFolder folder;
    folder.Write("c/1996/ONE.ANS", "+Somebody\r\nA picture\r\none\r\n");
    folder.Write("c/1996/deeper/TWO.ANS", "+Somebody\r\nAnother\r\ntwo\r\n");
    std::string error;
    ASSERT_TRUE(MakeArchive(folder.Path + "/c/1996/pack.zip",
                            {{"INZIP.ANS", "+Somebody\r\nZipped\r\nzipped\r\n"}}, {}, &error))
        << error;
    folder.Write("c/last piece.ans", "+Else\r\nThe last\r\nlast\r\n");
    PtySession s(ProgramPath("viewer"),
                 {"--display=terminal", "--clock=virtual", folder.Path + "/c"},
                 {"TERM=xterm-256color", "COLORTERM="}, 100, 30);
    ASSERT_TRUE(s.WaitForText("last piece.ans")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForText("Where: c"));
    s.Send("\x1b[C");  // Right: into 1996
    ASSERT_TRUE(s.WaitForText("ONE.ANS")) << s.ScreenText();
    EXPECT_TRUE(s.WaitForText("Where: c\\1996"));
    s.Send("\x1b[C");  // into deeper, the first entry
    ASSERT_TRUE(s.WaitForText("TWO.ANS")) << s.ScreenText();
    s.Send("\x7f");  // Backspace: back to 1996, deeper still selected
    ASSERT_TRUE(s.WaitForText("ONE.ANS"));
    s.Send("\x1b[B");  // Down to pack.zip, and into it
    s.Send("\r");
    ASSERT_TRUE(s.WaitForText("INZIP.ANS")) << s.ScreenText();
    EXPECT_TRUE(s.WaitForText("Where: c\\1996\\pack.zip"));
    s.Send("\x1b[D");
    ASSERT_TRUE(s.WaitForText("ONE.ANS"));
    s.Send("\x1b[D");  // Left: back to the top
    ASSERT_TRUE(s.WaitForText("last piece.ans"));
    EXPECT_GE(s.TitleChanges, 3);
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_FALSE(s.AltScreen);
    EXPECT_TRUE(s.CursorVisible);
    EXPECT_TRUE(SameModes(s.Before, s.Modes()));
    EXPECT_NE(s.Output.find("\x1b[23;0t"), std::string::npos);  // the title popped back
    EXPECT_NE(s.ScreenText().find("Kovarc"), std::string::npos) << s.ScreenText();
}

// A piece with a font of its own: the terminal shows its glyph codes in the
// terminal's font and says so once, after the screen is given back.
TEST(ViewerInATerminal, APieceWithItsOwnFontIsToldOfOnceAtTheEnd) {
    REQUIRE_PROGRAM("viewer");
    TempFolder folder;
    std::string xbin = std::string("XBIN\x1a") + '\x50' + '\0' + '\x01' + '\0' + '\x10' + '\x02';
    xbin += std::string(256 * 16, '\x18');
    for (int x = 0; x < 80; x++) xbin += std::string("F\x1e");
    const std::string piece = folder.Write("OWN.XB", xbin);
    PtySession s(ProgramPath("viewer"), {"--display=terminal", "--clock=virtual", piece},
                 {"TERM=xterm-256color"}, 100, 30);
    ASSERT_TRUE(s.WaitForText("PRESS KEY")) << s.ScreenText();
    EXPECT_NE(s.Row(Top).find("FFFF"), std::string::npos) << s.Row(Top);
    s.Send(" ");
    ASSERT_TRUE(s.WaitForText("OWN.XB"));
    s.Send("\r");
    ASSERT_TRUE(s.WaitForText("PRESS KEY"));
    s.Send(" ");
    ASSERT_TRUE(s.WaitForText("OWN.XB"));
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 0);
    const std::string notice = "a piece had a font of its own";
    const size_t first = s.Output.find(notice);
    ASSERT_NE(first, std::string::npos) << s.ScreenText();
    EXPECT_EQ(s.Output.find(notice, first + 1), std::string::npos);
}

// UTF-8 art's characters that code page 437 lacks reach the terminal as
// themselves; those it has go as code page 437's glyphs, as always.
TEST(ViewerInATerminal, Utf8ArtBeyondCodePage437GoesOutAsItsCharacters) {
    REQUIRE_PROGRAM("viewer");
    TempFolder folder;
    const std::string sextant = "\xf0\x9f\xac\x80", quadrant = "\xe2\x96\x9a",
                      braille = "\xe2\xa3\xbf", corner = "\xe2\x95\xad";
    const std::string path = folder.Write(
        "GLYPHS.ANS", "Art " + sextant + quadrant + braille + corner + "\xe2\x94\x80 end\r\n");
    PtySession s(ProgramPath("viewer"),
                 {"--display=terminal", "--clock=virtual", "--speed=full", path},
                 {"TERM=xterm-256color", "COLORTERM="}, 100, 30);
    ASSERT_TRUE(s.WaitForText(" end")) << s.ScreenText();
    EXPECT_NE(s.Output.find(sextant + quadrant + braille + corner + "\xe2\x94\x80 end"),
              std::string::npos);
    const std::string row = s.Row(Top);
    const size_t art = row.find("Art ");
    ASSERT_NE(art, std::string::npos) << row;
    // Each one cell wide: the terminal has the rest of the row where it was.
    EXPECT_EQ(row.substr(art, 4 + sextant.size() + quadrant.size() + braille.size() +
                                  corner.size() + 3 + 4),
              "Art " + sextant + quadrant + braille + corner + "\xe2\x94\x80 end");
    s.Send("\x1b");
    s.Send("\x1b");
    EXPECT_EQ(s.WaitForExit(), 0);
}

// A 24-bit piece: to a terminal that says it has 24-bit colour, its colours
// go as written; to one of 256 colours, as the nearest of those; to one of
// 16, as the nearest of the 16.
TEST(ViewerInATerminal, TrueColoursGoAsTheTerminalCanShowThem) {
    REQUIRE_PROGRAM("viewer");
    const struct {
        const char* Term;
        const char* ColourTerm;
        const char* Foreground;  // the SGR parameters the two cells' colours are sent as
        const char* Background;
    } cases[] = {
        {"xterm-256color", "COLORTERM=truecolor", "38;2;10;200;30", "48;2;1;2;250"},
        {"xterm-256color", "COLORTERM=24bit", "38;2;10;200;30", "48;2;1;2;250"},
        {"xterm-256color", "COLORTERM=", "38;5;40", "48;5;21"},
        {"xterm", "COLORTERM=", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Term) + " " + c.ColourTerm);
        TempFolder folder;
        const std::string path = folder.Write(
            "SKY.ANS", "\x1b[38;2;10;200;30mGreen\x1b[0m \x1b[48;2;1;2;250mBlue\x1b[0m sky\r\n");
        PtySession s(ProgramPath("viewer"),
                     {"--display=terminal", "--clock=virtual", "--speed=full", path},
                     {std::string("TERM=") + c.Term, c.ColourTerm}, 100, 30);
        ASSERT_TRUE(s.WaitForText("Blue sky")) << s.ScreenText();
        if (c.Foreground != nullptr) {
            EXPECT_NE(s.Output.find(c.Foreground), std::string::npos);
            EXPECT_NE(s.Output.find(c.Background), std::string::npos);
        } else {
            EXPECT_EQ(s.Output.find("38;2;"), std::string::npos);
            EXPECT_EQ(s.Output.find("38;5;"), std::string::npos);
        }
        if (std::string(c.ColourTerm) == "COLORTERM=truecolor") {
            const std::string row = s.Row(Top);
            const int column = static_cast<int>(row.find("Green"));
            ASSERT_GE(column, 0) << row;
            VTermScreenCell cell = s.Cell(column, Top);
            ASSERT_TRUE(VTERM_COLOR_IS_RGB(&cell.fg));
            EXPECT_EQ(cell.fg.rgb.green, 200);
        }
        s.Send("\x1b");
        s.Send("\x1b");
        EXPECT_EQ(s.WaitForExit(), 0);
    }
}
