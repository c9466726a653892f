// The visualizer's frames, sampling map, render thread and the music level.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "lighting/LevelReporter.h"
#include "lighting/MusicLevel.h"
#include "lighting/Visualizer.h"

namespace keltrane::lighting {
namespace {

TEST(SamplingMap, MatrixSizes) {
  struct Case {
    int rows, columns;
    std::vector<int> imageRows;
    int columnStep;
  };
  const Case cases[] = {
      {6, 21, {7, 17, 27, 37, 47, 57}, 12},
      {8, 32, {5, 12, 19, 26, 33, 40, 47, 54}, 7},
      {1, 1, {33}, 255},
  };
  for (const Case& c : cases) {
    SamplingMap map = MakeSamplingMap(c.rows, c.columns);
    EXPECT_EQ(map.imageRow, c.imageRows) << c.rows << "x" << c.columns;
    ASSERT_EQ(map.imageColumn.size(), static_cast<std::size_t>(c.columns));
    for (int column = 0; column < c.columns; ++column) EXPECT_EQ(map.imageColumn[column], column * c.columnStep);
  }
  EXPECT_TRUE(MakeSamplingMap(0, 21).imageRow.empty());
  EXPECT_TRUE(MakeSamplingMap(6, -1).imageColumn.empty());
  // More rows than the image has: every row still lands inside it.
  for (int row : MakeSamplingMap(100, 300).imageRow) EXPECT_LT(row, kImageRows);
}

std::vector<float> StereoSine(double hz, int frames) {
  std::vector<float> samples;
  for (int n = 0; n < frames; ++n) {
    float v = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * n / 48000.0));
    samples.push_back(v);
    samples.push_back(v);
  }
  return samples;
}

TEST(Visualizer, SilenceShowsTheBackground) {
  Visualizer v;
  v.SetLook({.foregroundPalette = 1, .foregroundBrightness = 100, .backgroundPalette = 2, .hueSpeed = 0});
  v.RenderFrame();
  for (int row = 0; row < kImageRows; row += 9) {
    for (int column = 0; column < kImageColumns; column += 17) ASSERT_EQ(v.Pixel(row, column), 0x0000FEu);
  }
  v.SetLook({.foregroundPalette = 1, .foregroundBrightness = 100, .backgroundPalette = -1, .hueSpeed = 0});
  v.RenderFrame();
  EXPECT_EQ(v.Pixel(63, 0), 0u);
  EXPECT_EQ(v.Pixel(-1, 0), 0u);
  EXPECT_EQ(v.Pixel(0, 256), 0u);
}

// A column lights the rows whose height (64 - row) / 64 is below its displayed level.
TEST(Visualizer, BarsFollowTheDisplayedLevels) {
  Visualizer v;
  SpectrumSettings s;
  s.inputGain = 0.05f;
  v.SetSpectrumSettings(s);
  v.SetLook({.foregroundPalette = 1, .foregroundBrightness = 50, .backgroundPalette = -1, .hueSpeed = 0});
  v.PushSamples(StereoSine(2000.0, 4096));
  v.RenderFrame();
  const auto& shown = v.Analyser().Displayed();
  int lit = 0;
  for (int column = 0; column < kImageColumns; ++column) {
    for (int row = 0; row < kImageRows; ++row) {
      bool on = static_cast<float>(kImageRows - row) / kImageRows < shown[column];
      ASSERT_EQ(v.Pixel(row, column), on ? 0x7E7E7Eu : 0u) << row << "," << column;
      lit += on;
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_LT(lit, kImagePixels);

  SamplingMap map = MakeSamplingMap(6, 21);
  std::vector<std::uint32_t> keys = v.SampleKeys(map);
  ASSERT_EQ(keys.size(), 6u * 21u);
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 21; ++c) EXPECT_EQ(keys[r * 21 + c], v.Pixel(map.imageRow[r], map.imageColumn[c]));
  }
}

TEST(Visualizer, HuePhaseStepsAndWraps) {
  Visualizer v;
  v.SetLook({.foregroundPalette = 19, .foregroundBrightness = 100, .backgroundPalette = 19, .hueSpeed = 12000});
  v.RenderFrame();  // drawn at phase 0, then +120
  EXPECT_EQ(v.Pixel(0, 0), 0x0000FFu);
  v.RenderFrame();  // 120
  EXPECT_EQ(v.Pixel(0, 0), 0x00FF00u);
  v.RenderFrame();  // 240
  EXPECT_EQ(v.Pixel(0, 0), 0xFF0000u);
  v.RenderFrame();  // 360 wraps to 0
  EXPECT_EQ(v.Pixel(0, 0), 0x0000FFu);
  EXPECT_FLOAT_EQ(v.HuePhase(), 120.0f);
}

TEST(Visualizer, InboxIsBounded) {
  Visualizer v;
  std::vector<float> second(48000 * 2, 0.1f);
  for (int i = 0; i < 5; ++i) v.PushSamples(second);  // more than the inbox holds
  v.PushSamples(std::vector<float>(48000 * 3, 0.0f));
  v.RenderFrame();
  for (float level : v.Analyser().Levels()) ASSERT_EQ(level, 0.0f);
}

TEST(Visualizer, RenderThreadRunsOnlyWhileEnabled) {
  Visualizer v;
  v.Start();
  v.Start();  // a second start does nothing
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(v.FramesRendered(), 0u);

  v.SetEnabled(true);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (v.FramesRendered() < 5 && std::chrono::steady_clock::now() < deadline) {
    v.PushSamples(StereoSine(1000.0, 720));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    (void)v.SampleKeys(MakeSamplingMap(8, 32));
  }
  EXPECT_GE(v.FramesRendered(), 5u);

  v.SetEnabled(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  std::uint64_t stopped = v.FramesRendered();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(v.FramesRendered(), stopped);

  auto before = std::chrono::steady_clock::now();
  v.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(400));
  v.Stop();
}

TEST(MusicLevel, Blocks) {
  auto block = [](std::int16_t probe, std::size_t size = 12) {
    std::vector<std::int16_t> b(size, 7);
    if (size >= 10) b[size - 10] = probe;
    return b;
  };
  struct Case {
    std::vector<std::int16_t> block;
    float gain;
    int level;
  };
  const Case cases[] = {
      {{}, 1.0f, 0},
      {std::vector<std::int16_t>(9, 32767), 1.0f, 0},  // fewer than 10 values
      {block(32767, 10), 1.0f, 127},
      {block(32767), 1.0f, 127},
      {block(-32768), 1.0f, 128},
      {block(-32768), 2.0f, 255},  // 256 capped
      {block(32767), 0.5f, 63},
      {block(255), 100.0f, 0},  // below one step of the high byte
      {block(0x1200), 2.0f, 36},
      {block(32767), NAN, 0},
      {block(32767), -1.0f, 0},
      {block(32767), INFINITY, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MusicLevelOf(c.block, c.gain), c.level) << c.block.size() << " values, gain " << c.gain;
  }
  EXPECT_FLOAT_EQ(LevelGainOfSlider(100), 2.0f);
  EXPECT_EQ(MusicLevelOf(block(32767), LevelGainOfSlider(50)), 127);
}

class RecordingTarget : public MusicLevelTarget {
 public:
  bool MusicWanted() override { return wanted; }
  void SendMusicLevel(int level) override { sent.push_back(level); }
  bool wanted = true;
  std::vector<int> sent;
};

TEST(LevelReporter, SendsOneLevelPerBlockWhileWanted) {
  RecordingTarget target;
  LevelReporter reporter(target);
  reporter.SetGain(LevelGainOfSlider(100));
  std::vector<std::int16_t> loud(64, 0);
  loud[64 - 10] = 0x2000;  // high byte 32, gain 2
  reporter.data(loud.data(), loud.size(), 4, 16, 2);
  reporter.data(nullptr, 0, 0, 0, 0);       // a quiet period
  reporter.data(loud.data(), 5, 4, 16, 2);  // too short to hold a level
  EXPECT_EQ(target.sent, (std::vector<int>{64, 0, 0}));

  target.wanted = false;
  reporter.data(loud.data(), loud.size(), 4, 16, 2);
  EXPECT_EQ(target.sent.size(), 3u);
}

}  // namespace
}  // namespace keltrane::lighting
