// Inside the real-kernel guest, where time is emulated: key press to recorded
// event through the kernel recorder of a Wayland session, beside a plain read
// of the same events in the same run, as p50 and p99 and their ratios. Two
// paths: the keyboard read directly (no key filter), and the keyboard held by
// the key filter with its keys coming through the filter's tap (the plain read
// is then the filter's clone, the desktop's view).
// Run it with scripts/vm-test.sh build/bench/host_evdev_recorder_bench.
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/EvdevInput.h"
#include "host/EvdevKeyFilter.h"
#include "tests/vm/EvdevNodes.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 400;

struct Figures {
  std::vector<double> plain;
  std::vector<double> recorded;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t i = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  return values[i];
}

// Writes a key, then waits until the plain reader and the recorder both have
// it. Each reads on its own thread, blocked in poll as the window's main loop
// is, and takes its time when it has the event in hand.
Figures Measure(libevdev_uinput* source, int plainFd, keltrane::host::RawInputSource& recorder) {
  Figures figures;
  std::atomic<int> round{-1};
  std::atomic<bool> stop{false};
  std::vector<double> plainTimes(kRounds, -1), recordedTimes(kRounds, -1);
  Clock::time_point start;
  std::atomic<int> plainDone{-1}, recordedDone{-1};
  auto reader = [&](int fd, bool isRecorder, std::vector<double>& times, std::atomic<int>& done) {
    while (!stop.load()) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      bool got = false;
      if (isRecorder) {
        std::vector<keltrane::host::RawInput> inputs;
        recorder.ReadPending(&inputs);
        got = !inputs.empty();
      } else {
        input_event ev[8];
        got = read(fd, ev, sizeof ev) > 0;
      }
      const int r = round.load();
      if (got && r >= 0 && done.load() < r) {
        times[static_cast<std::size_t>(r)] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        done = r;
      }
    }
  };
  std::thread plainThread(reader, plainFd, false, std::ref(plainTimes), std::ref(plainDone));
  std::thread recordedThread(reader, recorder.ConnectionFd(), true, std::ref(recordedTimes), std::ref(recordedDone));
  for (int i = 0; i < kRounds; ++i) {
    start = Clock::now();
    round = i;
    libevdev_uinput_write_event(source, EV_KEY, KEY_B, i % 2 == 0 ? 1 : 0);
    libevdev_uinput_write_event(source, EV_SYN, SYN_REPORT, 0);
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while ((plainDone.load() < i || recordedDone.load() < i) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (plainDone.load() < i || recordedDone.load() < i) break;
  }
  stop = true;
  plainThread.join();
  recordedThread.join();
  for (int i = 0; i < kRounds; ++i) {
    if (plainTimes[static_cast<std::size_t>(i)] < 0 || recordedTimes[static_cast<std::size_t>(i)] < 0) break;
    figures.plain.push_back(plainTimes[static_cast<std::size_t>(i)]);
    figures.recorded.push_back(recordedTimes[static_cast<std::size_t>(i)]);
  }
  return figures;
}

void Print(const char* path, const Figures& f) {
  const double plain50 = Percentile(f.plain, 0.5), plain99 = Percentile(f.plain, 0.99);
  const double rec50 = Percentile(f.recorded, 0.5), rec99 = Percentile(f.recorded, 0.99);
  std::printf("%s (%zu rounds)\n", path, f.recorded.size());
  std::printf("  plain evdev read   p50 %8.1f us  p99 %8.1f us\n", plain50, plain99);
  std::printf("  recorded event     p50 %8.1f us  p99 %8.1f us\n", rec50, rec99);
  std::printf("  ratio              p50 %8.2f     p99 %8.2f\n", plain50 > 0 ? rec50 / plain50 : 0.0,
              plain99 > 0 ? rec99 / plain99 : 0.0);
}

}  // namespace

int main() {
  using namespace keltrane;
  vmtest::SourceKeyboard keyboard;
  if (keyboard.uinput == nullptr || keyboard.path.empty()) {
    std::fprintf(stderr, "no uinput: run this inside scripts/vm-test.sh\n");
    return 77;
  }
  for (int i = 0; i < 500 && access(keyboard.path.c_str(), R_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  {
    host::EvdevInputHub hub(nullptr, "/dev/input", host::TimeCriticalThreadStart("recorder"));
    std::unique_ptr<host::RawInputSource> recorder = hub.MakeRecorder();
    recorder->RegisterRecorder();
    const int plainFd = open(keyboard.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    Print("keyboard read directly", Measure(keyboard.uinput, plainFd, *recorder));
    close(plainFd);
  }
  {
    host::EvdevKeyFilter filter("/dev/input", host::TimeCriticalThreadStart("key filter"));
    host::KeyTable table{};  // no key routed: everything passes through the clone
    filter.SetKeyTable(table.data(), table.size());
    filter.CommitTable();
    filter.Activate();
    std::string clone;
    for (int i = 0; i < 500 && (clone = vmtest::NodeNamed("catalogue keyboard (filtered)")).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    host::EvdevInputHub hub(&filter, "/dev/input", host::TimeCriticalThreadStart("recorder"));
    std::unique_ptr<host::RawInputSource> recorder = hub.MakeRecorder();
    recorder->RegisterRecorder();
    const int plainFd = open(clone.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    Print("keyboard held by the key filter (tap; plain read of its clone)",
          Measure(keyboard.uinput, plainFd, *recorder));
    close(plainFd);
  }
  return 0;
}
