// Switching the live lighting engines with the light page, and the colours the live lighting frame reads.
#include "lighting/LiveLighting.h"

#include "device/ProtocolConstants.h"

namespace keltrane::lighting {

LiveLighting::LiveLighting(LightPageState& page, std::function<void(int)> sendLevel, LiveLightingOptions options)
    : m_page(page),
      m_sendLevel(std::move(sendLevel)),
      m_options(std::move(options)),
      m_screen(ScreenLightOptions{m_options.screen, m_options.display, m_options.portalBus, m_options.settingsName}),
      m_periodMs(m_options.audioPeriodMs) {}

LiveLighting::~LiveLighting() { Stop(); }

void LiveLighting::Start(int matrixRows, int matrixColumns, bool levelReporting) {
  Stop();
  if (matrixRows <= 0 || matrixColumns <= 0) return;
  {
    std::lock_guard lock(m_mutex);
    m_rows = matrixRows;
    m_columns = matrixColumns;
    m_map = MakeSamplingMap(matrixRows, matrixColumns);
    m_levelReporting = levelReporting;
  }
  m_visualizer.Start();
  m_screen.Start(matrixColumns, matrixRows);
  Refresh();
}

void LiveLighting::Refresh() {
  const bool shown = m_page.LightPageShown();
  const int flags = m_page.LightFlags();
  const bool music = shown && (flags & lightbit::kMusic) != 0;
  const bool screen = shown && (flags & lightbit::kScreen) != 0;
  bool levelReporting = false;
  bool started = false;
  {
    std::lock_guard lock(m_mutex);
    levelReporting = m_levelReporting;
    started = m_rows > 0;
  }
  m_visualizer.SetEnabled(started && music && !levelReporting);
  m_screen.SetEnabled(started && screen);

  const bool wantCapture = started && music;
  const SampleKind kind = levelReporting ? SampleKind::kInt16 : SampleKind::kFloat;
  std::unique_ptr<AudioCapture> ended;
  {
    std::lock_guard lock(m_mutex);
    if (m_capture && (!wantCapture || m_capture->Kind() != kind)) ended = std::move(m_capture);
  }
  ended.reset();  // waits for the capture thread outside the lock its observer may take
  if (!wantCapture) return;
  std::lock_guard lock(m_mutex);
  if (m_capture) return;
  AudioCapture::IProxy& observer = levelReporting ? static_cast<AudioCapture::IProxy&>(m_levels) : m_feed;
  m_capture = std::make_unique<AudioCapture>(observer, kind, m_periodMs, m_options.audioServer);
  if (m_options.scheduling) m_capture->SetScheduling(*m_options.scheduling);
  m_capture->Start();
}

void LiveLighting::Stop() {
  std::unique_ptr<AudioCapture> ended;
  {
    std::lock_guard lock(m_mutex);
    ended = std::move(m_capture);
    m_rows = m_columns = 0;
    m_map = {};
  }
  ended.reset();
  m_visualizer.SetEnabled(false);
  m_visualizer.Stop();
  m_screen.SetEnabled(false);
  m_screen.Stop();
}

void LiveLighting::SetAudioPeriod(int periodMs) {
  if (periodMs <= 0) return;
  std::unique_ptr<AudioCapture> ended;
  {
    std::lock_guard lock(m_mutex);
    if (periodMs == m_periodMs) return;
    m_periodMs = periodMs;
    ended = std::move(m_capture);
  }
  if (!ended) return;
  ended.reset();  // waits for the capture thread outside the lock its observer may take
  Refresh();      // a new capture at the new period, when music is still wanted
}

int LiveLighting::AudioPeriod() const {
  std::lock_guard lock(m_mutex);
  return m_periodMs;
}

std::uint32_t LiveLighting::LiveColour(int row, int column, bool screen) const {
  std::lock_guard lock(m_mutex);
  if (row < 0 || column < 0 || row >= m_rows || column >= m_columns) return 0;
  if (screen) return m_screen.Colour(column, row);
  return m_visualizer.Pixel(m_map.imageRow[row], m_map.imageColumn[column]);
}

bool LiveLighting::CaptureOpen() const {
  std::lock_guard lock(m_mutex);
  return m_capture != nullptr;
}

bool LiveLighting::MusicShown() { return m_page.LightPageShown() && (m_page.LightFlags() & lightbit::kMusic) != 0; }

bool LiveLighting::MusicWanted() {
  {
    std::lock_guard lock(m_mutex);
    if (!m_levelReporting) return false;
  }
  return MusicShown();
}

void LiveLighting::SendMusicLevel(int level) {
  if (m_sendLevel) m_sendLevel(level);
}

}  // namespace keltrane::lighting
