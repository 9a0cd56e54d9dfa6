// The picture the video card sends to the monitor, drawn from the machine's
// video unit: text modes at the card's dot resolution with its ROM fonts,
// mode 0x13 at 320x200 through the DAC and the row stride. The window shows
// it and screenshots save it, so both show the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One pixel per dot, 3 bytes (red, green, blue) a pixel, rows from the top.
struct ScreenImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;
};

// Draws the current screen as it looks at the current machine time (blink
// and cursor phases follow the retrace count). False with a message when the
// fonts cannot be loaded.
bool RenderScreen(ScreenImage& image, std::string& error);
// The same at another machine time (a recording draws each retrace's frame).
bool RenderScreenAt(ScreenImage& image, uint64_t now, std::string& error);
// The 256 colours of the DAC as the picture shows them.
void DacColours(uint8_t colours[256][3]);

// Loads the card fonts (once; later calls only report the first outcome).
bool LoadFonts(std::string& error);
// The folder the font files are read from; the tests point it elsewhere.
void SetFontFolder(const std::string& folder);

bool WritePng(const std::string& path, const ScreenImage& image, std::string& error);
