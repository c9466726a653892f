// Repaint figures of a 1280 x 720 dialog holding 200 skinned buttons with text (headless backend).
#include <lumoui/Headless.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "DemoDialog.h"
#include "DemoSkin.h"

using namespace LumoUI;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of this thread in milliseconds: the figure that does not grow when other processes
// share the cores.
double CpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

}  // namespace

int main() {
  Manager::SetBackend(BackendKind::Headless);
  std::string root = LumoDemo::MakeTempFolder("lumoui-bench");
  LumoDemo::WriteDemoSkin(root);
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();
  LumoDemo::DemoDialog dlg(200);
  HWND hwnd = dlg.Create(nullptr, "bench", 0x96000000, 0, CRect(0, 0, 1280, 720));
  Headless::Pump();
  Headless::Snapshot(hwnd);
  PaintManager& pm = dlg.GetPaintManager();
  cairo_surface_t* target = MRender::CreateARGB32Bitmap(1280, 720, nullptr);
  const CRect all(0, 0, 1280, 720);
  std::printf("controls: %zu top-level (200 grid buttons with text)\n", dlg.GetControls().size());

  const int kRounds = 50;
  // Cold: every control re-renders its cached picture (all four states of each button, text included).
  double coldTotal = 0, coldMax = 0, coldCpu = 0;
  for (int i = 0; i < kRounds; ++i) {
    for (MControl* c : dlg.GetControls()) c->SetUpdate(0);
    auto t0 = Clock::now();
    double c0 = CpuMs();
    pm.Render(target, all);
    coldCpu += CpuMs() - c0;
    double ms = Ms(Clock::now() - t0);
    coldTotal += ms;
    coldMax = std::max(coldMax, ms);
  }
  // Warm: caches current; background and 200 blits.
  double warmTotal = 0, warmMax = 0, warmCpu = 0;
  for (int i = 0; i < kRounds; ++i) {
    auto t0 = Clock::now();
    double c0 = CpuMs();
    pm.Render(target, all);
    warmCpu += CpuMs() - c0;
    double ms = Ms(Clock::now() - t0);
    warmTotal += ms;
    warmMax = std::max(warmMax, ms);
  }
  std::printf("full repaint 1280x720, caches rebuilt: mean %.2f ms (CPU %.2f ms), max %.2f ms (%d rounds)\n",
              coldTotal / kRounds, coldCpu / kRounds, coldMax, kRounds);
  std::printf("full repaint 1280x720, caches current: mean %.2f ms (CPU %.2f ms), max %.2f ms (%d rounds)\n",
              warmTotal / kRounds, warmCpu / kRounds, warmMax, kRounds);

  // Hover changes: the pointer moves between two buttons; each move repaints only what changed.
  CPoint a = dlg.GridRect(10).CenterPoint(), b = dlg.GridRect(11).CenterPoint();
  double hoverTotal = 0, hoverMax = 0, hoverCpu = 0;
  long area = 0;
  const int kMoves = 400;
  for (int i = 0; i < kMoves; ++i) {
    CPoint p = i % 2 ? a : b;
    auto t0 = Clock::now();
    double c0 = CpuMs();
    Headless::MouseMove(hwnd, p.x, p.y);
    Headless::Snapshot(hwnd);  // paints the invalid area now
    hoverCpu += CpuMs() - c0;
    double ms = Ms(Clock::now() - t0);
    hoverTotal += ms;
    hoverMax = std::max(hoverMax, ms);
    CRect r = Headless::LastPaintRect(hwnd);
    area += static_cast<long>(r.Width()) * r.Height();
  }
  std::printf(
      "hover change (input + repaint): mean %.3f ms (CPU %.3f ms), max %.3f ms; painted area per move %.0f px (%.2f%% "
      "of the window)\n",
      hoverTotal / kMoves, hoverCpu / kMoves, hoverMax, static_cast<double>(area) / kMoves,
      100.0 * area / kMoves / (1280.0 * 720.0));
  cairo_surface_destroy(target);
  dlg.DestroyWindow();

  // The gallery: every control of the toolkit on one 1280 x 800 screen.
  LumoDemo::DemoDialog gallery(0, true);
  const int gw = LumoDemo::kGalleryWidth, gh = LumoDemo::kGalleryHeight;
  HWND ghwnd = gallery.Create(nullptr, "gallery", 0x96000000, 0, CRect(0, 0, gw, gh));
  Headless::Pump();
  Headless::Snapshot(ghwnd);
  cairo_surface_t* gtarget = MRender::CreateARGB32Bitmap(gw, gh, nullptr);
  const CRect gall(0, 0, gw, gh);
  double gCold = 0, gColdCpu = 0, gWarm = 0, gWarmCpu = 0;
  for (int i = 0; i < kRounds; ++i) {
    for (MControl* c : gallery.GetControls()) c->SetUpdate(0);
    auto t0 = Clock::now();
    double c0 = CpuMs();
    gallery.GetPaintManager().Render(gtarget, gall);
    gColdCpu += CpuMs() - c0;
    gCold += Ms(Clock::now() - t0);
  }
  for (int i = 0; i < kRounds; ++i) {
    auto t0 = Clock::now();
    double c0 = CpuMs();
    gallery.GetPaintManager().Render(gtarget, gall);
    gWarmCpu += CpuMs() - c0;
    gWarm += Ms(Clock::now() - t0);
  }
  std::printf(
      "gallery of every control %dx%d (%zu top-level controls): full repaint, caches rebuilt %.2f ms (CPU %.2f), "
      "caches current %.2f ms (CPU %.2f)\n",
      gw, gh, gallery.GetControls().size(), gCold / kRounds, gColdCpu / kRounds, gWarm / kRounds, gWarmCpu / kRounds);
  cairo_surface_destroy(gtarget);
  gallery.DestroyWindow();
  return 0;
}
