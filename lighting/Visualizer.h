// The music visualizer: spectrum analysis rendered through palettes into a double-buffered 256 x 64 image, its
// render thread, and the map that samples the image at the keys of a key matrix.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "lighting/AudioCapture.h"
#include "lighting/AudioSpectrum.h"
#include "lighting/Palette.h"

namespace keltrane::lighting {

// Image places of a key matrix's rows and columns.
struct SamplingMap {
  std::vector<int> imageRow;     // per matrix row
  std::vector<int> imageColumn;  // per matrix column
};

// The map for a matrix of `rows` x `columns`; empty when either count is not positive.
SamplingMap MakeSamplingMap(int rows, int columns);

struct VisualizerLook {
  int foregroundPalette = 13;
  int foregroundBrightness = 100;  // 0..100
  int backgroundPalette = -1;      // negative: background off (black)
  int hueSpeed = 0;                // hundredths of a degree per frame
};

// Frame period while enabled and the check period while disabled.
inline constexpr int kRenderFrameMs = 15;
inline constexpr int kRenderIdleMs = 500;

class Visualizer {
 public:
  Visualizer();
  ~Visualizer();  // stops the render thread
  Visualizer(const Visualizer&) = delete;
  Visualizer& operator=(const Visualizer&) = delete;

  // Settings and look may be changed from any thread; they apply from the next frame.
  void SetSpectrumSettings(const SpectrumSettings& settings);
  void SetLook(const VisualizerLook& look);
  void SetEnabled(bool enabled);
  bool Enabled() const { return m_enabled.load(); }

  // Hands captured float samples to the next frame (capture thread). The inbox is
  // bounded: samples beyond one second's worth at 48 kHz stereo replace the oldest.
  void PushSamples(std::span<const float> samples);

  // One frame: analysis of the pending samples, palettes, output image, swap, hue
  // step. The render thread calls it; tests call it directly (never both at once).
  void RenderFrame();

  // Starts the render thread (once); Stop ends it. Both return at once when there
  // is nothing to do.
  void Start();
  void Stop();

  // The pixel of the current output image (any thread); 0 outside the image.
  std::uint32_t Pixel(int row, int column) const;
  // Colours of the keys of a matrix with `map`, row-major, read from one whole frame.
  std::vector<std::uint32_t> SampleKeys(const SamplingMap& map) const;

  // Render-thread state for tests (call only while the thread is not running).
  const SpectrumAnalyser& Analyser() const { return m_analyser; }
  float HuePhase() const { return m_huePhase; }
  std::uint64_t FramesRendered() const { return m_frames.load(); }

 private:
  void Run();

  SpectrumAnalyser m_analyser;
  Image m_foreground{};
  Image m_background{};
  std::array<Image, 2> m_output{};
  float m_huePhase = 0.0f;

  mutable std::mutex m_frontMutex;  // guards m_front; readers hold it while reading that image
  int m_front = 0;

  std::mutex m_settingsMutex;
  SpectrumSettings m_pendingSettings;
  bool m_settingsChanged = false;
  VisualizerLook m_look;
  std::vector<float> m_inbox;
  std::vector<float> m_work;  // the render thread's copy of the inbox

  std::atomic<bool> m_enabled{false};
  std::atomic<std::uint64_t> m_frames{0};
  std::mutex m_threadMutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::thread m_thread;
};

// The audio observer of command set A keyboards: hands float captures to a
// visualizer's next frame. Start the capture with SampleKind::kFloat.
class SpectrumFeed : public AudioCapture::IProxy {
 public:
  explicit SpectrumFeed(Visualizer& visualizer) : m_visualizer(visualizer) {}
  void stopped() override {}
  void data(const std::int16_t*, std::size_t, int, int, int) override {}
  void format(const AudioFormat&) override {}
  void floatData(const float* samples, std::size_t count) override {
    if (samples) m_visualizer.PushSamples(std::span<const float>(samples, count));
  }

 private:
  Visualizer& m_visualizer;
};

}  // namespace keltrane::lighting
