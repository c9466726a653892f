// The audio observer of command set B keyboards: one music level per captured block, sent while the sound-reactive
// mode is shown.
#pragma once

#include <atomic>

#include "lighting/AudioCapture.h"

namespace keltrane::lighting {

// Where the levels go: the program answers whether the light page is shown with
// the music flag (0x200) in the mode's light flags, and passes each level to the
// keyboard operations' music level (the device link's feature report).
class MusicLevelTarget {
 public:
  virtual ~MusicLevelTarget() = default;
  virtual bool MusicWanted() = 0;
  virtual void SendMusicLevel(int level) = 0;
};

class LevelReporter : public AudioCapture::IProxy {
 public:
  explicit LevelReporter(MusicLevelTarget& target) : m_target(target) {}

  // The level gain (LevelGainOfSlider of the light page's slider); any thread.
  void SetGain(float gain) { m_gain.store(gain); }

  void stopped() override {}
  // Sends the level of the block, or 0 for an empty block, while music is wanted.
  void data(const std::int16_t* samples, std::size_t count, int bytesPerFrame, int bitsPerSample,
            int channels) override;
  void format(const AudioFormat&) override {}

 private:
  MusicLevelTarget& m_target;
  std::atomic<float> m_gain{1.0f};
};

}  // namespace keltrane::lighting
