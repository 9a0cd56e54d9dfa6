// The run of the intro: the text screen fades out, the picture unfolds in the
// 320x200 mode, a star field moves left over its black pixels until a key is
// pressed, the caption is wiped in, the screen fades to black and the credits
// stand on the text screen. Everything is paced by the vertical retrace.
#pragma once

#include <cstdint>

inline constexpr int StarCount = 201;

// A star's linear frame buffer position (x + 320 * y, modulo 65,536) and its
// speed 1 to 3, which is also its palette index: faster stars are brighter.
struct __attribute__((packed)) Star {
    uint16_t Offset;
    uint8_t Speed;
};
static_assert(sizeof(Star) == 3, "a star is three bytes, the table 603");

struct IntroState {
    Star* StarTable = nullptr;  // StarCount stars, from the heap for the run
    uint32_t RandomSeed = 0;    // the generator's state; 0 at start, set by nothing else
};
extern IntroState Intro;

// 0 <= result < n: the top of the 48-bit product of the new seed and n.
uint16_t Random(uint16_t n);
// Every star gets an offset 0 to 65,534, then a speed, from Random.
void InitStars();
// Rows 0 to 189: not the caption rows nor the bytes after the picture.
bool StarVisible(uint16_t o);
// One frame: every star restores its pixel, moves and is drawn if it lands
// on a black pixel.
void UpdateStars();
void ClearCaption();
// Steps the row stride from 0 to 40, one new value every second retrace.
void UnfoldPicture();
// Reveals the caption column by column, one column a retrace.
void WipeInCaption();
// 64 retraces, each lowering every DAC component above 0 by one.
void FadeToBlack();

// The whole sequence, from the star table's allocation to the credits.
void RunIntro();
