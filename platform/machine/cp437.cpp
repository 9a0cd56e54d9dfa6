// Code page 437: the glyph of every byte, the control bytes 0x00-0x1F and
// 0x7F included, as UTF-8, and the way back from a Unicode code point.
#include "platform/machine/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

const char* const Glyphs[256] = {
    " ",
    "\xe2\x98\xba",
    "\xe2\x98\xbb",
    "\xe2\x99\xa5",
    "\xe2\x99\xa6",
    "\xe2\x99\xa3",
    "\xe2\x99\xa0",
    "\xe2\x80\xa2",
    "\xe2\x97\x98",
    "\xe2\x97\x8b",
    "\xe2\x97\x99",
    "\xe2\x99\x82",
    "\xe2\x99\x80",
    "\xe2\x99\xaa",
    "\xe2\x99\xab",
    "\xe2\x98\xbc",
    "\xe2\x96\xba",
    "\xe2\x97\x84",
    "\xe2\x86\x95",
    "\xe2\x80\xbc",
    "\xc2\xb6",
    "\xc2\xa7",
    "\xe2\x96\xac",
    "\xe2\x86\xa8",
    "\xe2\x86\x91",
    "\xe2\x86\x93",
    "\xe2\x86\x92",
    "\xe2\x86\x90",
    "\xe2\x88\x9f",
    "\xe2\x86\x94",
    "\xe2\x96\xb2",
    "\xe2\x96\xbc",
    " ",
    "!",
    "\x22",
    "#",
    "$",
    "%",
    "&",
    "'",
    "(",
    ")",
    "*",
    "+",
    ",",
    "-",
    ".",
    "/",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    ":",
    ";",
    "<",
    "=",
    ">",
    "?",
    "@",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "[",
    "\x5c",
    "]",
    "^",
    "_",
    "`",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "{",
    "|",
    "}",
    "~",
    "\xe2\x8c\x82",
    "\xc3\x87",
    "\xc3\xbc",
    "\xc3\xa9",
    "\xc3\xa2",
    "\xc3\xa4",
    "\xc3\xa0",
    "\xc3\xa5",
    "\xc3\xa7",
    "\xc3\xaa",
    "\xc3\xab",
    "\xc3\xa8",
    "\xc3\xaf",
    "\xc3\xae",
    "\xc3\xac",
    "\xc3\x84",
    "\xc3\x85",
    "\xc3\x89",
    "\xc3\xa6",
    "\xc3\x86",
    "\xc3\xb4",
    "\xc3\xb6",
    "\xc3\xb2",
    "\xc3\xbb",
    "\xc3\xb9",
    "\xc3\xbf",
    "\xc3\x96",
    "\xc3\x9c",
    "\xc2\xa2",
    "\xc2\xa3",
    "\xc2\xa5",
    "\xe2\x82\xa7",
    "\xc6\x92",
    "\xc3\xa1",
    "\xc3\xad",
    "\xc3\xb3",
    "\xc3\xba",
    "\xc3\xb1",
    "\xc3\x91",
    "\xc2\xaa",
    "\xc2\xba",
    "\xc2\xbf",
    "\xe2\x8c\x90",
    "\xc2\xac",
    "\xc2\xbd",
    "\xc2\xbc",
    "\xc2\xa1",
    "\xc2\xab",
    "\xc2\xbb",
    "\xe2\x96\x91",
    "\xe2\x96\x92",
    "\xe2\x96\x93",
    "\xe2\x94\x82",
    "\xe2\x94\xa4",
    "\xe2\x95\xa1",
    "\xe2\x95\xa2",
    "\xe2\x95\x96",
    "\xe2\x95\x95",
    "\xe2\x95\xa3",
    "\xe2\x95\x91",
    "\xe2\x95\x97",
    "\xe2\x95\x9d",
    "\xe2\x95\x9c",
    "\xe2\x95\x9b",
    "\xe2\x94\x90",
    "\xe2\x94\x94",
    "\xe2\x94\xb4",
    "\xe2\x94\xac",
    "\xe2\x94\x9c",
    "\xe2\x94\x80",
    "\xe2\x94\xbc",
    "\xe2\x95\x9e",
    "\xe2\x95\x9f",
    "\xe2\x95\x9a",
    "\xe2\x95\x94",
    "\xe2\x95\xa9",
    "\xe2\x95\xa6",
    "\xe2\x95\xa0",
    "\xe2\x95\x90",
    "\xe2\x95\xac",
    "\xe2\x95\xa7",
    "\xe2\x95\xa8",
    "\xe2\x95\xa4",
    "\xe2\x95\xa5",
    "\xe2\x95\x99",
    "\xe2\x95\x98",
    "\xe2\x95\x92",
    "\xe2\x95\x93",
    "\xe2\x95\xab",
    "\xe2\x95\xaa",
    "\xe2\x94\x98",
    "\xe2\x94\x8c",
    "\xe2\x96\x88",
    "\xe2\x96\x84",
    "\xe2\x96\x8c",
    "\xe2\x96\x90",
    "\xe2\x96\x80",
    "\xce\xb1",
    "\xc3\x9f",
    "\xce\x93",
    "\xcf\x80",
    "\xce\xa3",
    "\xcf\x83",
    "\xc2\xb5",
    "\xcf\x84",
    "\xce\xa6",
    "\xce\x98",
    "\xce\xa9",
    "\xce\xb4",
    "\xe2\x88\x9e",
    "\xcf\x86",
    "\xce\xb5",
    "\xe2\x88\xa9",
    "\xe2\x89\xa1",
    "\xc2\xb1",
    "\xe2\x89\xa5",
    "\xe2\x89\xa4",
    "\xe2\x8c\xa0",
    "\xe2\x8c\xa1",
    "\xc3\xb7",
    "\xe2\x89\x88",
    "\xc2\xb0",
    "\xe2\x88\x99",
    "\xc2\xb7",
    "\xe2\x88\x9a",
    "\xe2\x81\xbf",
    "\xc2\xb2",
    "\xe2\x96\xa0",
    "\xc2\xa0",
};

uint32_t GlyphCodePoint(int b) {
    return DecodeUtf8(Glyphs[b]).CodePoint;
}

}  // namespace

Utf8Char DecodeUtf8(std::string_view bytes) {
    if (bytes.empty()) return Utf8Char{Utf8Char::Short, 0, 0};
    auto b = static_cast<uint8_t>(bytes[0]);
    if (b < 0x80) return Utf8Char{Utf8Char::Char, 1, b};
    size_t extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    if (extra == 0) return Utf8Char{Utf8Char::Invalid, 1, 0};
    uint32_t cp = b & (0x3F >> extra);
    for (size_t k = 1; k <= extra; k++) {
        if (k >= bytes.size()) return Utf8Char{Utf8Char::Short, k, 0};
        auto c = static_cast<uint8_t>(bytes[k]);
        if ((c & 0xC0) != 0x80) return Utf8Char{Utf8Char::Invalid, k, 0};
        cp = cp << 6 | (c & 0x3F);
    }
    return Utf8Char{Utf8Char::Char, extra + 1, cp};
}

bool Utf8Canonical(uint32_t cp, size_t length) {
    constexpr uint32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
    return length >= 1 && length <= 4 && cp >= Least[length] && !(cp >= 0xD800 && cp < 0xE000) &&
           cp <= 0x10FFFF;
}

bool ZeroWidthCharacter(uint32_t cp) {
    struct Range {
        uint32_t First, Last;
    };
    static constexpr Range ZeroWidth[] = {
        {0x0300, 0x036F},    // combining diacritical marks
        {0x0483, 0x0489},    // Cyrillic combining marks
        {0x1AB0, 0x1AFF},    // combining diacritical marks extended
        {0x1DC0, 0x1DFF},    // combining diacritical marks supplement
        {0x200B, 0x200F},    // zero-width space, non-joiner and joiner; marks of direction
        {0x202A, 0x202E},    // embeddings and overrides of direction
        {0x2060, 0x206F},    // word joiner, invisible operators, isolates
        {0x20D0, 0x20FF},    // combining marks for symbols (the keycap)
        {0xFE00, 0xFE0F},    // variation selectors (text or emoji presentation)
        {0xFE20, 0xFE2F},    // combining half marks
        {0xFEFF, 0xFEFF},    // byte order mark, zero-width no-break space
        {0xE0000, 0xE007F},  // tags
        {0xE0100, 0xE01EF},  // variation selectors supplement
    };
    for (const Range& r : ZeroWidth)
        if (cp >= r.First && cp <= r.Last) return true;
    return false;
}

const char* Cp437ToUtf8(uint8_t b) {
    return Glyphs[b];
}

int UnicodeToCp437(uint32_t codepoint) {
    if (codepoint >= 0x20 && codepoint < 0x7F) return static_cast<int>(codepoint);
    // The glyphs of 0x80-0xFF and of the controls, by code point (0x80 up
    // first, so that a code point two bytes share leads to the upper one),
    // worked out once: UTF-8 art asks for each of its characters.
    struct Entry {
        uint32_t CodePoint;
        int Byte;
    };
    static const std::array<Entry, 128 + 31> table = [] {
        std::array<Entry, 128 + 31> t{};
        size_t n = 0;
        for (int b = 0x80; b < 0x100; b++) t[n++] = {GlyphCodePoint(b), b};
        for (int b = 1; b < 0x20; b++) t[n++] = {GlyphCodePoint(b), b};
        std::stable_sort(t.begin(), t.end(),
                         [](const Entry& a, const Entry& b) { return a.CodePoint < b.CodePoint; });
        return t;
    }();
    const auto at = std::lower_bound(table.begin(), table.end(), codepoint,
                                     [](const Entry& e, uint32_t cp) { return e.CodePoint < cp; });
    return at != table.end() && at->CodePoint == codepoint ? at->Byte : -1;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    const int extra = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
    out += static_cast<char>((0xFF00 >> (extra + 1) & 0xFF) | cp >> (6 * extra));
    for (int k = extra - 1; k >= 0; k--) out += static_cast<char>(0x80 | (cp >> (6 * k) & 0x3F));
}
