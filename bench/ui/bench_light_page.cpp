// The colour ring of the light page dragged through XTest for two seconds at 100 pointer events per second, over
// the main window with the simulated keyboard answering command set A: the most write tasks ever waiting in the
// device worker's list, how often the ring moved (the window takes no input while a write runs), and the time from
// the release to the last colour in the keyboard's light parameters. Needs DISPLAY (an Xvfb will do).
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "WindowBench.h"
#include "app/AppState.h"
#include "device/TaskCodes.h"
#include "platform/Paths.h"
#include "sim/Simulation.h"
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
constexpr int kDragMs = 2000;
constexpr int kEventMs = 10;

void MoveTo(Display* x, CPoint p) {
  XTestFakeMotionEvent(x, -1, p.x, p.y, CurrentTime);
  XFlush(x);
}

void ClickAt(Display* x, CPoint p) {
  MoveTo(x, p);
  Headless::PumpFor(50);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XFlush(x);
  Headless::PumpFor(100);
}

std::uint32_t KeyboardColour(const keltrane::sim::EmulatedKeyboard& keyboard) {
  const auto p = keyboard.State().lightParamsA;
  return p[4] | (p[5] << 8) | (p[6] << 16);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::optional<bench_ui::WindowBench> started = bench_ui::StartWindowBench("light-page");
  if (!started) return 1;
  keltrane::Simulation& sim = started->sim;

  int status = 0;
  {
    keltrane::ui::KeyboardDlg* self = nullptr;
    std::size_t mostWaiting = 0;
    int writes = 0;
    keltrane::ui::KeyboardDlgOptions options;
    options.services.checkForUpdates = false;  // tests stay off the network
    options.services.simulate = true;
    options.installDriver = false;
    options.useTray = false;
    // Right after each push: the list holds the new task and whatever still waits before it.
    options.services.onTaskPushed = [&](int code) {
      if (code != keltrane::task::kWriteLighting || !self) return;
      ++writes;
      mostWaiting = std::max(mostWaiting, self->Session().Worker().PendingTasks());
    };
    keltrane::ui::KeyboardDlg window(options);
    if (!window.Open() || !Headless::PumpUntil([&] { return window.Connected() && window.InKeyboardView(); }, 10000)) {
      std::printf("the main window did not show the simulated keyboard\n");
      return 1;
    }
    auto* page = dynamic_cast<keltrane::ui::LightPage*>(window.PageAt(kLightTab));
    auto idle = [&] {
      return window.Session().Worker().PendingTasks() == 0 && !window.Wait().IsOpen() && !page->WriteOwed();
    };
    if (!page || !Headless::PumpUntil(idle, 5000)) {
      std::printf("the light page is missing\n");
      return 1;
    }
    // A command set A keyboard: its layout and fresh lighting rows (the emulator answers both command sets).
    window.Session().LoadLayout(kSetAType);
    window.Store().Execute("DELETE FROM t_light_data");
    page->Reload();
    Display* x = XOpenDisplay(nullptr);
    if (!x) return 1;
    auto* tabs = dynamic_cast<MTabCtrl*>(window.GetControl(keltrane::ui::kIdTabs));
    CPoint tab = tabs ? tabs->GetItemInfo(kLightTab)->rect.CenterPoint() : CPoint(40, 330);
    window.ClientToScreen(&tab);
    ClickAt(x, tab);
    auto* list = dynamic_cast<DListBox*>(page->Control(keltrane::ui::kIdLightModeList));
    auto* wheel = dynamic_cast<CirclePalette*>(page->Control(keltrane::ui::kIdColourWheel));
    if (!list || !wheel || list->FindItemData(1) < 0) {
      std::printf("the light page has no static mode\n");
      return 1;
    }
    // The static mode: brightness, the palette and the current colour.
    const CRect listRect = list->GetRect();
    CPoint row(listRect.left + 120, listRect.top + list->FindItemData(1) * list->GetItemHeight() + 16);
    window.ClientToScreen(&row);
    ClickAt(x, row);
    if (!Headless::PumpUntil([&] { return page->CurrentMode() == 1 && idle(); }, 5000) || !wheel->IsVisible()) {
      std::printf("the static mode did not show its colour wheel\n");
      return 1;
    }
    self = &window;
    CPoint centre = wheel->GetRect().CenterPoint();
    window.ClientToScreen(&centre);

    std::vector<double> latencies;
    int ringMoves = 0;
    for (int run = 0; run < runs && status == 0; ++run) {
      Headless::PumpUntil(idle, 5000);
      Headless::PumpFor(100);
      // A drag starts with a press on the ring: a click puts the ring at the start.
      const CPoint first(centre.x + static_cast<int>(15 * std::cos(run)),
                         centre.y + static_cast<int>(15 * std::sin(run)));
      ClickAt(x, first);
      Headless::PumpUntil(idle, 5000);
      XTestFakeButtonEvent(x, 1, True, CurrentTime);
      XFlush(x);
      Headless::PumpFor(20);
      if (wheel->GetRingState() != 2) {
        std::printf("run %d: the press did not take the ring\n", run);
        status = 1;
        break;
      }
      const int events = kDragMs / kEventMs;
      const Clock::time_point start = Clock::now();
      for (int i = 1; i <= events; ++i) {
        // Two turns, the radius sweeping 15 to 60 pixels and back; each run starts a little further round.
        const double angle = 4 * 3.14159265 * i / events + run;
        const int radius = 15 + static_cast<int>(45 * std::fabs(std::sin(3.14159265 * i / events)));
        MoveTo(x, CPoint(centre.x + static_cast<int>(radius * std::cos(angle)),
                         centre.y + static_cast<int>(radius * std::sin(angle))));
        const Clock::time_point due = start + std::chrono::milliseconds(i * kEventMs);
        const CRect ring = wheel->GetThumbRect();
        Headless::PumpUntil([&] { return Clock::now() >= due; }, kEventMs + 5);
        if (wheel->GetThumbRect() != ring) ++ringMoves;
      }
      XTestFakeButtonEvent(x, 1, False, CurrentTime);
      XFlush(x);
      const Clock::time_point released = Clock::now();
      Headless::PumpFor(1);
      const std::uint32_t last = wheel->GetSelectColor() & 0xFFFFFF;
      if (!Headless::PumpUntil([&] { return KeyboardColour(*sim.keyboard) == last; }, 2000)) {
        std::printf("run %d: the last colour 0x%06X never reached the keyboard (it holds 0x%06X)\n", run, last,
                    KeyboardColour(*sim.keyboard));
        status = 1;
        break;
      }
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - released).count());
    }
    XCloseDisplay(x);
    if (status == 0) {
      std::sort(latencies.begin(), latencies.end());
      std::printf(
          "light page, colour ring dragged %d ms at %d events/s, %d runs: most lighting writes waiting %zu (goal <= "
          "1), "
          "%d writes pushed for %d ring moves; release to last colour at the keyboard: worst %.2f ms, median %.2f, "
          "best %.2f "
          "(goal <= 50 ms)\n",
          kDragMs, 1000 / kEventMs, runs, mostWaiting, writes, ringMoves, latencies.back(),
          latencies[latencies.size() / 2], latencies.front());
      if (mostWaiting > 1 || latencies.back() > 50.0) status = 2;
    }
    window.DestroyWindow();
  }
  std::filesystem::remove_all(started->root);
  return status;
}
