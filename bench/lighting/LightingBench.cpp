// Figures of the music visualizer: one spectrum analysis of 512 samples (goal at most 5 us), one whole render frame,
// the render thread's CPU at its 15 ms frames and while disabled, and the screen grid's time and thread CPU.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "lighting/AudioSpectrum.h"
#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace keltrane::lighting;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<float> Tone(int count) {
  std::vector<float> samples(count);
  for (int n = 0; n < count; ++n) samples[n] = 0.4f * std::sin(2.0f * 3.14159265f * 1000.0f * (n / 2) / 48000.0f);
  return samples;
}

// Median and p99 of `rounds` timings of `work`, in microseconds.
template <typename Work>
void Time(const char* name, int rounds, Work work) {
  std::vector<double> us;
  us.reserve(rounds);
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    work();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  std::printf("%-44s p50 %8.2f us   p99 %8.2f us\n", name, us[us.size() / 2], us[us.size() * 99 / 100]);
}

double ThreadCpuPercent(Visualizer& v, bool enabled, std::chrono::milliseconds span) {
  v.SetEnabled(enabled);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  double cpu = CpuSeconds();
  auto start = Clock::now();
  std::this_thread::sleep_for(span);
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  return (CpuSeconds() - cpu) / wall * 100.0;
}

}  // namespace

int main() {
  const std::vector<float> block = Tone(512);
  SpectrumAnalyser analyser;
  for (int i = 0; i < 1000; ++i) analyser.Analyse(block);
  Time("analysis of 512 samples (goal <= 5 us)", 20000, [&] { analyser.Analyse(block); });

  Visualizer v;
  v.SetLook({.foregroundPalette = 17, .foregroundBrightness = 100, .backgroundPalette = 13, .hueSpeed = 50});
  const std::vector<float> frameSamples = Tone(1440);  // 15 ms of 48 kHz stereo
  Time("render frame, hue palettes (analysis+image)", 2000, [&] {
    v.PushSamples(frameSamples);
    v.RenderFrame();
  });
  v.SetLook({.foregroundPalette = 9, .foregroundBrightness = 100, .backgroundPalette = -1, .hueSpeed = 0});
  Time("render frame, gradient palette", 2000, [&] {
    v.PushSamples(frameSamples);
    v.RenderFrame();
  });

  v.Start();
  std::printf("render thread CPU, 15 ms frames (goal <= 1 %%): %.2f %% of a core\n",
              ThreadCpuPercent(v, true, std::chrono::seconds(3)));
  std::printf("render thread CPU, disabled (goal ~ 0):        %.2f %% of a core\n",
              ThreadCpuPercent(v, false, std::chrono::seconds(3)));
  v.Stop();

  // The screen grid on $DISPLAY (run under the 1920 x 1080 Xvfb of scripts/services.sh).
  ScreenLight screen;
  screen.Start(21, 6);
  screen.Stop();
  if (!screen.CaptureFrame()) {
    std::printf("screen grid: no X display\n");
    return 0;
  }
  Time("screen grid of the root window (goal <= 4 ms)", 200, [&] { screen.CaptureFrame(); });
  screen.Start(21, 6);
  screen.SetEnabled(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  double cpu = CpuSeconds();
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("screen sync thread CPU at %d ms frames (goal <= 3 %%): %.2f %% of a core\n", kScreenFrameMs,
              (CpuSeconds() - cpu) / wall * 100.0);
  screen.Stop();
  return 0;
}
