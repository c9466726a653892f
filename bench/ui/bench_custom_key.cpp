// Time from a click on a key of the custom-key page and a click on a key-function list item (both through XTest) to
// that function being in the host remapping table, over the main window with the simulated keyboard. Needs DISPLAY
// (an Xvfb will do).
#include <glib.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "WindowBench.h"
#include "app/AppState.h"
#include "model/KeyFunctionType.h"
#include "model/Records.h"
#include "platform/Paths.h"
#include "sim/Simulation.h"
#include "ui/CustomKeyPage.h"
#include "ui/KeyboardDlg.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace LumoUI;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kKey = 0x04;  // A

void ClickAt(Display* x, CPoint p) {
  XTestFakeMotionEvent(x, -1, p.x, p.y, CurrentTime);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
}

int ItemIndex(int code) {
  const auto& table = KeyFuncTable();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].code == code) return static_cast<int>(i);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  std::optional<bench_ui::WindowBench> started = bench_ui::StartWindowBench("custom-key");
  if (!started) return 1;  // the emulator stays plugged in for the whole run

  int status = 0;
  {
    keltrane::ui::KeyboardDlgOptions options;
    options.services.checkForUpdates = false;  // tests stay off the network
    options.services.simulate = true;
    options.installDriver = false;
    options.useTray = false;
    keltrane::ui::KeyboardDlg window(options);
    if (!window.Open() || !Headless::PumpUntil([&] { return window.Connected() && window.InKeyboardView(); }, 10000)) {
      std::printf("the main window did not show the simulated keyboard\n");
      return 1;
    }
    Headless::PumpFor(300);
    auto* page = dynamic_cast<keltrane::ui::CustomKeyPage*>(window.PageAt(1));
    KeyboardCtrl* view = page ? page->KeyView() : nullptr;
    KeyFuncControl* list = page ? page->FunctionList() : nullptr;
    if (!view || !list) {
      std::printf("the custom-key page is missing\n");
      return 1;
    }
    CPoint key(0, 0);
    for (KEY_INFO* item : view->GetKeyItems()) {
      if (static_cast<int>(item->keyValue) != kKey) continue;
      const CRect r = view->GetRect();
      const CPoint offset = view->GetPictureOffset(), c = item->rect.CenterPoint();
      key = CPoint(r.left + offset.x + c.x, r.top + offset.y + c.y);
    }
    window.ClientToScreen(&key);
    const int functions[2] = {keltrane::kFunctionVolumeUp, keltrane::kFunctionMute};
    CPoint items[2];
    for (int i = 0; i < 2; ++i) {
      items[i] = list->ItemScreenRect(ItemIndex(functions[i])).CenterPoint();
      window.ClientToScreen(&items[i]);
    }
    Display* x = XOpenDisplay(nullptr);
    if (!x) return 1;

    std::vector<double> times;
    for (int i = 0; i < runs && status == 0; ++i) {
      const int function = functions[i % 2];
      const Clock::time_point t0 = Clock::now();
      ClickAt(x, key);
      ClickAt(x, items[i % 2]);
      XFlush(x);
      const bool applied = Headless::PumpUntil(
          [&] {
            keltrane::KeyMapping mapping;
            return window.Session().KeyFilter()->LookUpMapping(kKey, &mapping) && mapping.macroValue == function;
          },
          5000);
      if (!applied) {
        std::printf("try %d: the function never reached the host remapping table\n", i);
        status = 1;
        break;
      }
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    XCloseDisplay(x);
    if (status == 0) {
      std::sort(times.begin(), times.end());
      double sum = 0;
      for (double t : times) sum += t;
      const std::size_t p99 = std::min(times.size() - 1, (times.size() * 99 + 99) / 100 - 1);
      std::printf(
          "custom key, click on a key and a list item to the function in the host table: p99 %.2f ms, median %.2f, "
          "mean %.2f, best %.2f, worst %.2f (%zu tries; goal p99 <= 100 ms)\n",
          times[p99], times[times.size() / 2], sum / times.size(), times.front(), times.back(), times.size());
    }
    window.DestroyWindow();
  }
  std::filesystem::remove_all(started->root);
  return status;
}
