// The intro's direct VGA access: the DAC through its index and data ports,
// the CRTC Offset register (the display's row stride) and the mode 0x13
// frame buffer. Retrace waits and mode sets come from the platform.
#pragma once

#include <cstdint>

struct DacColour {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

// Right after a retrace begins, the whole IntroPalette from entry 0.
void LoadIntroPalette();
DacColour ReadDacEntry(uint8_t i);
void WriteDacEntry(uint8_t i, uint8_t red, uint8_t green, uint8_t blue);
// Right after a retrace begins, the row stride in units of 8 bytes: row r
// starts at frame buffer byte 8 * v * r. Mode 0x13 has 40.
void SetCrtcOffset(uint8_t v);
// Frame buffer byte (x + 320 * y) mod 65,536, in 16-bit arithmetic, no clipping.
void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
// Waits until no retrace is in progress, then x1 to x2 inclusive of row y;
// nothing is drawn when x1 > x2, but the wait still happens.
void HorizontalLine(uint16_t x1, uint16_t x2, uint16_t y, uint8_t colour);
