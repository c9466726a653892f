// The spectrum analysis: windows, silence and decay, the bin a sine lights, smoothing and following.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "lighting/AudioSpectrum.h"

namespace keltrane::lighting {
namespace {

constexpr double kRate = 48000.0;

// `frames` frames of interleaved stereo float at 48 kHz, both channels the same sine.
std::vector<float> StereoSine(double hz, double amplitude, int frames) {
  std::vector<float> samples;
  for (int n = 0; n < frames; ++n) {
    float v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * n / kRate));
    samples.push_back(v);
    samples.push_back(v);
  }
  return samples;
}

SpectrumSettings Unsmoothed(float gain = 270.0f) {
  SpectrumSettings s;
  s.inputGain = gain;
  s.smoothingWidth = 0;
  return s;
}

TEST(Spectrum, WindowTables) {
  struct Case {
    Window window;
    int index;
    float value;
  };
  const Case cases[] = {
      {Window::kNone, 0, 1.0f},       {Window::kNone, 77, 1.0f},    {Window::kHann, 0, 0.0f},
      {Window::kHann, 128, 1.0f},     {Window::kHann, 64, 0.5f},    {Window::kHamming, 0, 0.08f},
      {Window::kHamming, 128, 1.0f},  {Window::kBlackman, 0, 0.0f}, {Window::kBlackman, 128, 1.0f},
      {Window::kBlackman, 64, 0.34f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SpectrumAnalyser::WindowTable(c.window)[c.index], c.value, 1e-6f)
        << static_cast<int>(c.window) << " at " << c.index;
  }
}

TEST(Spectrum, SilenceStaysDark) {
  SpectrumAnalyser analyser;
  std::vector<float> silence(2048, 0.0f);
  for (int frame = 0; frame < 5; ++frame) analyser.Analyse(silence);
  for (float level : analyser.Levels()) ASSERT_EQ(level, 0.0f);
  for (float level : analyser.Displayed()) ASSERT_EQ(level, 0.0f);
}

TEST(Spectrum, SilenceDecaysTwentyPercentPerFrameToZero) {
  SpectrumAnalyser analyser;
  analyser.SetSettings(Unsmoothed());
  analyser.Analyse(StereoSine(1000.0, 0.5, 1024));
  auto before = analyser.Levels();
  ASSERT_GT(*std::max_element(before.begin(), before.end()), 0.5f);

  std::vector<float> silence(1024, 0.0f);  // flushes the whole history
  int frames = 0;
  while (*std::max_element(analyser.Levels().begin(), analyser.Levels().end()) > 0.0f) {
    ASSERT_LT(++frames, 100) << "levels never reach 0";
    analyser.Analyse(silence);
    for (int i = 0; i < kSpectrumColumns; ++i) {
      float expected = before[i] * 0.8f;
      if (expected < 1e-6f) expected = 0.0f;
      ASSERT_FLOAT_EQ(analyser.Levels()[i], expected) << "frame " << frames << " column " << i;
      ASSERT_FLOAT_EQ(analyser.Displayed()[i], expected);
    }
    before = analyser.Levels();
  }
  EXPECT_GT(frames, 20);
}

// Every 4 floats (2 stereo frames) make one history value, stored twice: the
// transform sees 48000 points a second, so bin k is at k x 48000 / 512 Hz.
TEST(Spectrum, SineLightsThePredictedBin) {
  const double binHz = kRate / kTransformSize;
  const double cases[] = {440.0, 1000.0, 20 * binHz, 37 * binHz, 50 * binHz};
  for (double hz : cases) {
    SpectrumAnalyser analyser;
    analyser.SetSettings(Unsmoothed(0.1f));
    analyser.Analyse(StereoSine(hz, 0.5, 4096));
    int predicted = static_cast<int>(std::lround(hz / binHz));
    const auto& m = analyser.Magnitudes();
    int loudest = static_cast<int>(std::max_element(m.begin() + 1, m.end()) - m.begin());
    EXPECT_EQ(loudest, predicted) << hz << " Hz";
    const auto& levels = analyser.Levels();
    float peak = *std::max_element(levels.begin(), levels.end());
    EXPECT_GT(peak, 0.0f) << hz << " Hz";
    for (int column = predicted * 4; column < predicted * 4 + 4; ++column) {
      EXPECT_EQ(levels[column], peak) << hz << " Hz column " << column;
    }
    for (int bin = 0; bin < kSpectrumBins; ++bin) {
      if (bin == predicted) continue;
      EXPECT_LT(levels[bin * 4], peak) << hz << " Hz bin " << bin;
    }
  }
}

TEST(Spectrum, BadSamplesCountAsSilence) {
  SpectrumAnalyser analyser;
  std::vector<float> bad(1024, std::nanf(""));
  bad[5] = INFINITY;
  analyser.Analyse(bad);
  for (float level : analyser.Levels()) ASSERT_EQ(level, 0.0f);
}

// Groups of 4 cut by block boundaries are completed by the next block: one block
// or the same samples in odd pieces give the same spectrum.
TEST(Spectrum, BlockBoundariesDoNotMatter) {
  std::vector<float> tone = StereoSine(2000.0, 0.3, 1024);
  SpectrumAnalyser whole;
  SpectrumAnalyser pieces;
  SpectrumSettings s = Unsmoothed(0.05f);
  s.decay = 100;
  whole.SetSettings(s);
  pieces.SetSettings(s);
  whole.Analyse(tone);
  for (std::size_t at = 0; at < tone.size(); at += 7) {
    pieces.Analyse(std::span<const float>(tone).subspan(at, std::min<std::size_t>(7, tone.size() - at)));
  }
  for (int bin = 0; bin < kSpectrumBins; ++bin) EXPECT_NEAR(whole.Magnitudes()[bin], pieces.Magnitudes()[bin], 1e-3f);
}

TEST(Spectrum, SmoothingModes) {
  // One lit bin (columns 40..43) and its weaker neighbours spread by each mode.
  SpectrumSettings base = Unsmoothed(0.1f);
  SpectrumAnalyser plain;
  plain.SetSettings(base);
  plain.Analyse(StereoSine(10 * kRate / kTransformSize, 0.5, 4096));
  const auto raw = plain.Levels();
  ASSERT_GT(raw[40], 0.5f);
  ASSERT_EQ(raw[20], 0.0f);

  for (auto [mode, width] : {std::pair{Smoothing::kBlockAverage, 8}, std::pair{Smoothing::kMovingAverage, 3}}) {
    SpectrumSettings s = base;
    s.smoothing = mode;
    s.smoothingWidth = width;
    SpectrumAnalyser analyser;
    analyser.SetSettings(s);
    analyser.Analyse(StereoSine(10 * kRate / kTransformSize, 0.5, 4096));
    const auto& levels = analyser.Levels();
    for (int column = 0; column < kSpectrumColumns; ++column) {
      int from, to;
      if (mode == Smoothing::kBlockAverage) {
        from = column / width * width;
        to = from + width;
      } else {
        from = std::max(0, column - width);
        to = std::min(kSpectrumColumns, column + width + 1);
      }
      float sum = 0.0f;
      for (int i = from; i < to; ++i) sum += raw[i];
      float expected = sum / static_cast<float>(to - from);
      if (expected < 1e-6f) expected = 0.0f;
      ASSERT_NEAR(levels[column], expected, 1e-5f) << static_cast<int>(mode) << " column " << column;
    }
  }
}

TEST(Spectrum, DisplayedLevelsFollowByTheFactor) {
  SpectrumSettings s = Unsmoothed();
  s.followFactor = 0.25f;
  SpectrumAnalyser analyser;
  analyser.SetSettings(s);
  analyser.Analyse(StereoSine(1000.0, 0.5, 1024));
  for (int i = 0; i < kSpectrumColumns; ++i) ASSERT_FLOAT_EQ(analyser.Displayed()[i], analyser.Levels()[i] * 0.25f);
  auto shown = analyser.Displayed();
  analyser.Analyse({});
  for (int i = 0; i < kSpectrumColumns; ++i) {
    float expected = shown[i] + (analyser.Levels()[i] - shown[i]) * 0.25f;
    if (expected < 1e-6f) expected = 0.0f;
    ASSERT_FLOAT_EQ(analyser.Displayed()[i], expected);
  }
}

TEST(Spectrum, SettingsAreClamped) {
  SpectrumAnalyser analyser;
  SpectrumSettings s;
  s.decay = 250;
  s.followFactor = NAN;
  s.smoothingWidth = -4;
  s.inputGain = INFINITY;
  analyser.SetSettings(s);
  EXPECT_EQ(analyser.Settings().decay, 100);
  EXPECT_EQ(analyser.Settings().followFactor, 1.0f);
  EXPECT_EQ(analyser.Settings().smoothingWidth, 0);
  EXPECT_EQ(analyser.Settings().inputGain, 0.0f);
  analyser.Analyse(StereoSine(1000.0, 0.5, 1024));
  for (float level : analyser.Levels()) ASSERT_EQ(level, 0.0f);
}

}  // namespace
}  // namespace keltrane::lighting
