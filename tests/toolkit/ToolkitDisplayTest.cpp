// A real window under an X server: an XTest click reaches the button as NOTIFY_CLICK, and the
// window on screen shows what the headless renderer draws for the same dialog.
#include <cairo.h>
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <cstdlib>

#include "DemoDialog.h"
#include "DemoSkin.h"

// Xlib last: its macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace LumoUI;

namespace {

int CountClicks(const LumoDemo::DemoDialog& dlg, UINT id) {
  int n = 0;
  for (const auto& note : dlg.notifications) n += note.id == id && note.code == NOTIFY_CLICK;
  return n;
}

}  // namespace

TEST(ToolkitDisplay, XTestClickReachesTheButtonAndTheScreenMatchesTheHeadlessRender) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk)) << "GTK cannot open " << display;
  std::string root = LumoDemo::MakeTempFolder("lumoui-display");
  ASSERT_TRUE(LumoDemo::WriteDemoSkin(root));
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();

  LumoDemo::DemoDialog dlg;
  HWND hwnd = dlg.Create(nullptr, "LumoUI display test", 0x96000000, 0, CRect(50, 60, 470, 300));
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000)) << "never painted";

  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  int event, error, major, minor;
  ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor)) << "no XTest";
  CRect wr;
  dlg.GetWindowRect(&wr);
  CPoint click = dlg.ClickRect().CenterPoint();
  XTestFakeMotionEvent(x, -1, wr.left + click.x, wr.top + click.y, 0);
  XFlush(x);
  Headless::PumpFor(50);
  XTestFakeButtonEvent(x, 1, True, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
  EXPECT_TRUE(Headless::PumpUntil([&] { return CountClicks(dlg, LumoDemo::kIdClick) == 1; }, 5000))
      << "NOTIFY_CLICK did not arrive";

  // Pointer away (the button returns to its normal frame), then compare the screen with a render.
  XTestFakeMotionEvent(x, -1, wr.right + 100, wr.bottom + 100, 0);
  XFlush(x);
  Headless::PumpFor(300);
  XSync(x, False);
  int w = wr.Width(), h = wr.Height();
  XImage* shot = XGetImage(x, DefaultRootWindow(x), wr.left, wr.top, w, h, AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  cairo_surface_t* ref = MRender::CreateARGB32Bitmap(w, h, nullptr);
  dlg.GetPaintManager().Render(ref, CRect(0, 0, w, h));
  cairo_surface_flush(ref);
  const unsigned char* data = cairo_image_surface_get_data(ref);
  int stride = cairo_image_surface_get_stride(ref);
  int differing = 0;
  for (int yy = 0; yy < h; ++yy) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(yy) * stride);
    for (int xx = 0; xx < w; ++xx) {
      unsigned long s = XGetPixel(shot, xx, yy);
      uint32_t r = row[xx];  // premultiplied: what an opaque window shows
      int dr = std::abs(static_cast<int>((s >> 16) & 0xFF) - static_cast<int>((r >> 16) & 0xFF));
      int dg = std::abs(static_cast<int>((s >> 8) & 0xFF) - static_cast<int>((r >> 8) & 0xFF));
      int db = std::abs(static_cast<int>(s & 0xFF) - static_cast<int>(r & 0xFF));
      differing += std::max({dr, dg, db}) > 8;
    }
  }
  cairo_surface_destroy(ref);
  XDestroyImage(shot);
  EXPECT_LE(differing, w * h / 200) << differing << " of " << w * h << " pixels differ";

  // A press on an empty part of the dialog drags the window with the pointer.
  CPoint grab(wr.left + 300, wr.top + 140);
  XTestFakeMotionEvent(x, -1, grab.x, grab.y, 0);
  XFlush(x);
  Headless::PumpFor(50);
  XTestFakeButtonEvent(x, 1, True, 0);
  XFlush(x);
  Headless::PumpFor(50);
  for (int step = 1; step <= 4; ++step) {
    XTestFakeMotionEvent(x, -1, grab.x + 10 * step, grab.y + 8 * step, 0);
    XFlush(x);
    Headless::PumpFor(30);
  }
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
  CRect moved;
  EXPECT_TRUE(Headless::PumpUntil(
      [&] {
        dlg.GetWindowRect(&moved);
        return moved.left == wr.left + 40 && moved.top == wr.top + 32;
      },
      3000))
      << "window at " << moved.left << "," << moved.top << ", expected " << wr.left + 40 << "," << wr.top + 32;
  XCloseDisplay(x);
  dlg.DestroyWindow();
}

TEST(ToolkitDisplay, LayeredDialogShowsWhatIsBehindItsTransparentCorners) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk));
  std::string root = LumoDemo::MakeTempFolder("lumoui-display");
  ASSERT_TRUE(LumoDemo::WriteDemoSkin(root));
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();

  // Behind: a plain dialog filled with one colour.
  MDialog behind;
  HWND hb = behind.Create(nullptr, "behind", 0x96000000, 0, CRect(500, 100, 700, 300));
  ASSERT_NE(hb, nullptr);
  behind.GetPaintManager().SetBackColor(RGB(0, 200, 0), RGB(0, 200, 0));
  // In front: a layered dialog whose background image has rounded, transparent corners.
  LumoDemo::DemoDialog front;
  HWND hf = front.Create(nullptr, "front", 0x96000000, 0, CRect(520, 120, 680, 280));
  ASSERT_NE(hf, nullptr);
  front.SetLayeredWindow(1);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(hf) > 0 && Headless::PaintCount(hb) > 0; }, 5000));
  Headless::PumpFor(200);

  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  XSync(x, False);
  XImage* shot = XGetImage(x, DefaultRootWindow(x), 520, 120, 160, 160, AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  unsigned long corner = XGetPixel(shot, 0, 159) & 0xFFFFFF;  // bottom-left: no control there
  unsigned long inside = XGetPixel(shot, 80, 150) & 0xFFFFFF;
  XDestroyImage(shot);
  XCloseDisplay(x);
  EXPECT_EQ(corner, 0x00C800u) << "the corner shows the window behind";
  EXPECT_NE(inside, 0x00C800u) << "the dialog itself is opaque";
  front.DestroyWindow();
  behind.DestroyWindow();
}
