// A menu-like text screen drawn through the console, shared by the window
// probe and the in-process tests: a title bar, a double frame around a list
// whose third line is highlighted, the 256 glyphs and a blinking word.
#pragma once

#include <cstdint>

inline constexpr uint8_t TestScreenAttr = 0x1F;     // white on blue
inline constexpr uint8_t TestTitleAttr = 0x4E;      // yellow on red
inline constexpr uint8_t TestHighlightAttr = 0x3F;  // white on cyan
inline constexpr uint8_t TestBlinkAttr = 0x8E;      // blinking yellow on black
inline constexpr int TestListTop = 5;               // first list row
inline constexpr int TestHighlightRow = 7;
inline constexpr int TestGlyphTop = 15;  // rows 15-22: 32 glyphs a row from column 9, on black
inline constexpr int TestBlinkRow = 24;

void DrawTestScreen();
