// The intro's one asset: a 320x200 picture of palette indices, rows top to
// bottom, pixel (x, y) at byte x + 320 * y, and its 256-entry palette. Both
// are made at build time from intro/picture.png.
//
// Entry 0 is black and the only colour stars are drawn over; entries 1 to 3
// are the star greys and no pixel uses them; no component is above 63.
#pragma once

#include <cstdint>

#include "platform/services.h"

inline constexpr int PictureWidth = 320;
inline constexpr int PictureHeight = 200;
inline constexpr int PictureBytes = PictureWidth * PictureHeight;

extern const uint8_t IntroPicture[PictureBytes];
extern const Palette IntroPalette;

// The caption in the bottom right corner: blank while the stars fly, wiped
// in after the key. Stars never enter its rows.
struct PictureRegion {
    uint16_t Left, Top, Right, Bottom;
};
inline constexpr PictureRegion CaptionRegion{170, 190, 319, 199};
