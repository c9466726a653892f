// The gallery of every control in a real window under an X server: what the screen shows matches the toolkit's own
// render of the same window, apart from the animated controls; both pictures are saved for a person to look at.
#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <cstdlib>
#include <string>

#include "DemoDialog.h"
#include "DemoSkin.h"

// Xlib last: its macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace LumoUI;

TEST(GalleryDisplay, ScreenMatchesTheRenderOfEveryControl) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk)) << "GTK cannot open " << display;
  std::string root = LumoDemo::MakeTempFolder("lumoui-gallery");
  ASSERT_TRUE(LumoDemo::WriteDemoSkin(root));
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();

  LumoDemo::DemoDialog dlg(0, true);
  const int w = LumoDemo::kGalleryWidth, h = LumoDemo::kGalleryHeight;
  HWND hwnd = dlg.Create(nullptr, "LumoUI gallery", 0x96000000, 0, CRect(20, 20, 20 + w, 20 + h));
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000)) << "never painted";
  Headless::PumpFor(300);

  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  CRect wr;
  dlg.GetWindowRect(&wr);
  XSync(x, False);
  XImage* shot = XGetImage(x, DefaultRootWindow(x), wr.left, wr.top, w, h, AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  cairo_surface_t* ref = MRender::CreateARGB32Bitmap(w, h, nullptr);
  dlg.GetPaintManager().Render(ref, CRect(0, 0, w, h));
  cairo_surface_flush(ref);

  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* out = cairo_image_surface_get_data(screen);
  const int outStride = cairo_image_surface_get_stride(screen);
  const unsigned char* data = cairo_image_surface_get_data(ref);
  const int stride = cairo_image_surface_get_stride(ref);
  int differing = 0;
  for (int yy = 0; yy < h; ++yy) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(yy) * stride);
    auto* outRow = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(yy) * outStride);
    for (int xx = 0; xx < w; ++xx) {
      unsigned long s = XGetPixel(shot, xx, yy);
      outRow[xx] = static_cast<uint32_t>(s & 0xFFFFFF);
      uint32_t r = row[xx];
      int d = 0;
      for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(static_cast<int>((s >> shift) & 0xFF) - static_cast<int>((r >> shift) & 0xFF)));
      differing += d > 8;
    }
  }
  cairo_surface_mark_dirty(screen);
  g_mkdir_with_parents(KELTRANE_SCREENSHOT_DIR, 0755);
  cairo_surface_write_to_png(screen, KELTRANE_SCREENSHOT_DIR "/gallery_screen.png");
  cairo_surface_write_to_png(ref, KELTRANE_SCREENSHOT_DIR "/gallery_render.png");
  cairo_surface_destroy(screen);
  cairo_surface_destroy(ref);
  XDestroyImage(shot);
  XCloseDisplay(x);
  // The GIF, the countdown, the progress bar and the sliding picture move between the two
  // pictures; they cover well under 2 % of the window.
  EXPECT_LE(differing, w * h / 50) << differing << " of " << w * h << " pixels differ";
  dlg.DestroyWindow();
}
