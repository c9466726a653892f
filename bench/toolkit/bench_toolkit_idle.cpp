// CPU cost of the 10 ms animation timer: with nothing animating, and with one animated control.
#include <glib.h>
#include <lumoui/Headless.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "DemoDialog.h"
#include "DemoSkin.h"

using namespace LumoUI;

namespace {

double CpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the window thread's loop for `seconds` and returns the share of one core it used.
double LoopCost(double seconds) {
  GMainContext* ctx = g_main_context_default();
  double cpu0 = CpuSeconds();
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) g_main_context_iteration(ctx, TRUE);
  return (CpuSeconds() - cpu0) / seconds * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  Manager::SetBackend(BackendKind::Headless);
  std::string root = LumoDemo::MakeTempFolder("lumoui-bench");
  LumoDemo::WriteDemoSkin(root);
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();
  LumoDemo::DemoDialog dlg(40);
  dlg.Create(nullptr, "bench", 0x96000000, 0, CRect(0, 0, 1280, 720));
  Headless::Pump();
  // Every grid button is registered for ticks but none runs: nothing animates.
  for (int i = 0; i < 40; ++i) dlg.GetControl(LumoDemo::kIdGridFirst + i)->AddMTimer();
  dlg.SetMTimer(10);
  // A tick source to keep the loop from blocking forever, firing once a second.
  g_timeout_add(
      1000, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  double idle = LoopCost(seconds);
  std::printf("10 ms animation timer, nothing animating: %.3f %% of one core over %.0f s (timer parked: %s)\n", idle,
              seconds, dlg.GetPaintManager().IsMTimerParked() ? "yes" : "no");
  MControl* one = dlg.GetControl(LumoDemo::kIdGridFirst);
  one->SetRunTimer(1);  // ticks to one control whose tick does nothing visible
  double ticking = LoopCost(seconds);
  std::printf("10 ms animation timer, one running control: %.3f %% of one core over %.0f s\n", ticking, seconds);
  dlg.DestroyWindow();
  return 0;
}
