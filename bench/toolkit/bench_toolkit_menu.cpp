// Time from asking for a context menu (six items, one separator) to its first frame on the X
// server, over a dialog of the demo gallery. Needs DISPLAY (an Xvfb will do).
#include <lumoui/Headless.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "DemoDialog.h"
#include "DemoPopups.h"
#include "DemoSkin.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

using namespace LumoUI;
using Clock = std::chrono::steady_clock;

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
  Headless::PumpFor(100);
  Display* x = XOpenDisplay(nullptr);

  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    HWND menu = LumoDemo::OpenPopupsMenu(dlg, CPoint(660, 520));
    if (!menu) {
      std::printf("the menu could not be made\n");
      return 1;
    }
    // The first frame is on screen once the menu painted and the X server handled the drawing.
    // One loop iteration at a time, so that other work queued behind the paint (the owner
    // repainting as it loses the focus) is not counted.
    auto limit = t0 + std::chrono::seconds(5);
    while (Headless::PaintCount(menu) == 0 && Clock::now() < limit) g_main_context_iteration(nullptr, TRUE);
    XSync(x, False);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    DestroyWindow(menu);  // the menu deletes itself
    Headless::PumpFor(5);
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
