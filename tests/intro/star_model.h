// The star field as the intro's rules describe it, for computing expected
// frames in the tests: the picture with its caption blanked, and stars that
// restore their pixel, move left by their speed and show only on black.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "intro/picture.h"

struct ModelStar {
    uint16_t Offset;
    uint8_t Speed;
};

// The stars after InitStars with the seed at 0: two draws per star.
inline std::vector<ModelStar> ModelStartingStars() {
    uint32_t seed = 0;
    auto draw = [&seed](uint32_t n) {
        seed = seed * 134775813u + 1u;
        return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
    };
    std::vector<ModelStar> stars(201);
    for (ModelStar& s : stars) {
        s.Offset = static_cast<uint16_t>(draw(65535));
        s.Speed = static_cast<uint8_t>(draw(3) + 1);
    }
    return stars;
}

struct StarFieldModel {
    std::vector<uint8_t> Screen = std::vector<uint8_t>(65536, 0);
    std::vector<ModelStar> Stars = ModelStartingStars();
    int Updates = 0;

    StarFieldModel() {
        std::memcpy(Screen.data(), IntroPicture, PictureBytes);
        for (int y = CaptionRegion.Top; y <= CaptionRegion.Bottom; y++)
            for (int x = CaptionRegion.Left; x <= CaptionRegion.Right; x++)
                Screen[x + PictureWidth * y] = 0;
    }

    static bool Visible(uint16_t o) { return o < 60800; }

    void Update() {
        for (ModelStar& s : Stars) {
            if (Visible(s.Offset)) Screen[s.Offset] = IntroPicture[s.Offset];
            s.Offset = static_cast<uint16_t>(s.Offset - s.Speed);
            if (Visible(s.Offset) && Screen[s.Offset] == 0) Screen[s.Offset] = s.Speed;
        }
        Updates++;
    }

    void UpdateTo(int updates) {
        while (Updates < updates) Update();
    }
};
