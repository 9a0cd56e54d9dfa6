// Reading pictures back in the tests, and the reference glyphs they are
// checked against: the fonts-pc package's 9-dot VGA font, rasterised here on
// its own, independently of the renderer.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/host/render.h"

using Colour = std::array<int, 3>;

// The standard text colours 0-15 as 8-bit red, green, blue.
Colour TextColour(int colour);

// False when the file is not a PNG that can be read.
bool ReadPng(const std::string& path, ScreenImage& image);
Colour PixelAt(const ScreenImage& image, int x, int y);

// The 16 scan lines of a character of the VGA's 9x16 font as '#' and '.'.
std::vector<std::string> NineDotGlyph(uint8_t character);
