// Keyboard view figures with the full-size shipped layout: a per-key colour frame (every key recoloured, the view
// repainted) as the live lighting asks for it at 60 frames a second, and hover changes between keys.
#include <lumoui/Headless.h>
#include <lumoui/KeyboardCtrl.h>
#include <lumoui/LumoUI.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "TestPaths.h"
#include "formats/KeyboardLayout.h"

using namespace LumoUI;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // --shot DIR saves the view in each display mode as DIR/keyboard_view_<mode>.png.
  const std::string shots = argc > 2 && std::string(argv[1]) == "--shot" ? argv[2] : "";
  const std::string data = std::string(KELTRANE_DATA_DIR) + "/";
  keltrane::KeyboardLayout layout;
  if (!layout.LoadFile(data + "layouts/k7pro.xml", nullptr)) {
    std::fprintf(stderr, "cannot read the layout\n");
    return 1;
  }
  Manager::SetBackend(BackendKind::Headless);
  Manager::SetResourcePath(data);
  Manager::InitGdiplus();
  MDialog dlg;
  HWND hwnd = dlg.Create(nullptr, "bench", 0x96000000, 0, CRect(0, 0, 1280, 720));
  keltrane::LayoutRect kr = layout.KeyboardRect();
  auto* view = static_cast<KeyboardCtrl*>(
      dlg.CreateControl("KeyboardCtrl", 10, CRect(kr.left, kr.top, kr.right, kr.bottom), "", 1, 1));
  if (!view || view->SetKeyboardImage("keyboard/" + layout.KeyboardImage()) != 1) {
    std::fprintf(stderr, "cannot make the view or read its picture\n");
    return 1;
  }
  view->SetWidthAndHeight(kr.right - kr.left, kr.bottom - kr.top);
  for (const keltrane::LayoutKey& k : layout.Keys())
    view->AddKeyItem(k.name.c_str(), k.description.c_str(), k.code,
                     CRect(k.rect.left, k.rect.top, k.rect.right, k.rect.bottom), k.icon);
  view->SetKeyboardCtrlMode(KEYBOARD_MODE_KEYCOLOR);
  Headless::Snapshot(hwnd);
  const auto keys = view->GetKeyItems();
  if (!shots.empty()) {
    for (int mode : {KEYBOARD_MODE_PLAIN, KEYBOARD_MODE_SELECT, KEYBOARD_MODE_LIGHT, KEYBOARD_MODE_KEYCOLOR}) {
      view->SetKeyboardCtrlMode(mode);
      if (mode == KEYBOARD_MODE_SELECT) view->SetKeyCheck(keys[30]->keyValue, 1);
      if (mode == KEYBOARD_MODE_KEYCOLOR)
        for (std::size_t i = 0; i < keys.size(); ++i)
          view->SetKeyColor(keys[i]->keyValue, RGB(i * 2, 255 - i * 2, 128));
      view->UpdateControl(1, 0);
      MRender::SaveBitmapToFile(Headless::Snapshot(hwnd), shots + "/keyboard_view_" + std::to_string(mode) + ".png");
    }
    view->SetKeyboardCtrlMode(KEYBOARD_MODE_KEYCOLOR);
  }
  std::printf("layout k7pro: %zu keys, picture %dx%d\n", keys.size(), kr.right - kr.left, kr.bottom - kr.top);

  const int kFrames = 600;
  double wall = 0, cpu = 0, worst = 0;
  for (int f = 0; f < kFrames; ++f) {
    auto t0 = Clock::now();
    double c0 = CpuMs();
    for (std::size_t i = 0; i < keys.size(); ++i)
      view->SetKeyColor(keys[i]->keyValue, RGB((f * 7 + i) & 0xFF, (f * 3) & 0xFF, (i * 5) & 0xFF));
    view->UpdateControl(1, 0);
    Headless::Snapshot(hwnd);
    cpu += CpuMs() - c0;
    double ms = Ms(Clock::now() - t0);
    wall += ms;
    worst = std::max(worst, ms);
  }
  std::printf(
      "per-key colour frame (recolour + repaint): mean %.2f ms (CPU %.2f ms), max %.2f ms; at 60 fps %.1f%% of a "
      "core\n",
      wall / kFrames, cpu / kFrames, worst, cpu / kFrames * 60 / 10);

  view->SetKeyboardCtrlMode(KEYBOARD_MODE_SELECT);
  Headless::Snapshot(hwnd);
  CRect a = keys[20]->rect, b = keys[21]->rect;
  CPoint off = view->GetPictureOffset();
  CPoint pa(kr.left + off.x + a.CenterPoint().x, kr.top + off.y + a.CenterPoint().y);
  CPoint pb(kr.left + off.x + b.CenterPoint().x, kr.top + off.y + b.CenterPoint().y);
  const int kMoves = 400;
  double hover = 0, hoverCpu = 0, hoverWorst = 0;
  for (int i = 0; i < kMoves; ++i) {
    CPoint p = i % 2 ? pa : pb;
    auto t0 = Clock::now();
    double c0 = CpuMs();
    Headless::MouseMove(hwnd, p.x, p.y);
    Headless::Snapshot(hwnd);
    hoverCpu += CpuMs() - c0;
    double ms = Ms(Clock::now() - t0);
    hover += ms;
    hoverWorst = std::max(hoverWorst, ms);
  }
  std::printf("hover change between keys (selection mode): mean %.3f ms (CPU %.3f ms), max %.3f ms\n", hover / kMoves,
              hoverCpu / kMoves, hoverWorst);
  dlg.DestroyWindow();
  return 0;
}
