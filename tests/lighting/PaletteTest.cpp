// Palettes and the integer HSV conversion against hand-computed pixels.
#include <gtest/gtest.h>

#include "lighting/Palette.h"

namespace keltrane::lighting {
namespace {

std::uint32_t At(const Image& image, int row, int column) { return image[row * kImageColumns + column]; }

TEST(Hsv, SectorsAndEdges) {
  struct Case {
    int hue, saturation, value;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {0, 255, 255, 0x0000FF},    {30, 255, 255, 0x0080FF},  {60, 255, 255, 0x00FFFF},  {120, 255, 255, 0x00FF00},
      {180, 255, 255, 0xFFFF00},  {240, 255, 255, 0xFF0000}, {359, 255, 255, 0x0500FF}, {360, 255, 255, 0x0000FF},
      {-120, 255, 255, 0xFF0000}, {200, 0, 90, 0x5A5A5A},    {0, 255, 127, 0x00007F},   {0, 999, 999, 0x0000FF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HsvToColour(c.hue, c.saturation, c.value), c.colour) << c.hue << "/" << c.saturation << "/" << c.value;
  }
}

TEST(Palette, BrightnessValue) {
  EXPECT_EQ(BrightnessValue(100), 255);
  EXPECT_EQ(BrightnessValue(50), 127);
  EXPECT_EQ(BrightnessValue(0), 0);
  EXPECT_EQ(BrightnessValue(250), 255);
  EXPECT_EQ(BrightnessValue(-3), 0);
}

// Pixels of each palette at a given brightness and hue phase.
TEST(Palette, HandComputedPixels) {
  struct Case {
    int palette, brightness;
    float phase;
    int row, column;
    std::uint32_t colour;
  };
  const Case cases[] = {
      // solid colours, every channel scaled by value / 256
      {0, 100, 0, 10, 10, 0x000000},
      {1, 100, 0, 0, 0, 0xFEFEFE},
      {1, 50, 0, 63, 255, 0x7E7E7E},
      {3, 100, 0, 5, 7, 0x003FFE},
      {8, 100, 0, 5, 7, 0xFE003F},
      // gradient 9: first stop at the bottom row, last at row 1, middle stop half-way
      {9, 100, 0, 63, 3, 0x00FE00},
      {9, 100, 0, 32, 3, 0x00FEFE},
      {9, 100, 0, 1, 3, 0x0000FE},
      // row 0: first stop at the centre columns, last at both edges
      {9, 100, 0, 0, 128, 0x00FE00},
      {9, 100, 0, 0, 127, 0x00FE00},
      {9, 100, 0, 0, 255, 0x0000FE},
      {9, 100, 0, 0, 0, 0x0000FE},
      {13, 100, 0, 63, 0, 0x0000FE},
      {13, 100, 0, 1, 0, 0xFE00FE},
      {11, 50, 0, 1, 0, 0x7E7E7E},
      // palette 15: the sine across the columns, the same in every row
      {15, 100, 0, 0, 0, 0xEC0F7E},
      {15, 100, 0, 40, 64, 0x3E3EFC},
      {15, 100, 90, 63, 128, 0x3E3EFC},
      // 16: hue (256 - column + phase) mod 360
      {16, 100, 0, 0, 0, 0xFF0044},
      {16, 100, 0, 30, 16, 0xFF0000},
      {16, 100, 0, 63, 136, 0x00FF00},
      {16, 100, 120, 10, 16, 0x0000FF},
      {16, 50, 0, 10, 16, 0x7F0000},
      // 17 and 18: hue by angle around (128, 32) or (128, 64), plus the phase
      {17, 100, 0, 32, 200, 0xFFFF00},
      {17, 100, 0, 32, 0, 0x0000FF},
      {17, 100, 0, 0, 128, 0x00FF80},
      {17, 100, 0, 63, 0, 0x3C00FF},
      {17, 100, 60, 32, 200, 0xFF0000},
      {18, 100, 0, 0, 128, 0x00FF80},
      {18, 100, 0, 63, 0, 0x0000FF},
      // 19: the phase everywhere
      {19, 100, 240, 20, 20, 0xFF0000},
      {19, 50, 0, 0, 255, 0x00007F},
  };
  Image image;
  for (const Case& c : cases) {
    ASSERT_TRUE(FillPalette(c.palette, c.brightness, c.phase, image)) << c.palette;
    EXPECT_EQ(At(image, c.row, c.column), c.colour) << "palette " << c.palette << " brightness " << c.brightness
                                                    << " phase " << c.phase << " at " << c.row << "," << c.column;
  }
}

TEST(Palette, GradientFirstRowIsMirrored) {
  Image image;
  for (int palette = 9; palette <= 14; ++palette) {
    ASSERT_TRUE(FillPalette(palette, 100, 0, image));
    for (int column = 0; column < kImageColumns / 2; ++column) {
      ASSERT_EQ(At(image, 0, column), At(image, 0, kImageColumns - 1 - column)) << palette << " column " << column;
    }
  }
}

TEST(Palette, UniformPalettesAndUnknownNumbers) {
  Image sine;
  Image image;
  ASSERT_TRUE(FillPalette(15, 80, 33, sine));
  ASSERT_TRUE(FillPalette(20, 80, 33, image));
  for (std::uint32_t pixel : image) ASSERT_EQ(pixel, At(sine, 0, 1));

  image.fill(0x123456);
  EXPECT_FALSE(FillPalette(21, 100, 0, image));
  EXPECT_EQ(At(image, 5, 5), 0u);
  EXPECT_FALSE(FillPalette(-1, 100, 0, image));
}

}  // namespace
}  // namespace keltrane::lighting
