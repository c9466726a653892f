// Time from opening a combo box's drop-down to the drop-down's first frame, on the X server.
#include <lumoui/Headless.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "DemoDialog.h"
#include "DemoLists.h"
#include "DemoSkin.h"

using namespace LumoUI;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") || !Manager::SetBackend(BackendKind::Gtk)) {
    std::printf("no display: start Xvfb and set DISPLAY\n");
    return 1;
  }
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  std::string root = LumoDemo::MakeTempFolder("lumoui-bench");
  LumoDemo::WriteDemoSkin(root);
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();
  LumoDemo::DemoDialog dlg(0, true);
  HWND hwnd =
      dlg.Create(nullptr, "bench", 0x96000000, 0, CRect(0, 0, LumoDemo::kGalleryWidth, LumoDemo::kGalleryHeight));
  dlg.ShowWindow(SW_SHOW);
  Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000);
  auto* combo = static_cast<MComboBox*>(dlg.GetControl(LumoDemo::kIdListsFirst + LumoDemo::kListsCombo));
  if (!combo) {
    std::printf("the demo has no combo box\n");
    return 1;
  }
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    combo->ShowDropDown();
    CComboBoxWnd* drop = combo->GetDropDown();
    HWND dropHwnd = drop ? drop->GetSafeHwnd() : nullptr;
    if (!dropHwnd || !Headless::PumpUntil([&] { return Headless::PaintCount(dropHwnd) > 0; }, 2000)) {
      std::printf("the drop-down did not paint\n");
      return 1;
    }
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    combo->CloseDropDown();
    Headless::PumpFor(20);
  }
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  std::printf(
      "combo drop-down (7 rows, 5 shown), open to first frame painted: median %.2f ms, mean %.2f ms, best %.2f, worst "
      "%.2f (%d runs; goal <= 30 ms)\n",
      times[times.size() / 2], sum / times.size(), times.front(), times.back(), runs);
  dlg.DestroyWindow();
  return 0;
}
