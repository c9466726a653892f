// The colour palettes of the music visualizer: 21 numbered fills of a 256 x 64 image, and the integer HSV conversion.
#pragma once

#include <array>
#include <cstdint>

namespace keltrane::lighting {

inline constexpr int kImageColumns = 256;
inline constexpr int kImageRows = 64;
inline constexpr int kImagePixels = kImageColumns * kImageRows;
inline constexpr int kPaletteCount = 21;

// One 256 x 64 image, row-major (row 0 at the top), colours 0x00BBGGRR.
using Image = std::array<std::uint32_t, kImagePixels>;

// The channel value of a brightness 0..100 (100 -> 255); out-of-range input is clamped.
int BrightnessValue(int brightness);

// Integer hue-saturation-value conversion in 60 degree sectors: hue 0..359 (wrapped
// when outside), saturation and value 0..255 (clamped). Returns 0x00BBGGRR.
std::uint32_t HsvToColour(int hue, int saturation, int value);

// Fills `image` with palette `number` (0..20) at `brightness` (0..100) and hue phase
// `huePhase` (degrees, 0..360). An unknown number fills black and returns false.
// Fills the hue palettes from a table of angles built once per process.
bool FillPalette(int number, int brightness, float huePhase, Image& image);

}  // namespace keltrane::lighting
