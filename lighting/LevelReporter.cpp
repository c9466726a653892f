// The set-B music level observer of the audio capture.
#include "lighting/LevelReporter.h"

#include <span>

#include "lighting/MusicLevel.h"

namespace keltrane::lighting {

void LevelReporter::data(const std::int16_t* samples, std::size_t count, int, int, int) {
  if (!m_target.MusicWanted()) return;
  int level = samples ? MusicLevelOf(std::span<const std::int16_t>(samples, count), m_gain.load()) : 0;
  m_target.SendMusicLevel(level);
}

}  // namespace keltrane::lighting
