// Figures of the edit and colour controls on the headless backend: a keystroke into an open edit
// with its repaint, a ring drag step on the colour wheel with its repaint, and the colour field's
// first picture.
#include <lumoui/Headless.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "DemoDialog.h"
#include "DemoEdits.h"
#include "DemoSkin.h"

using namespace LumoUI;

namespace {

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
  LumoDemo::DemoDialog dlg(0, true);
  HWND hwnd =
      dlg.Create(nullptr, "bench", 0x96000000, 0, CRect(0, 0, LumoDemo::kGalleryWidth, LumoDemo::kGalleryHeight));
  Headless::Pump();
  Headless::Snapshot(hwnd);

  // Keystrokes into the plain edit: each changes the title, reports it and repaints the edit.
  auto* edit = static_cast<MEdit*>(dlg.GetControl(LumoDemo::kIdEditsFirst + LumoDemo::kEditsPlain));
  CPoint in = edit->GetRect().CenterPoint();
  Headless::Click(hwnd, in.x, in.y);
  Headless::Pump();
  edit->SetLimitText(0);
  const int keys = 400;
  double t0 = CpuMs();
  for (int i = 0; i < keys; ++i) {
    Headless::TypeText(hwnd, i % 2 ? "a" : "\xC3\xA7");
    Headless::Pump();
    Headless::Snapshot(hwnd);
  }
  double perKey = (CpuMs() - t0) / keys;
  std::printf("keystroke into an open edit, with its repaint: %.3f ms CPU (%d keys, text of %zu bytes)\n", perKey, keys,
              edit->GetTitle().size());

  // Ring drag steps of 6 pixels back and forth across the wheel.
  auto* wheel = static_cast<CirclePalette*>(dlg.GetControl(LumoDemo::kIdEditsFirst + LumoDemo::kEditsWheel));
  CPoint c = wheel->GetRect().CenterPoint();
  // The first click brings the ring under the pointer; a press on the ring starts the drag.
  Headless::MouseMove(hwnd, c.x, c.y);
  Headless::Click(hwnd, c.x, c.y);
  Headless::Pump();
  Headless::MouseDown(hwnd, Headless::kLeft, c.x, c.y);
  Headless::Pump();
  const int steps = 400;
  t0 = CpuMs();
  for (int i = 0; i < steps; ++i) {
    int offset = (i % 20) * 6 - 60;
    Headless::MouseMove(hwnd, c.x + offset, c.y);
    Headless::Pump();
    Headless::Snapshot(hwnd);
  }
  double perStep = (CpuMs() - t0) / steps;
  if (wheel->GetRingState() != 2) std::printf("the ring was not dragged: the figure below is not a drag\n");
  Headless::MouseUp(hwnd, Headless::kLeft, c.x, c.y);
  Headless::Pump();
  std::printf("colour wheel ring drag step, with pick and repaint: %.3f ms CPU (%d steps)\n", perStep, steps);

  // The colour field computes its 360 x 200 hue/lightness picture once, on its first drawing.
  t0 = CpuMs();
  const int fields = 5;
  for (int i = 0; i < fields; ++i) {
    MControl* f = dlg.CreateControl("MPalette", 9000 + i, CRect(700, 100, 872, 250), "", 1, 1);
    f->UpdateControl(1, 1);
    Headless::Snapshot(hwnd);
  }
  std::printf("colour field created and first drawn: %.3f ms CPU each\n", (CpuMs() - t0) / fields);
  return 0;
}
