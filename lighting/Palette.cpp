// The visualizer's palettes and the integer HSV conversion.
#include "lighting/Palette.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace keltrane::lighting {
namespace {

constexpr int kHalfColumns = kImageColumns / 2;

int Red(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

// Scales every channel by value / 256 (value = BrightnessValue of the brightness).
std::uint32_t Scale(std::uint32_t c, int value) {
  return Rgb(Red(c) * value / 256, Green(c) * value / 256, Blue(c) * value / 256);
}

// Colour at position `pos` of `span` steps along the stops, linearly between neighbours.
std::uint32_t GradientAt(const std::vector<std::uint32_t>& stops, int pos, int span) {
  int segments = static_cast<int>(stops.size()) - 1;
  int scaled = pos * segments;  // in units of 1/span of a segment
  int seg = std::min(scaled / span, segments - 1);
  int within = scaled - seg * span;  // 0..span
  std::uint32_t a = stops[seg];
  std::uint32_t b = stops[seg + 1];
  auto mix = [&](int x, int y) { return x + (y - x) * within / span; };
  return Rgb(mix(Red(a), Red(b)), mix(Green(a), Green(b)), mix(Blue(a), Blue(b)));
}

// Gradients: rows 1..63 run from the first stop at the bottom row to the last at
// row 1; row 0 spreads the stops over the columns, the right half from the centre
// outwards and the left half its mirror image.
void FillGradient(const std::vector<std::uint32_t>& stops, int value, Image& image) {
  for (int row = 1; row < kImageRows; ++row) {
    std::uint32_t c = Scale(GradientAt(stops, kImageRows - 1 - row, kImageRows - 2), value);
    std::fill_n(image.begin() + row * kImageColumns, kImageColumns, c);
  }
  for (int column = kHalfColumns; column < kImageColumns; ++column) {
    std::uint32_t c = Scale(GradientAt(stops, column - kHalfColumns, kHalfColumns - 1), value);
    image[column] = c;
    image[kImageColumns - 1 - column] = c;
  }
}

// Palette 15's colour at one column.
std::uint32_t SineColour(int column, int value, float huePhase) {
  int step = static_cast<int>(static_cast<float>(column) * 1.4117647f - huePhase) % 360;
  float theta = static_cast<float>(step) / 360.0f * 2.0f * 3.14f;
  auto channel = [&](float angle) { return value * static_cast<int>((std::sin(angle) + 1.0f) * 127.0f) / 256; };
  return Rgb(channel(theta), channel(theta - 2.0933335f), channel(theta + 2.0933335f));
}

// Angle in whole degrees (0..359) of every pixel around (column 128, row `centreRow`).
std::vector<int> AngleTable(int centreRow) {
  std::vector<int> table(kImagePixels);
  for (int row = 0; row < kImageRows; ++row) {
    for (int column = 0; column < kImageColumns; ++column) {
      double degrees = std::atan2(row - centreRow, column - kHalfColumns) * 180.0 / M_PI;
      table[row * kImageColumns + column] = static_cast<int>(degrees + 180.0) % 360;
    }
  }
  return table;
}

}  // namespace

int BrightnessValue(int brightness) {
  // Computed in float: 100 x 2.55 rounds to exactly 255 there (in double it stays below).
  return static_cast<int>(static_cast<float>(std::clamp(brightness, 0, 100)) * 2.55f);
}

std::uint32_t HsvToColour(int hue, int saturation, int value) {
  hue = ((hue % 360) + 360) % 360;
  saturation = std::clamp(saturation, 0, 255);
  value = std::clamp(value, 0, 255);
  if (saturation == 0) return Rgb(value, value, value);
  int sector = hue / 60;
  int f = hue % 60;
  int p = value * (255 - saturation) / 255;
  int q = value * (255 - saturation * f / 60) / 255;
  int t = value * (255 - saturation * (60 - f) / 60) / 255;
  switch (sector) {
    case 0:
      return Rgb(value, t, p);
    case 1:
      return Rgb(q, value, p);
    case 2:
      return Rgb(p, value, t);
    case 3:
      return Rgb(p, q, value);
    case 4:
      return Rgb(t, p, value);
    default:
      return Rgb(value, p, q);
  }
}

bool FillPalette(int number, int brightness, float huePhase, Image& image) {
  static const std::vector<int> kAroundCentre = AngleTable(32);
  static const std::vector<int> kAroundBottom = AngleTable(64);
  static const std::array<std::uint32_t, 9> kSolid{0x000000, 0xFFFFFF, 0x0000FF, 0x0040FF, 0x00FFFF,
                                                   0x00FF00, 0xFFFF00, 0xFF0000, 0xFF0040};
  static const std::array<std::vector<std::uint32_t>, 6> kGradients{{
      {0x00FF00, 0x00FFFF, 0x0000FF},
      {0x00FF00, 0xFFFFFF, 0x0000FF},
      {0xFF0000, 0xFFFF00, 0xFFFFFF},
      {0x0000FF, 0xFFFFFF, 0xFF0000},
      {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF},
      {0xFF00FF, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF},
  }};
  if (!std::isfinite(huePhase)) huePhase = 0.0f;
  int value = BrightnessValue(brightness);
  int phase = static_cast<int>(huePhase);
  if (number >= 0 && number < static_cast<int>(kSolid.size())) {
    image.fill(Scale(kSolid[number], value));
    return true;
  }
  if (number >= 9 && number <= 14) {
    FillGradient(kGradients[number - 9], value, image);
    return true;
  }
  switch (number) {
    case 15:
      for (int column = 0; column < kImageColumns; ++column) {
        std::uint32_t c = SineColour(column, value, huePhase);
        for (int row = 0; row < kImageRows; ++row) image[row * kImageColumns + column] = c;
      }
      return true;
    case 16:
      for (int column = 0; column < kImageColumns; ++column) {
        std::uint32_t c =
            HsvToColour(static_cast<int>(256.0f - static_cast<float>(column) + huePhase) % 360, 255, value);
        for (int row = 0; row < kImageRows; ++row) image[row * kImageColumns + column] = c;
      }
      return true;
    case 17:
    case 18: {
      // One conversion per hue instead of one per pixel.
      std::array<std::uint32_t, 360> hues;
      for (int hue = 0; hue < 360; ++hue) hues[hue] = HsvToColour(hue, 255, value);
      const std::vector<int>& angles = number == 17 ? kAroundCentre : kAroundBottom;
      const int shift = ((phase % 360) + 360) % 360;
      for (int i = 0; i < kImagePixels; ++i) image[i] = hues[(angles[i] + shift) % 360];
      return true;
    }
    case 19:
      image.fill(HsvToColour(phase, 255, value));
      return true;
    case 20:
      image.fill(SineColour(1, value, huePhase));
      return true;
    default:
      image.fill(0);
      return false;
  }
}

}  // namespace keltrane::lighting
