// Code page 437 and UTF-8: the one codec between the PC's bytes and the
// host's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The UTF-8 glyph of every byte, controls included.
const char* Cp437ToUtf8(uint8_t b);
// The byte whose glyph is the code point, or -1.
int UnicodeToCp437(uint32_t codepoint);

// One UTF-8 character at the start of some bytes, from its lead byte and
// continuation bytes (the form of the code point is not checked: see
// Utf8Canonical). Char: Length bytes encode CodePoint. Invalid: Length bytes
// are no character (a byte that leads none, or the bytes up to one that does
// not continue it). Short: the bytes end inside the character.
struct Utf8Char {
    enum Kind { Char, Invalid, Short } What = Invalid;
    size_t Length = 0;
    uint32_t CodePoint = 0;
};
Utf8Char DecodeUtf8(std::string_view bytes);
// Whether a code point decoded from length bytes is in its one true form:
// no overlong form, no surrogate, nothing past U+10FFFF.
bool Utf8Canonical(uint32_t codepoint, size_t length);
// Whether a character takes no cell of its own where a terminal shows text:
// a combining mark (it joins the character before), a variation selector, a
// zero-width space, joiner or mark of direction, the byte order mark.
bool ZeroWidthCharacter(uint32_t codepoint);
// Appends the UTF-8 form of a code point (below U+110000, not a surrogate).
void AppendUtf8(std::string& out, uint32_t codepoint);
