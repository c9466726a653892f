// The music visualizer's spectrum analysis on FFTW's single-precision real transform.
#include "lighting/AudioSpectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace keltrane::lighting {
namespace {

// FFTW's planner is not thread-safe; every plan is made and destroyed under this lock.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

// Levels below this are cleared so that silence reaches exactly 0 instead of
// lingering in denormal floats (which never decay to 0 and are slow).
constexpr float kLevelFloor = 1e-6f;

}  // namespace

std::array<float, kSpectrumColumns> SpectrumAnalyser::WindowTable(Window window) {
  std::array<float, kSpectrumColumns> table;
  const double a = 2.0 * M_PI / kSpectrumColumns;
  for (int i = 0; i < kSpectrumColumns; ++i) {
    double c = std::cos(i * a);
    switch (window) {
      case Window::kHann:
        table[i] = static_cast<float>((1.0 - c) / 2.0);
        break;
      case Window::kHamming:
        table[i] = static_cast<float>(0.54 - 0.46 * c);
        break;
      case Window::kBlackman:
        table[i] = static_cast<float>(0.42 - 0.5 * c + 0.08 * std::cos(2.0 * i * a));
        break;
      default:
        table[i] = 1.0f;
        break;
    }
  }
  return table;
}

SpectrumAnalyser::SpectrumAnalyser() {
  for (int i = 0; i < kSpectrumColumns; ++i) m_weights[i] = 0.04f + 0.5f * static_cast<float>(i) / kSpectrumColumns;
  m_window = WindowTable(m_settings.window);
  m_in = fftwf_alloc_real(kTransformSize);
  m_out = reinterpret_cast<float*>(fftwf_alloc_complex(kTransformSize / 2 + 1));
  std::lock_guard lock(PlannerMutex());
  m_plan = fftwf_plan_dft_r2c_1d(kTransformSize, m_in, reinterpret_cast<fftwf_complex*>(m_out), FFTW_ESTIMATE);
}

SpectrumAnalyser::~SpectrumAnalyser() {
  std::lock_guard lock(PlannerMutex());
  if (m_plan) fftwf_destroy_plan(static_cast<fftwf_plan>(m_plan));
  fftwf_free(m_in);
  fftwf_free(m_out);
}

void SpectrumAnalyser::SetSettings(const SpectrumSettings& settings) {
  SpectrumSettings s = settings;
  if (!std::isfinite(s.inputGain)) s.inputGain = 0.0f;
  if (!std::isfinite(s.followFactor)) s.followFactor = 1.0f;
  s.followFactor = std::clamp(s.followFactor, 0.0f, 1.0f);
  s.decay = std::clamp(s.decay, 0, 100);
  s.smoothingWidth = std::clamp(s.smoothingWidth, 0, kSpectrumColumns);
  if (s.window != m_settings.window) m_window = WindowTable(s.window);
  m_settings = s;
}

void SpectrumAnalyser::Push(float value) {
  m_history[m_oldest] = value;
  m_oldest = (m_oldest + 1) % kSpectrumColumns;
}

void SpectrumAnalyser::Analyse(std::span<const float> samples) {
  const float keep = static_cast<float>(m_settings.decay) / 100.0f;
  for (float& level : m_levels) level *= keep;

  // Every group of 4 floats becomes one history value; a group cut by the end of
  // the block is completed by the next block. Non-finite samples count as silence.
  for (float sample : samples) {
    m_groupSum += std::isfinite(sample) ? sample : 0.0f;
    if (++m_groupCount < 4) continue;
    float value = m_groupSum / 4.0f * 2.0f * m_settings.inputGain;
    Push(std::isfinite(value) ? value : 0.0f);
    m_groupSum = 0.0f;
    m_groupCount = 0;
  }

  // The 512 transform inputs hold each history value twice in a row, oldest first.
  for (int k = 0; k < kSpectrumColumns; ++k) {
    float v = m_history[(m_oldest + k) % kSpectrumColumns];
    m_in[2 * k] = v;
    m_in[2 * k + 1] = v;
  }
  if (m_settings.window != Window::kNone) {
    for (int i = 0; i < kSpectrumColumns; ++i) m_in[i] *= m_window[i];
  }
  fftwf_execute(static_cast<fftwf_plan>(m_plan));
  m_out[0] = m_out[2];
  for (int i = 0; i < kSpectrumColumns; ++i) m_out[i] *= m_weights[i];

  for (int bin = 0; bin < kSpectrumBins; ++bin) {
    float re = m_out[2 * bin];
    float im = m_out[2 * bin + 1];
    float m = std::sqrt(re * re + im * im);
    m_magnitudes[bin] = m;
    float level = m_levels[bin * 4];
    if (m > 0.0f) {
      float v = std::min(1.0f, 0.5f * std::log10(1.1f * m) + 0.9f * m);
      if (v > level) level = v;
    }
    if (!(level >= kLevelFloor)) level = 0.0f;
    std::fill_n(m_levels.begin() + bin * 4, 4, level);
  }

  Smooth();
  for (int i = 0; i < kSpectrumColumns; ++i) {
    float& shown = m_displayed[i];
    shown += (m_levels[i] - shown) * m_settings.followFactor;
    if (shown < kLevelFloor) shown = 0.0f;
  }
}

void SpectrumAnalyser::Smooth() {
  const int width = m_settings.smoothingWidth;
  if (width <= 0) return;
  m_prefix[0] = 0.0f;
  for (int i = 0; i < kSpectrumColumns; ++i) m_prefix[i + 1] = m_prefix[i] + m_levels[i];
  auto mean = [&](int from, int to) {  // columns [from, to)
    return (m_prefix[to] - m_prefix[from]) / static_cast<float>(to - from);
  };
  if (m_settings.smoothing == Smoothing::kBlockAverage) {
    for (int start = 0; start < kSpectrumColumns; start += width) {
      int end = std::min(start + width, kSpectrumColumns);
      std::fill(m_levels.begin() + start, m_levels.begin() + end, mean(start, end));
    }
  } else {
    for (int i = 0; i < kSpectrumColumns; ++i) {
      m_levels[i] = mean(std::max(0, i - width), std::min(kSpectrumColumns, i + width + 1));
    }
  }
  for (float& level : m_levels) {
    if (!(level >= kLevelFloor)) level = 0.0f;
  }
}

}  // namespace keltrane::lighting
