// For display tests: the window as the X server shows it against the toolkit's own render of it, with both pictures
// saved under the screenshot folder for a person to look at.
#pragma once

#include <cairo.h>
#include <glib.h>
#include <lumoui/LumoUI.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// Xlib last: its macros (None, Bool, True, ...) would break other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace toolkit_test {

// Grabs `dlg`'s client area from the screen, renders the same area with the dialog's paint
// manager, saves <dir>/<name>_screen.png and <dir>/<name>_render.png, and returns how many
// pixels differ by more than 8 in a channel; -1 when the screen cannot be read.
inline int CompareScreenWithRender(LumoUI::MDialog& dlg, const std::string& dir, const std::string& name) {
  using namespace LumoUI;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return -1;
  CRect wr;
  dlg.GetWindowRect(&wr);
  const int w = wr.Width(), h = wr.Height();
  XSync(x, False);
  XImage* shot = XGetImage(x, DefaultRootWindow(x), wr.left, wr.top, w, h, AllPlanes, ZPixmap);
  if (!shot) {
    XCloseDisplay(x);
    return -1;
  }
  cairo_surface_t* ref = MRender::CreateARGB32Bitmap(w, h, nullptr);
  dlg.GetPaintManager().Render(ref, CRect(0, 0, w, h));
  cairo_surface_flush(ref);
  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* out = cairo_image_surface_get_data(screen);
  const int outStride = cairo_image_surface_get_stride(screen);
  const unsigned char* ours = cairo_image_surface_get_data(ref);
  const int stride = cairo_image_surface_get_stride(ref);
  int differing = 0;
  for (int yy = 0; yy < h; ++yy) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(ours + static_cast<size_t>(yy) * stride);
    auto* outRow = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(yy) * outStride);
    for (int xx = 0; xx < w; ++xx) {
      unsigned long s = XGetPixel(shot, xx, yy);
      outRow[xx] = static_cast<uint32_t>(s & 0xFFFFFF);
      int d = 0;  // the render is premultiplied: what an opaque window shows
      for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(static_cast<int>((s >> shift) & 0xFF) - static_cast<int>((row[xx] >> shift) & 0xFF)));
      differing += d > 8;
    }
  }
  cairo_surface_mark_dirty(screen);
  g_mkdir_with_parents(dir.c_str(), 0755);
  cairo_surface_write_to_png(screen, (dir + "/" + name + "_screen.png").c_str());
  cairo_surface_write_to_png(ref, (dir + "/" + name + "_render.png").c_str());
  cairo_surface_destroy(screen);
  cairo_surface_destroy(ref);
  XDestroyImage(shot);
  XCloseDisplay(x);
  return differing;
}

}  // namespace toolkit_test
