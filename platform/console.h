// The text console: an 80-column colour text screen with a window and a
// cursor, the keyboard and a millisecond delay. Positions are 1-based and,
// except for SetWindow, relative to the current window.
#pragma once

#include <cstdint>

#include "platform/shortstring.h"

// Text modes for SetTextMode and LastMode.
inline constexpr uint16_t ModeColor80 = 3;  // 80x25 colour text
inline constexpr uint16_t ModeFont8x8 =
    256;  // added to a mode: 8x8 font, 43 rows on EGA, 50 on VGA

// The colour text attribute: foreground 0-15 in bits 0-3, background 0-7 in
// bits 4-6, blink in bit 7.
using TextAttributeByte = uint8_t;

// 3 = 80x25 colour; 259 = 80 columns with the 8x8 font. Clears the screen,
// loads the default palette, puts the cursor top left in its default shape,
// makes the window the whole screen and restores the start-up attribute.
void SetTextMode(uint16_t mode);
// The mode in force, plus 256 when the screen has more than 25 rows.
uint16_t LastMode();

// Screen coordinates; ignored unless 1 <= x1 <= x2 <= columns and
// 1 <= y1 <= y2 <= rows. The cursor goes to 1,1 of the new window.
void SetWindow(int x1, int y1, int x2, int y2);
void ClearWindow();
void ClearToEndOfLine();
// Ignored outside the window (0 included).
void GotoXY(int x, int y);
int WhereX();
int WhereY();

// Foreground := c mod 16; blink set when c >= 16, else cleared.
void SetTextColor(int color);
// Background := c mod 8; foreground and blink kept.
void SetTextBackground(int color);
TextAttributeByte TextAttribute();
void SetTextAttribute(TextAttributeByte attribute);

// When true every glyph WriteChar draws first waits for the horizontal retrace.
bool CheckSnow();
void SetCheckSnow(bool on);

// 7 beeps, 8 moves left (not past column 1), 10 moves down, 13 to column 1;
// any other byte is drawn as its glyph and the cursor advances, wrapping at
// the window's right edge and scrolling at its bottom.
void WriteChar(uint8_t b);
// The bytes one after another as WriteChar writes them, in one step: a run of
// glyphs goes into text memory row by row.
void WriteBlock(const uint8_t* bytes, int length);
void WriteText(const String255& text);
void WriteLine(const String255& text);  // the text, then 13, 10
void WriteLine();                       // just 13, 10

// Reads an edited line at the cursor; the caller gets it without its end.
String255 ReadLine();

// True while a key waits; takes nothing.
bool KeyPressed();
// Waits for a key and returns its byte; an extended key gives 0 and then its
// scan code at the next call.
uint8_t ReadKey();

// Waits ms milliseconds; 0 returns at once.
void Delay(uint16_t ms);
