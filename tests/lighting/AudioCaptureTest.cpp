// The PulseAudio capture against a real server with a null sink: a played 440 Hz tone arrives in 16-bit and float
// blocks, a default-sink switch moves the capture to the new sink, and no server ends the capture quietly.
#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lighting/AudioCapture.h"
#include "lighting/LiveLighting.h"
#include "lighting/Visualizer.h"

namespace keltrane::lighting {
namespace {

using namespace std::chrono_literals;

bool ServerAnswers() { return std::system("pactl info >/dev/null 2>&1") == 0; }

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Plays a 440 Hz sine (16-bit stereo, 44.1 kHz) into `sink` (empty: the default) for `duration`.
void PlayTone(const std::string& sink, std::chrono::milliseconds duration) {
  pa_sample_spec spec{PA_SAMPLE_S16NE, 44100, 2};
  int error = 0;
  pa_simple* player = pa_simple_new(nullptr, "keltrane test", PA_STREAM_PLAYBACK, sink.empty() ? nullptr : sink.c_str(),
                                    "tone", &spec, nullptr, nullptr, &error);
  ASSERT_NE(player, nullptr) << pa_strerror(error);
  const int frames = static_cast<int>(44100 * duration.count() / 1000);
  std::vector<std::int16_t> samples;
  for (int n = 0; n < frames; ++n) {
    auto v = static_cast<std::int16_t>(16000.0 * std::sin(2.0 * M_PI * 440.0 * n / 44100.0));
    samples.push_back(v);
    samples.push_back(v);
  }
  ASSERT_EQ(pa_simple_write(player, samples.data(), samples.size() * sizeof(std::int16_t), &error), 0);
  pa_simple_drain(player, &error);
  pa_simple_free(player);
}

// Collects what the capture delivers.
class Recorder : public AudioCapture::IProxy {
 public:
  void stopped() override { m_stopped = true; }
  void data(const std::int16_t* samples, std::size_t count, int, int, int channels) override {
    std::lock_guard lock(m_mutex);
    if (!samples) {
      ++m_empty;
      return;
    }
    for (std::size_t i = 0; i < count; i += static_cast<std::size_t>(channels)) m_mono.push_back(samples[i]);
  }
  void format(const AudioFormat& f) override {
    std::lock_guard lock(m_mutex);
    m_formats.push_back(f);
  }
  void floatData(const float* samples, std::size_t count) override {
    std::lock_guard lock(m_mutex);
    if (!samples) return;
    int channels = m_formats.empty() ? 2 : m_formats.back().channels;
    for (std::size_t i = 0; i < count; i += static_cast<std::size_t>(channels)) m_mono.push_back(samples[i] * 32768.0f);
  }

  // The frequency of the tone in the captured sound: the rate over the median
  // length of the loud cycles (between rising zero crossings), or 0 when fewer
  // than 20 loud cycles arrived. Gaps and other sounds cannot shift the median.
  double ToneHz(int rate) {
    std::lock_guard lock(m_mutex);
    std::vector<std::size_t> periods;
    std::size_t start = 0;
    float peak = 0.0f;
    for (std::size_t i = 1; i < m_mono.size(); ++i) {
      peak = std::max(peak, std::fabs(m_mono[i]));
      if (!(m_mono[i - 1] < 0 && m_mono[i] >= 0)) continue;
      if (start > 0 && peak > 8000.0f) periods.push_back(i - start);
      start = i;
      peak = 0.0f;
    }
    if (periods.size() < 20) return 0.0;
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    return static_cast<double>(rate) / static_cast<double>(periods[periods.size() / 2]);
  }
  void Clear() {
    std::lock_guard lock(m_mutex);
    m_mono.clear();
  }
  std::vector<AudioFormat> Formats() {
    std::lock_guard lock(m_mutex);
    return m_formats;
  }
  int Empty() {
    std::lock_guard lock(m_mutex);
    return m_empty;
  }
  std::atomic<bool> m_stopped{false};

 private:
  std::mutex m_mutex;
  std::vector<float> m_mono;
  std::vector<AudioFormat> m_formats;
  int m_empty = 0;
};

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = 5000ms) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(AudioCapture, ToneArrivesInBothSampleKinds) {
  if (!ServerAnswers()) GTEST_SKIP() << "no PulseAudio server (scripts/services.sh start_pulseaudio)";
  for (SampleKind kind : {SampleKind::kInt16, SampleKind::kFloat}) {
    Recorder recorder;
    AudioCapture capture(recorder, kind);
    capture.Start();
    ASSERT_TRUE(WaitFor([&] { return !recorder.Formats().empty(); }));
    AudioFormat f = recorder.Formats().front();
    EXPECT_EQ(f.isFloat, kind == SampleKind::kFloat);
    EXPECT_EQ(f.bitsPerSample, kind == SampleKind::kFloat ? 32 : 16);
    EXPECT_EQ(f.bytesPerFrame, f.channels * f.bitsPerSample / 8);
    ASSERT_TRUE(WaitFor([&] { return !capture.CurrentSink().empty(); }));
    PlayTone(capture.CurrentSink(), 600ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_NEAR(recorder.ToneHz(f.sampleRate), 440.0, 5.0) << (kind == SampleKind::kFloat ? "float" : "16-bit");
    capture.Stop();
    EXPECT_TRUE(recorder.m_stopped);
    EXPECT_FALSE(capture.Running());
  }
}

TEST(AudioCapture, FollowsTheDefaultSink) {
  if (!ServerAnswers()) GTEST_SKIP() << "no PulseAudio server";
  const std::string original = Output("pactl get-default-sink");
  const std::string module = Output("pactl load-module module-null-sink sink_name=keltrane_second");
  ASSERT_FALSE(module.empty());
  Recorder recorder;
  AudioCapture capture(recorder, SampleKind::kInt16);
  capture.Start();
  EXPECT_TRUE(WaitFor([&] { return capture.CurrentSink() == original; })) << capture.CurrentSink();

  std::system("pactl set-default-sink keltrane_second");
  EXPECT_TRUE(WaitFor([&] { return capture.CurrentSink() == "keltrane_second"; })) << capture.CurrentSink();
  EXPECT_TRUE(WaitFor([&] { return recorder.Formats().size() == 2; }));
  recorder.Clear();
  PlayTone("keltrane_second", 600ms);
  std::this_thread::sleep_for(100ms);
  EXPECT_NEAR(recorder.ToneHz(recorder.Formats().back().sampleRate), 440.0, 5.0);
  EXPECT_TRUE(capture.Running());

  capture.Stop();
  std::system(("pactl set-default-sink " + original).c_str());
  std::system(("pactl unload-module " + module).c_str());
}

// The played tone reaches the spectrum through the float capture: the bin of
// 440 Hz at the sink's rate lights.
TEST(AudioCapture, ToneLightsTheVisualizer) {
  if (!ServerAnswers()) GTEST_SKIP() << "no PulseAudio server";
  Visualizer visualizer;
  SpectrumSettings settings;
  settings.inputGain = 0.05f;
  settings.smoothingWidth = 0;
  settings.decay = 100;
  visualizer.SetSpectrumSettings(settings);
  SpectrumFeed feed(visualizer);
  AudioCapture capture(feed, SampleKind::kFloat);
  capture.Start();
  ASSERT_TRUE(WaitFor([&] { return !capture.CurrentSink().empty(); }));
  std::atomic<bool> playing{true};
  std::thread player([&] {
    PlayTone(capture.CurrentSink(), 800ms);
    playing = false;
  });
  // Frames at the render pace while the tone plays; with decay 100 the levels keep their peaks.
  while (playing) {
    visualizer.RenderFrame();
    std::this_thread::sleep_for(15ms);
  }
  player.join();
  capture.Stop();
  // Stereo 44.1 kHz: 44100 transform points a second, bin k at k x 44100 / 512 Hz.
  const auto& levels = visualizer.Analyser().Levels();
  const int predicted = static_cast<int>(std::lround(440.0 / (44100.0 / 512)));
  EXPECT_GT(levels[predicted * 4], 0.0f);
  for (int bin = 0; bin < kSpectrumBins; ++bin) {
    if (bin == predicted) continue;
    EXPECT_LT(levels[bin * 4], levels[predicted * 4]) << "bin " << bin;
  }
}

class MusicPage : public LightPageState {
 public:
  bool LightPageShown() override { return shown.load(); }
  int LightFlags() override { return 0x200; }
  std::atomic<bool> shown{true};
};

// Set B: each captured block of the default sink's monitor becomes one level for
// the keyboard while the music page is shown; leaving the page ends the capture.
TEST(LiveLighting, ToneBecomesMusicLevelsUntilThePageIsLeft) {
  if (!ServerAnswers()) GTEST_SKIP() << "no PulseAudio server";
  MusicPage page;
  std::mutex mutex;
  std::vector<int> levels;
  LiveLighting live(page, [&](int level) {
    std::lock_guard lock(mutex);
    levels.push_back(level);
  });
  live.Start(6, 21, true);
  ASSERT_TRUE(live.CaptureOpen());
  std::string sink = Output("pactl get-default-sink");
  PlayTone(sink, 600ms);
  auto loudest = [&] {
    std::lock_guard lock(mutex);
    return levels.empty() ? -1 : *std::max_element(levels.begin(), levels.end());
  };
  EXPECT_TRUE(WaitFor([&] { return loudest() > 0; })) << "no level above 0 while the tone played";

  page.shown = false;
  live.Refresh();
  EXPECT_FALSE(live.CaptureOpen());
  std::size_t before = 0;
  {
    std::lock_guard lock(mutex);
    before = levels.size();
  }
  PlayTone(sink, 200ms);
  std::lock_guard lock(mutex);
  EXPECT_EQ(levels.size(), before);
}

// Set A: the tone reaches the visualizer's image through the float capture and
// the render thread, and the live colours of the keys light up.
TEST(LiveLighting, ToneLightsTheKeysOfSetA) {
  if (!ServerAnswers()) GTEST_SKIP() << "no PulseAudio server";
  MusicPage page;
  LiveLighting live(page, nullptr);
  live.Start(6, 21, false);
  ASSERT_TRUE(live.Spectrum().Enabled());
  auto litKeys = [&] {
    int lit = 0;
    for (int row = 0; row < 6; ++row)
      for (int column = 0; column < 21; ++column) lit += live.LiveColour(row, column, false) != 0;
    return lit;
  };
  EXPECT_EQ(litKeys(), 0);  // silence and no background: dark
  std::atomic<bool> playing{true};
  std::thread player([&] {
    PlayTone(Output("pactl get-default-sink"), 800ms);
    playing = false;
  });
  int mostLit = 0;
  while (playing) {
    mostLit = std::max(mostLit, litKeys());
    std::this_thread::sleep_for(15ms);
  }
  player.join();
  EXPECT_GT(mostLit, 0);
}

TEST(AudioCapture, NoServerEndsQuietly) {
  Recorder recorder;
  AudioCapture capture(recorder, SampleKind::kInt16, 33, "unix:/nonexistent/keltrane/native");
  capture.Start();
  EXPECT_TRUE(WaitFor([&] { return recorder.m_stopped.load(); }));
  EXPECT_FALSE(capture.Running());
  EXPECT_TRUE(recorder.Formats().empty());
  EXPECT_EQ(recorder.Empty(), 0);
  capture.Stop();
}

}  // namespace
}  // namespace keltrane::lighting
