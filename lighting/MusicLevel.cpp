// The music level of command set B keyboards.
#include "lighting/MusicLevel.h"

#include <cmath>
#include <cstdlib>

namespace keltrane::lighting {

float LevelGainOfSlider(int sliderPosition) { return static_cast<float>(sliderPosition) / 50.0f; }

int MusicLevelOf(std::span<const std::int16_t> block, float gain) {
  if (block.size() < static_cast<std::size_t>(kLevelProbeFromEnd)) return 0;
  if (!std::isfinite(gain) || gain <= 0.0f) return 0;
  int sample = block[block.size() - kLevelProbeFromEnd];
  int value = (std::abs(sample) & 0xFFFF) >> 8;
  float scaled = static_cast<float>(value) * gain;
  if (scaled >= 255.0f) return 255;
  return static_cast<int>(scaled);
}

}  // namespace keltrane::lighting
