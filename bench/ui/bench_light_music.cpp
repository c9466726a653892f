// The light page's music mode with a changing tone playing into the sound server, over the main window with the
// simulated keyboard answering command set A: how many times a second the window repaints the preview, how many live
// frames a second reach the keyboard, and the program's CPU use (process CPU time over wall time, the tone player's
// own thread left out). Needs DISPLAY (an Xvfb will do) and PULSE_SERVER (a server with a null sink will do). The
// program's own messages are kept off the terminal; only the figures are printed.
#include <fcntl.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>
#include <pulse/simple.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "WindowBench.h"
#include "formats/KeyboardLayout.h"
#include "lighting/LiveLighting.h"
#include "model/Keyboard.h"
#include "model/Records.h"
#include "store/ProfileStore.h"
#include "ui/KeyboardDlg.h"
#include "ui/LightPage.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace LumoUI;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLightTab = 3;
constexpr int kSetAType = 150;
constexpr int kMusicMode = 7;  // the set A layout's music mode
constexpr double kGoalFps = 60.0;
// A moderate loudness and input gain, so that the bars move instead of filling the keyboard.
constexpr double kToneAmplitude = 4000.0;
constexpr int kInputGain = 30;
constexpr double kGoalCpuPercent = 15.0;

// A tone that keeps changing, as music does, into the default sink until the object goes: a sine sweeping from
// 100 Hz to 3.2 kHz every two seconds, its loudness pulsing four times a second. It keeps count of its own thread's
// CPU time.
class TonePlayer {
 public:
  TonePlayer() : m_thread([this] { Run(); }) {}
  ~TonePlayer() {
    m_stop = true;
    m_thread.join();
  }
  bool Failed() const { return m_failed.load(); }
  double CpuSeconds() const { return m_cpuNs.load() / 1e9; }

 private:
  void Run() {
    const pa_sample_spec spec{PA_SAMPLE_S16NE, 44100, 2};
    int error = 0;
    pa_simple* player =
        pa_simple_new(nullptr, "keltrane bench", PA_STREAM_PLAYBACK, nullptr, "tone", &spec, nullptr, nullptr, &error);
    if (!player) {
      m_failed = true;
      return;
    }
    std::vector<std::int16_t> chunk(2 * 4410);  // 100 ms
    long n = 0;
    double phase = 0;
    while (!m_stop) {
      for (std::size_t i = 0; i < chunk.size(); i += 2, ++n) {
        const double t = n / 44100.0;
        const double hz = 100.0 * std::pow(32.0, std::fmod(t, 2.0) / 2.0);
        phase += 2.0 * M_PI * hz / 44100.0;
        const double loudness = 0.55 + 0.45 * std::sin(2.0 * M_PI * 4.0 * t);
        chunk[i] = chunk[i + 1] = static_cast<std::int16_t>(kToneAmplitude * loudness * std::sin(phase));
      }
      if (pa_simple_write(player, chunk.data(), chunk.size() * sizeof(std::int16_t), &error) < 0) {
        m_failed = true;
        break;
      }
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      m_cpuNs = static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }
    pa_simple_free(player);
  }

  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_failed{false};
  std::atomic<long long> m_cpuNs{0};
  std::thread m_thread;  // last: it runs on the fields above
};

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void ClickAt(Display* x, CPoint p) {
  XTestFakeMotionEvent(x, -1, p.x, p.y, CurrentTime);
  XFlush(x);
  Headless::PumpFor(50);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XFlush(x);
  Headless::PumpFor(100);
}

// Keeps the program's own output (device search, thread priorities) off the terminal while it lives.
class Quiet {
 public:
  Quiet() {
    std::fflush(stdout);
    std::fflush(stderr);
    m_out = dup(1);
    m_err = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
      close(null);
    }
  }
  ~Quiet() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_out >= 0) dup2(m_out, 1), close(m_out);
    if (m_err >= 0) dup2(m_err, 2), close(m_err);
  }

 private:
  int m_out = -1;
  int m_err = -1;
};

struct Figures {
  double seconds = 0;
  double previewFps = 0;
  double keyboardFps = 0;
  double changesPerSecond = 0;  // how often the engine's colours at the keys changed
  double cpuPercent = 0;
  std::string failure;
};

Figures Measure(keltrane::Simulation& sim, int seconds) {
  Figures f;
  keltrane::ui::KeyboardDlgOptions options;
  options.services.checkForUpdates = false;  // tests stay off the network
  options.services.simulate = true;
  options.installDriver = false;
  options.useTray = false;
  keltrane::ui::KeyboardDlg window(options);
  if (!window.Open() || !Headless::PumpUntil([&] { return window.Connected() && window.InKeyboardView(); }, 10000)) {
    f.failure = "the main window did not show the simulated keyboard";
    return f;
  }
  auto* page = dynamic_cast<keltrane::ui::LightPage*>(window.PageAt(kLightTab));
  auto idle = [&] {
    return window.Session().Worker().PendingTasks() == 0 && !window.Wait().IsOpen() && !page->WriteOwed();
  };
  if (!page || !Headless::PumpUntil(idle, 5000)) {
    f.failure = "the light page is missing";
    return f;
  }
  // A command set A keyboard with fresh lighting rows; gradient bars on black, so the keys move with the sound.
  window.Session().LoadLayout(kSetAType);
  window.Store().Execute("DELETE FROM t_light_data");
  page->Reload();
  keltrane::MusicLayer layer;
  if (window.Store().GetMusicLayer(keltrane::kMusicLayerId, layer)) {
    layer.foreMode = 13;
    layer.foreAmplitude = kInputGain;
    layer.backMode = 0;
    layer.backBrightness = 100;
    window.Store().UpdateMusicLayer(layer);
  }
  page->Reload();
  window.Session().StartVisualizer();
  Display* x = XOpenDisplay(nullptr);
  if (!x) {
    f.failure = "no X connection for the pointer";
    return f;
  }
  auto* tabs = dynamic_cast<MTabCtrl*>(window.GetControl(keltrane::ui::kIdTabs));
  CPoint tab = tabs ? tabs->GetItemInfo(kLightTab)->rect.CenterPoint() : CPoint(40, 330);
  window.ClientToScreen(&tab);
  ClickAt(x, tab);
  auto* list = dynamic_cast<DListBox*>(page->Control(keltrane::ui::kIdLightModeList));
  const int index = list ? list->FindItemData(kMusicMode) : -1;
  if (index < 0) {
    XCloseDisplay(x);
    f.failure = "the light page lists no music mode";
    return f;
  }
  const CRect listRect = list->GetRect();
  CPoint row(listRect.left + 120, listRect.top + index * list->GetItemHeight() + list->GetItemHeight() / 2);
  window.ClientToScreen(&row);
  ClickAt(x, row);
  XCloseDisplay(x);
  KeyboardCtrl* view = page->Preview();
  if (!Headless::PumpUntil([&] { return page->CurrentMode() == kMusicMode && idle(); }, 5000) || !view ||
      view->GetKeyboardCtrlMode() != KEYBOARD_MODE_MUSIC) {
    f.failure = "the music mode was not shown";
    return f;
  }

  TonePlayer tone;
  auto lit = [&] {
    for (KEY_INFO* key : view->GetKeyItems())
      if (view->GetKeyColor(key->keyValue) > 1) return true;
    return false;
  };
  if (!Headless::PumpUntil(lit, 5000) || tone.Failed()) {
    f.failure = "the tone lit no key of the preview";
    return f;
  }
  Headless::PumpFor(500);

  const HWND hwnd = window.GetSafeHwnd();
  keltrane::lighting::LiveLighting* live = window.LiveLights();
  const keltrane::KeyboardLayout& layout = window.Layout();
  // A watcher of the engine's colours at the keys, on its own thread whose CPU time is left out like the tone's.
  std::atomic<bool> watching{true};
  std::atomic<int> changes{0};
  std::atomic<long long> watcherCpuNs{0};
  std::thread watcher([&] {
    std::uint64_t last = 0;
    while (watching) {
      std::uint64_t hash = 1469598103934665603ULL;
      for (int r = 0; r < layout.RowCount(); ++r)
        for (int c = 0; c < layout.ColumnCount(); ++c)
          if (layout.MatrixAt(r, c) != keltrane::kNoKey)
            hash = (hash ^ live->LiveColour(r, c, false)) * 1099511628211ULL;
      if (hash != last) ++changes;
      last = hash;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      watcherCpuNs = static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }
  });
  Headless::PumpFor(200);
  // Nothing else on the window moves: every paint now is a redraw of the preview.
  const int paints = Headless::PaintCount(hwnd);
  const int frames = sim.keyboard->State().framesShown;
  const int changesBefore = changes.load();
  const double cpu = ProcessCpuSeconds(), toneCpu = tone.CpuSeconds(), watcherCpu = watcherCpuNs / 1e9;
  const Clock::time_point start = Clock::now();
  Headless::PumpFor(seconds * 1000);
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double processCpu = ProcessCpuSeconds() - cpu;
  const int changed = changes.load() - changesBefore;
  const double watcherSeconds = watcherCpuNs / 1e9 - watcherCpu;
  f.previewFps = (Headless::PaintCount(hwnd) - paints) / f.seconds;
  f.keyboardFps = (sim.keyboard->State().framesShown - frames) / f.seconds;
  watching = false;
  watcher.join();
  f.changesPerSecond = changed / f.seconds;
  f.cpuPercent = 100.0 * (processCpu - (tone.CpuSeconds() - toneCpu) - watcherSeconds) / f.seconds;
  if (tone.Failed()) f.failure = "the tone stopped";
  window.DestroyWindow();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (!std::getenv("PULSE_SERVER")) {
    std::printf("PULSE_SERVER is not set: start a sound server with a null sink and set PULSE_SERVER\n");
    return 1;
  }
  Figures f;
  std::filesystem::path root;
  {
    Quiet quiet;
    std::optional<bench_ui::WindowBench> started = bench_ui::StartWindowBench("light-music");
    if (started) {
      root = started->root;
      f = Measure(started->sim, seconds);
    } else {
      f.failure = "no window bench (DISPLAY?)";
    }
  }
  if (!root.empty()) std::filesystem::remove_all(root);
  if (!f.failure.empty()) {
    std::printf("light page music mode: %s\n", f.failure.c_str());
    return 1;
  }
  std::printf(
      "light page music mode, sweeping tone, %.1f s: preview redrawn %.1f times/s (goal %.0f), live frames at the "
      "keyboard %.1f/s, the engine's key colours changed %.1f times/s, program CPU %.1f %% of a core (goal <= "
      "%.0f %%)\n",
      f.seconds, f.previewFps, kGoalFps, f.keyboardFps, f.changesPerSecond, f.cpuPercent, kGoalCpuPercent);
  return f.previewFps >= kGoalFps * 0.95 && f.cpuPercent <= kGoalCpuPercent ? 0 : 2;
}
