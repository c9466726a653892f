// Audio-to-keyboard latency: from a tone starting in the default sink to the first music level that shows it, p50 and
// p99 over repeated tone bursts (goal at most 50 ms). Needs a PulseAudio server (scripts/services.sh start_pulseaudio).
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "lighting/LevelReporter.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace keltrane::lighting;

// Notes when the first level above 0 arrives after being armed.
class FirstLevel : public MusicLevelTarget {
 public:
  bool MusicWanted() override { return true; }
  void SendMusicLevel(int level) override {
    if (level > 0 && armed.load()) {
      seen = Clock::now();
      armed = false;
    }
  }
  std::atomic<bool> armed{false};
  Clock::time_point seen;
};

}  // namespace

int main() {
  FirstLevel target;
  LevelReporter reporter(target);
  reporter.SetGain(2.0f);
  AudioCapture capture(reporter, SampleKind::kInt16);
  capture.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (!capture.Running()) {
    std::printf("audio latency: no PulseAudio server\n");
    return 0;
  }

  pa_sample_spec spec{PA_SAMPLE_S16NE, 44100, 2};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(5000, &spec));  // a short playback buffer
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  int error = 0;
  pa_simple* player =
      pa_simple_new(nullptr, "keltrane bench", PA_STREAM_PLAYBACK, nullptr, "tone", &spec, nullptr, &attr, &error);
  if (!player) {
    std::printf("audio latency: cannot play (%d)\n", error);
    return 0;
  }
  const int frames = 44100 / 5;  // 200 ms bursts
  std::vector<std::int16_t> tone(frames * 2);
  std::vector<std::int16_t> silence(frames * 2, 0);
  for (int n = 0; n < frames; ++n) {
    tone[2 * n] = tone[2 * n + 1] = static_cast<std::int16_t>(20000.0 * std::sin(2.0 * M_PI * 440.0 * n / 44100.0));
  }
  std::vector<double> ms;         // from the estimated start in the sink
  std::vector<double> fromWrite;  // from handing the tone to the server (an upper bound)
  for (int round = 0; round < 30; ++round) {
    pa_simple_write(player, silence.data(), silence.size() * 2, &error);
    pa_simple_drain(player, &error);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The tone starts in the sink once what is queued ahead of it has played.
    pa_usec_t queued = pa_simple_get_latency(player, &error);
    target.armed = true;
    auto written = Clock::now();
    auto start = written + std::chrono::microseconds(queued);
    pa_simple_write(player, tone.data(), tone.size() * 2, &error);
    pa_simple_drain(player, &error);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (target.armed) continue;  // not seen
    ms.push_back(std::chrono::duration<double, std::milli>(target.seen - start).count());
    fromWrite.push_back(std::chrono::duration<double, std::milli>(target.seen - written).count());
  }
  pa_simple_free(player);
  capture.Stop();
  if (ms.empty()) {
    std::printf("audio latency: no tone was seen\n");
    return 0;
  }
  std::sort(ms.begin(), ms.end());
  std::sort(fromWrite.begin(), fromWrite.end());
  std::printf("audio-to-level latency (goal <= 50 ms): p50 %.1f ms  p99 %.1f ms  (%zu of 30 bursts seen)\n",
              ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.size());
  std::printf("  from the write of the tone (incl. playback buffer): p50 %.1f ms  p99 %.1f ms\n",
              fromWrite[fromWrite.size() / 2], fromWrite[fromWrite.size() * 99 / 100]);
  return 0;
}
