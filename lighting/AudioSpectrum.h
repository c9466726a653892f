// The spectrum analysis of the music visualizer: sample history, window, real FFT, weighting, bins, decay, smoothing.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace keltrane::lighting {

inline constexpr int kSpectrumColumns = 256;
inline constexpr int kSpectrumBins = 64;
inline constexpr int kTransformSize = 512;

enum class Window { kNone = 0, kHann = 1, kHamming = 2, kBlackman = 3 };
enum class Smoothing { kBlockAverage = 0, kMovingAverage = 1 };

struct SpectrumSettings {
  float inputGain = 270.0f;
  Window window = Window::kHann;
  int decay = 80;  // percent of each level kept from one analysis to the next (0..100)
  Smoothing smoothing = Smoothing::kMovingAverage;
  int smoothingWidth = 8;     // columns per block, or on each side; 0 switches smoothing off
  float followFactor = 1.0f;  // 0..1
};

// One engine instance; not thread-safe (the render thread owns it). Works on fixed
// arrays: Analyse allocates nothing.
class SpectrumAnalyser {
 public:
  SpectrumAnalyser();
  ~SpectrumAnalyser();
  SpectrumAnalyser(const SpectrumAnalyser&) = delete;
  SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

  // Settings out of range are clamped.
  void SetSettings(const SpectrumSettings& settings);
  const SpectrumSettings& Settings() const { return m_settings; }

  // One analysis: decays the levels, pushes `samples` (interleaved floats, any
  // count; every 4 make one history value) and analyses the history.
  void Analyse(std::span<const float> samples);

  const std::array<float, kSpectrumColumns>& Levels() const { return m_levels; }
  const std::array<float, kSpectrumColumns>& Displayed() const { return m_displayed; }
  // The magnitude of each of the first 64 bins in the last analysis.
  const std::array<float, kSpectrumBins>& Magnitudes() const { return m_magnitudes; }

  // Window table of a window kind (256 entries; all 1 for kNone).
  static std::array<float, kSpectrumColumns> WindowTable(Window window);

 private:
  void Push(float value);
  void Smooth();

  SpectrumSettings m_settings;
  std::array<float, kSpectrumColumns> m_history{};  // ring of the last 256 values
  int m_oldest = 0;                                 // index of the oldest value in m_history
  float m_groupSum = 0.0f;                          // samples of an incomplete group of 4
  int m_groupCount = 0;
  std::array<float, kSpectrumColumns> m_window{};
  std::array<float, kSpectrumColumns> m_weights{};
  std::array<float, kSpectrumColumns> m_levels{};
  std::array<float, kSpectrumColumns> m_displayed{};
  std::array<float, kSpectrumColumns + 1> m_prefix{};  // scratch of the smoothing
  std::array<float, kSpectrumBins> m_magnitudes{};
  float* m_in = nullptr;   // FFTW-aligned 512 floats
  float* m_out = nullptr;  // FFTW-aligned 257 complex values, interleaved
  void* m_plan = nullptr;
};

}  // namespace keltrane::lighting
