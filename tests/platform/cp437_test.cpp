// The one UTF-8 codec and code page 437: a table of byte sequences and what
// they decode to, and every byte's glyph back to the byte.
#include "platform/machine/cp437.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, ATableOfSequences) {
    struct Case {
        const char* Name;
        std::string Bytes;
        Utf8Char::Kind What;
        size_t Length;
        uint32_t CodePoint;
        bool Canonical;
    };
    const Case cases[] = {
        {"ASCII", "a!", Utf8Char::Char, 1, 'a', true},
        {"two bytes", "\xc3\xa9", Utf8Char::Char, 2, 0xE9, true},
        {"three bytes", "\xe2\x94\x8c", Utf8Char::Char, 3, 0x250C, true},
        {"four bytes", "\xf0\x9f\x98\x80", Utf8Char::Char, 4, 0x1F600, true},
        {"overlong slash", "\xc0\xaf", Utf8Char::Char, 2, '/', false},
        {"surrogate", "\xed\xa0\x80", Utf8Char::Char, 3, 0xD800, false},
        {"past Unicode", "\xf4\x90\x80\x80", Utf8Char::Char, 4, 0x110000, false},
        {"a continuation byte leads nothing", "\x80x", Utf8Char::Invalid, 1, 0, false},
        {"a byte that leads nothing", "\xf8\x80", Utf8Char::Invalid, 1, 0, false},
        {"broken off by ASCII", "\xe2\x94x", Utf8Char::Invalid, 2, 0, false},
        {"ends inside", "\xe2\x94", Utf8Char::Short, 2, 0, false},
        {"nothing", "", Utf8Char::Short, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Utf8Char u = DecodeUtf8(c.Bytes);
        EXPECT_EQ(u.What, c.What);
        EXPECT_EQ(u.Length, c.Length);
        if (c.What == Utf8Char::Char) {
            EXPECT_EQ(u.CodePoint, c.CodePoint);
            EXPECT_EQ(Utf8Canonical(u.CodePoint, u.Length), c.Canonical);
        }
    }
}

// Every byte's glyph is one canonical UTF-8 character that leads back to the
// byte, but for 0 (drawn as a blank, which is the space's) and 0x7F (its
// house is never taken as the byte, which a PC types only as Ctrl-Backspace).
TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
    for (int b = 1; b < 256; b++) {
        SCOPED_TRACE(b);
        std::string glyph = Cp437ToUtf8(static_cast<uint8_t>(b));
        Utf8Char u = DecodeUtf8(glyph);
        ASSERT_EQ(u.What, Utf8Char::Char);
        EXPECT_EQ(u.Length, glyph.size());
        EXPECT_TRUE(Utf8Canonical(u.CodePoint, u.Length));
        EXPECT_EQ(UnicodeToCp437(u.CodePoint), b == 0x7F ? -1 : b);
    }
}
