// The loudness level that sound-reactive keyboards of command set B get for every captured block.
#pragma once

#include <cstdint>
#include <span>

namespace keltrane::lighting {

// Blocks shorter than this carry no level: the level is read this many values from the end.
inline constexpr int kLevelProbeFromEnd = 10;

// The level gain of a light-page slider position (position / 50).
float LevelGainOfSlider(int sliderPosition);

// The level 0..255 of one captured block of 16-bit samples: the magnitude of the
// 10th value from the end, its high byte (0..128), times `gain`, capped at 255.
// A block of fewer than 10 values, an empty block and a negative or non-finite
// gain give 0.
int MusicLevelOf(std::span<const std::int16_t> block, float gain);

}  // namespace keltrane::lighting
