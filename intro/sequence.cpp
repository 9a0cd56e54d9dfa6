#include "intro/sequence.h"

#include <cstdlib>
#include <cstring>

#include "intro/picture.h"
#include "intro/vga.h"
#include "platform/console.h"
#include "platform/services.h"

IntroState Intro;

namespace {

// Offsets below this lie in rows 0 to 189.
constexpr uint16_t FirstHiddenOffset = 190 * PictureWidth;

void WaitForKey() {
    do {
        WaitRetrace();
        UpdateStars();
    } while (!KeyPressed());
}

void WriteCredits() {
    WriteLine("Coded by: Quell");
    WriteLine("   \xF4");
    WriteLine(" M o r v i k  ");
    WriteLine("   \xF5");
}

}  // namespace

uint16_t Random(uint16_t n) {
    Intro.RandomSeed = Intro.RandomSeed * 134775813u + 1u;
    return static_cast<uint16_t>((static_cast<uint64_t>(Intro.RandomSeed) * n) >> 32);
}

void InitStars() {
    for (int i = 0; i < StarCount; i++) {
        Star& star = Intro.StarTable[i];
        star.Offset = Random(65535);
        star.Speed = static_cast<uint8_t>(Random(3) + 1);
    }
}

bool StarVisible(uint16_t o) {
    return o < FirstHiddenOffset;
}

void UpdateStars() {
    FrameBuffer& screen = VideoMemory();
    for (int i = 0; i < StarCount; i++) {
        Star& star = Intro.StarTable[i];
        // The old pixel comes back from the picture whether or not the star was drawn there.
        if (StarVisible(star.Offset)) screen.Bytes[star.Offset] = IntroPicture[star.Offset];
        star.Offset = static_cast<uint16_t>(star.Offset - star.Speed);
        // Only black pixels get a star: never the picture, never another star.
        if (screen.Bytes[star.Offset] == 0 && StarVisible(star.Offset))
            screen.Bytes[star.Offset] = star.Speed;
    }
}

void ClearCaption() {
    for (uint16_t y = CaptionRegion.Top; y <= CaptionRegion.Bottom; y++)
        HorizontalLine(CaptionRegion.Left, CaptionRegion.Right, y, 0);
}

void UnfoldPicture() {
    for (int i = 0; i <= 80; i++) {
        WaitRetrace();
        SetCrtcOffset(static_cast<uint8_t>(i / 2));
    }
}

void WipeInCaption() {
    for (uint16_t x = CaptionRegion.Left; x <= CaptionRegion.Right; x++) {
        // Each row's rest is smeared with the colour of the newest column.
        for (uint16_t y = CaptionRegion.Top; y <= CaptionRegion.Bottom; y++)
            HorizontalLine(x, CaptionRegion.Right, y, IntroPicture[x + PictureWidth * y]);
        WaitRetrace();
    }
}

void FadeToBlack() {
    for (int step = 0; step < 64; step++) {
        WaitRetrace();
        for (int i = 0; i < 256; i++) {
            DacColour c = ReadDacEntry(static_cast<uint8_t>(i));
            if (c.Red > 0) c.Red--;
            if (c.Green > 0) c.Green--;
            if (c.Blue > 0) c.Blue--;
            WriteDacEntry(static_cast<uint8_t>(i), c.Red, c.Green, c.Blue);
        }
    }
}

void RunIntro() {
    Intro.StarTable = static_cast<Star*>(std::malloc(StarCount * sizeof(Star)));
    if (!Intro.StarTable) RuntimeError(1, "not enough memory for the star table");
    FadeToBlack();
    SetVideoMode(GraphicsMode);
    LoadIntroPalette();
    InitStars();
    // Every displayed row shows the picture's first row until the unfold.
    SetCrtcOffset(0);
    std::memcpy(VideoMemory().Bytes, IntroPicture, PictureBytes);
    ClearCaption();
    UpdateStars();
    UnfoldPicture();
    WaitForKey();
    ReadKey();
    WipeInCaption();
    FadeToBlack();
    SetVideoMode(TextMode);
    std::free(Intro.StarTable);
    Intro.StarTable = nullptr;
    WriteCredits();
}
