// Time from asking for a context menu (six items, one separator) to its first frame on the X
// server, over a dialog of the demo gallery. A second thread with its own X connection watches a
// pixel of the menu, so the figure is when the frame is really on the screen. Needs DISPLAY (an
// Xvfb will do).
#include <glib.h>
#include <lumoui/Headless.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "DemoDialog.h"
#include "DemoPopups.h"
#include "DemoSkin.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace LumoUI;
using Clock = std::chrono::steady_clock;

namespace {

// The colour of one screen pixel (0xRRGGBB), or -1 when it cannot be read.
long ScreenPixel(Display* x, CPoint p) {
  XImage* img = XGetImage(x, DefaultRootWindow(x), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return -1;
  long v = static_cast<long>(XGetPixel(img, 0, 0) & 0xFFFFFF);
  XDestroyImage(img);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::printf("DISPLAY is not set: start Xvfb and set DISPLAY\n");
    return 1;
  }
  if (!Manager::SetBackend(BackendKind::Gtk)) {
    std::printf("GTK cannot open the display\n");
    return 1;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  std::string root = LumoDemo::MakeTempFolder("lumoui-bench-menu");
  LumoDemo::WriteDemoSkin(root);
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();
  LumoDemo::DemoDialog dlg(0, true);
  HWND hwnd = dlg.Create(nullptr, "bench", 0x96000000, 0, CRect(0, 0, 1280, 800));
  Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000);
  Headless::PumpFor(200);
  Display* x = XOpenDisplay(nullptr);
  if (!x) return 1;

  // The menu opens at (660, 520); its first item's row starts 6 pixels down. A pixel there is
  // the menu's fill, which the dialog below never shows.
  const CPoint at(660, 520), probe(at.x + 40, at.y + 10);
  const long before = ScreenPixel(x, probe);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    std::atomic<bool> seen{false};
    std::atomic<bool> stop{false};
    Clock::time_point t0 = Clock::now(), shown = t0;
    std::thread watcher([&] {
      Display* w = XOpenDisplay(nullptr);
      while (w && !stop) {
        if (ScreenPixel(w, probe) != before) {
          shown = Clock::now();
          seen = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (w) XCloseDisplay(w);
    });
    t0 = Clock::now();
    HWND menu = LumoDemo::OpenPopupsMenu(dlg, at);
    if (!menu) {
      std::printf("the menu could not be made\n");
      return 1;
    }
    auto limit = t0 + std::chrono::seconds(5);
    while (!seen && Clock::now() < limit) g_main_context_iteration(nullptr, FALSE);
    stop = true;
    watcher.join();
    if (!seen) {
      std::printf("the menu never showed on the screen\n");
      return 1;
    }
    times.push_back(std::chrono::duration<double, std::milli>(shown - t0).count());
    DestroyWindow(menu);  // the menu deletes itself
    // Wait until the dialog below is back on the screen.
    Headless::PumpUntil([&] { return ScreenPixel(x, probe) == before; }, 2000);
    Headless::PumpFor(20);
  }
  XCloseDisplay(x);
  const double firstRun = times.front();
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  std::printf(
      "context menu, request to first frame on the X server: median %.2f ms, mean %.2f, best %.2f, worst %.2f (%d "
      "runs; goal <= 30 ms); the first run %.2f ms\n",
      times[times.size() / 2], sum / times.size(), times.front(), times.back(), runs, firstRun);
  dlg.DestroyWindow();
  return 0;
}
