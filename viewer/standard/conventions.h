// Which conventions a piece of standard art was made for, from its text:
// art made for a terminal shows the terminal's own forms (control strings,
// 256 and 24-bit colours, the bright colours 90-97 and 100-107, or text in
// UTF-8), art made for DOS shows none of them. Pure: bytes in, the answer out.
#pragma once

#include <cstdint>

#include "viewer/standard/standard.h"

// How far into a piece's text the conventions are looked for.
inline constexpr int ConventionsReach = 65536;

// Terminal when the text holds OSC or DCS, SGR 38 or 48 with 5 or 2, SGR
// 90-97 or 100-107, or is valid UTF-8 with characters beyond ASCII (a
// character cut by the text's end counts as valid); else DOS. The text ends
// at 0x1A.
StandardConventions ConventionsOfText(const uint8_t* text, int length);
// Whether the text (up to 0x1A) is valid UTF-8 with characters beyond ASCII,
// a character cut by the text's end counting as valid: such a piece is read
// as UTF-8.
bool IsUtf8Text(const uint8_t* text, int length);

// How a piece is read. A terminal sets a bright background with 100-107 or
// 48;5;8-15 and blinks only with SGR 5 or 6, while the card has one bit for
// both: a terminal's piece that never blinks gets the card's iCE colours
// (BrightBackgrounds), so that its bright backgrounds show as its artist saw
// them; one that blinks keeps the blink and shows those backgrounds dark.
struct StandardReading {
    StandardConventions Conventions = StandardConventions::Dos;
    bool Utf8 = false;
    bool BrightBackgrounds = false;
};
// The reading of a piece's text (its first ConventionsReach bytes will do)
// by what it shows, or by the terminal's conventions whatever it shows when
// asked. (A piece with SAUCE is DOS art in code page 437 unless the
// terminal's conventions are asked for: its callers know.)
StandardReading ReadingOfText(const uint8_t* text, int length, bool terminal);
