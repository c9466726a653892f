// The music visualizer's frames, render thread and key sampling.
#include "lighting/Visualizer.h"
#include "platform/ThreadName.h"

#include <chrono>
#include <cmath>

namespace keltrane::lighting {
namespace {

constexpr std::size_t kInboxLimit = 48000 * 2;  // one second of 48 kHz stereo floats

}  // namespace

SamplingMap MakeSamplingMap(int rows, int columns) {
  SamplingMap map;
  if (rows <= 0 || columns <= 0) return map;
  const int rowStep = (kImageRows - 2) / rows;
  const int columnStep = (kImageColumns - 1) / columns;
  for (int r = 0; r < rows; ++r) {
    int row = static_cast<int>(r * rowStep + 2 + rowStep * 0.5);
    map.imageRow.push_back(std::min(row, kImageRows - 1));
  }
  for (int c = 0; c < columns; ++c) map.imageColumn.push_back(c * columnStep);
  return map;
}

Visualizer::Visualizer() {
  m_inbox.reserve(kInboxLimit);
  m_work.reserve(kInboxLimit);
}

Visualizer::~Visualizer() { Stop(); }

void Visualizer::SetSpectrumSettings(const SpectrumSettings& settings) {
  std::lock_guard lock(m_settingsMutex);
  m_pendingSettings = settings;
  m_settingsChanged = true;
}

void Visualizer::SetLook(const VisualizerLook& look) {
  std::lock_guard lock(m_settingsMutex);
  m_look = look;
}

void Visualizer::SetEnabled(bool enabled) {
  m_enabled.store(enabled);
  std::lock_guard lock(m_threadMutex);
  m_wake.notify_all();
}

void Visualizer::PushSamples(std::span<const float> samples) {
  std::lock_guard lock(m_settingsMutex);
  if (samples.size() >= kInboxLimit) {
    m_inbox.assign(samples.end() - kInboxLimit, samples.end());
    return;
  }
  std::size_t room = kInboxLimit - m_inbox.size();
  if (samples.size() > room) {
    // Keep whole groups of 4 aligned with the stream: drop a multiple of 4.
    std::size_t drop = (samples.size() - room + 3) / 4 * 4;
    drop = std::min(drop, m_inbox.size());
    m_inbox.erase(m_inbox.begin(), m_inbox.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  m_inbox.insert(m_inbox.end(), samples.begin(), samples.end());
}

void Visualizer::RenderFrame() {
  VisualizerLook look;
  {
    std::lock_guard lock(m_settingsMutex);
    if (m_settingsChanged) {
      m_analyser.SetSettings(m_pendingSettings);
      m_settingsChanged = false;
    }
    look = m_look;
    m_work.swap(m_inbox);
    m_inbox.clear();
  }
  m_analyser.Analyse(m_work);
  m_work.clear();

  m_huePhase = std::fmod(m_huePhase, 360.0f);
  if (m_huePhase < 0.0f) m_huePhase += 360.0f;
  FillPalette(look.foregroundPalette, look.foregroundBrightness, m_huePhase, m_foreground);
  bool background = look.backgroundPalette >= 0;
  if (background) FillPalette(look.backgroundPalette, 100, m_huePhase, m_background);

  int back;
  {
    std::lock_guard lock(m_frontMutex);
    back = 1 - m_front;
  }
  Image& out = m_output[back];
  const auto& shown = m_analyser.Displayed();
  for (int row = 0; row < kImageRows; ++row) {
    const float threshold = static_cast<float>(kImageRows - row) / kImageRows;
    const int base = row * kImageColumns;
    for (int column = 0; column < kImageColumns; ++column) {
      int i = base + column;
      out[i] = threshold < shown[column] ? m_foreground[i] : (background ? m_background[i] : 0u);
    }
  }
  {
    std::lock_guard lock(m_frontMutex);
    m_front = back;
  }
  m_huePhase += static_cast<float>(look.hueSpeed) / 100.0f;
  m_frames.fetch_add(1);
}

std::uint32_t Visualizer::Pixel(int row, int column) const {
  if (row < 0 || row >= kImageRows || column < 0 || column >= kImageColumns) return 0;
  std::lock_guard lock(m_frontMutex);
  return m_output[m_front][row * kImageColumns + column];
}

std::vector<std::uint32_t> Visualizer::SampleKeys(const SamplingMap& map) const {
  std::vector<std::uint32_t> colours;
  colours.reserve(map.imageRow.size() * map.imageColumn.size());
  std::lock_guard lock(m_frontMutex);
  const Image& image = m_output[m_front];
  for (int row : map.imageRow) {
    for (int column : map.imageColumn) colours.push_back(image[row * kImageColumns + column]);
  }
  return colours;
}

void Visualizer::Start() {
  std::lock_guard lock(m_threadMutex);
  if (m_thread.joinable()) return;
  m_stop = false;
  m_thread = std::thread([this] {
    platform::NameThisThread("visualizer");
    Run();
  });
}

void Visualizer::Stop() {
  {
    std::lock_guard lock(m_threadMutex);
    if (!m_thread.joinable()) return;
    m_stop = true;
    m_wake.notify_all();
  }
  m_thread.join();
}

void Visualizer::Run() {
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  std::unique_lock lock(m_threadMutex);
  while (!m_stop) {
    if (!m_enabled.load()) {
      m_wake.wait_for(lock, std::chrono::milliseconds(kRenderIdleMs), [this] { return m_stop || m_enabled.load(); });
      next = clock::now();
      continue;
    }
    lock.unlock();
    RenderFrame();
    lock.lock();
    // Frames keep a steady 15 ms pace; after a stall the schedule restarts from now.
    next += std::chrono::milliseconds(kRenderFrameMs);
    if (next < clock::now()) next = clock::now();
    m_wake.wait_until(lock, next, [this] { return m_stop || !m_enabled.load(); });
  }
}

}  // namespace keltrane::lighting
