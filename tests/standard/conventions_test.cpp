// Which conventions a piece's text shows it was made for.
#include "viewer/standard/conventions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length comes from the string itself, not from a terminator, so a zero byte would be passed
// on as part of the text.
StandardConventions Of(const std::string& text) {
    return ConventionsOfText(reinterpret_cast<const uint8_t*>(text.data()),
                             static_cast<int>(text.size()));
}

// Dos is the answer for plain text and wherever the evidence falls short. A 38 needs its colour
// form to count: 38;5;196 gives Terminal, while 38 alone stays Dos. A UTF-8 character cut off by
// the end of the text does no harm, but one wrong byte after a good character turns the piece back
// to Dos.
TEST(StandardConventions, FromTheText) {
    constexpr StandardConventions Dos = StandardConventions::Dos;
    constexpr StandardConventions Terminal = StandardConventions::Terminal;
    struct {
        const char* Name;
        std::string Text;
        StandardConventions Conventions;
    } cases[] = {
        {"plain text", "Hello\r\n", Dos},
        {"CP437 blocks", "\x1b[1;31m\xdb\xdb\xb2\xb1\xb0 \xc4\xc4\xbf\r\n", Dos},
        {"CP437 pairs that look like UTF-8 among others", "\xdb\xb2\xdb\xdb", Dos},
        {"16 colours and iCE", "\x1b[0;5;44;33m\x1b[?33hX", Dos},
        {"24-bit colour of PabloDraw's", "\x1b[1;255;0;0tX", Dos},
        {"OSC", "\x1b]8;;http://example.com/\x1b\\link\x1b]8;;\x1b\\", Terminal},
        {"DCS", "\x1bPCTerm:Font:0:AAAA\x1b\\", Terminal},
        {"256 colours", "\x1b[38;5;196mX", Terminal},
        {"24-bit background", "\x1b[0;48;2;1;2;3mX", Terminal},
        {"24-bit with colons", "\x1b[38:2:1:2:3mX", Terminal},
        {"a 38 alone", "\x1b[38mX", Dos},
        {"bright foreground", "\x1b[93mX", Terminal},
        {"bright background", "\x1b[1;104mX", Terminal},
        {"UTF-8 blocks", "\xe2\x96\x88\xe2\x96\x80 \xe2\x94\x80\r\n", Terminal},
        {"UTF-8 cut at the end", "\xe2\x96\x88\xe2\x96", Terminal},
        {"UTF-8 then CP437 bytes", "\xe2\x96\x88\xdb\xdb", Dos},
        {"an overlong form", "\xc0\xaf", Dos},
        {"a surrogate", "\xed\xa0\x80", Dos},
        {"the forms after 0x1A count for nothing", "X\x1a\x1b[38;5;1m", Dos},
    };
    for (const auto& c : cases) {
        // The rows all fail at the same line, so the trace is what names the one at fault.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Of(c.Text), c.Conventions);
    }
}

// This is a narrower question than the conventions: a piece can be Terminal by its sequences and
// still not be UTF-8 text.
TEST(StandardConventions, Utf8TextIsReadAsUtf8) {
    auto utf8 = [](const std::string& text) {
        return IsUtf8Text(reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<int>(text.size()));
    };
    EXPECT_TRUE(utf8("\x1b[31m\xe2\x96\x88\xe2\x96\x80\r\n"));
    EXPECT_FALSE(utf8("\x1b[38;5;1mplain"));        // terminal art, but ASCII
    EXPECT_FALSE(utf8("\xdb\xdb\xb2"));             // CP437
    EXPECT_TRUE(utf8("\xe2\x96\x88\x1a\xdb\xdb"));  // nothing counts after 0x1A
}

// Bright needs both a terminal's piece and no blink, so DOS art without blink gives false too. A 5
// has to be read by its place: in 38;5;196;48;5;12 both fives select the 256 colours, in
// 48;2;5;6;5 they are colour levels, but in 38;5;1;5 the colour is complete after the 1 and the
// last 5 is blink.
TEST(StandardConventions, BrightBackgroundsForATerminalsPieceThatNeverBlinks) {
    struct {
        const char* Name;
        std::string Text;
        bool Bright;
    } cases[] = {
        {"a terminal's piece", "\x1b[104mX", true},
        {"a 5 that says 256 colours follow", "\x1b[38;5;196;48;5;12mX", true},
        {"fives inside a 24-bit colour", "\x1b[48;2;5;6;5mX", true},
        {"blink", "\x1b[104m\x1b[5mX", false},
        {"rapid blink", "\x1b[1;6;104mX", false},
        {"a blink after a colour", "\x1b[38;5;1;5mX", false},
        {"DOS art", "\x1b[1;44mX", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const StandardReading reading =
            ReadingOfText(reinterpret_cast<const uint8_t*>(c.Text.data()),
                          static_cast<int>(c.Text.size()), false);
        EXPECT_EQ(reading.BrightBackgrounds, c.Bright);
    }
}

}  // namespace
