// What the intro's effects rely on in its picture and palette.
#include "intro/picture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

int Component(int entry, int k) {
    return IntroPalette.Components[entry * 3 + k];
}

}  // namespace

TEST(IntroPicture, EntryZeroIsBlackAndOneToThreeAreTheStarGreys) {
    const int expected[4] = {0, 17, 30, 43};
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(Component(i, k), expected[i]) << "entry " << i;
}

TEST(IntroPicture, NoComponentIsAbove63SoSixtyFourFadeStepsReachBlack) {
    for (uint8_t c : IntroPalette.Components) EXPECT_LE(c, 63);
}

TEST(IntroPicture, NoPixelUsesAStarColour) {
    for (int i = 0; i < PictureBytes; i++) {
        ASSERT_FALSE(IntroPicture[i] >= 1 && IntroPicture[i] <= 3)
            << "pixel (" << i % PictureWidth << ", " << i / PictureWidth << ")";
    }
}

TEST(IntroPicture, TheCaptionRegionHoldsACaption) {
    int lit = 0;
    for (int y = CaptionRegion.Top; y <= CaptionRegion.Bottom; y++)
        for (int x = CaptionRegion.Left; x <= CaptionRegion.Right; x++)
            lit += IntroPicture[x + PictureWidth * y] != 0;
    EXPECT_GE(lit, 100);
}

TEST(IntroPicture, MostOfTheSkyIsBlackForTheStars) {
    int black = 0;
    for (int i = 0; i < 190 * PictureWidth; i++) black += IntroPicture[i] == 0;
    EXPECT_GE(black, 190 * PictureWidth * 4 / 10);
}

TEST(IntroPicture, UsesMostOfThePalette) {
    std::set<int> used(IntroPicture, IntroPicture + PictureBytes);
    EXPECT_GE(used.size(), 160u);
}
