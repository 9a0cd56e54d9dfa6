// Code page 437 and UTF-8: the one codec between the PC's bytes and the
// host's text.
#pragma once

#include <cstdint>

// The UTF-8 glyph of every byte, controls included.
const char* Cp437ToUtf8(uint8_t b);
// The byte whose glyph is the code point, or -1.
int UnicodeToCp437(uint32_t codepoint);
