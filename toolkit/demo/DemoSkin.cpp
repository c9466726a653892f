// DemoSkin: the demo's skin images drawn with cairo.
#include "DemoSkin.h"

#include <cairo.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace LumoDemo {

namespace {

void SetArgb(cairo_t* cr, unsigned argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
  cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

bool Save(cairo_surface_t* s, const std::string& path) {
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

void RemoveTree(const std::string& path) {
  if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
    while (const gchar* name = g_dir_read_name(dir)) {
      std::string child = path + "/" + name;
      if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR)) {
        RemoveTree(child);
      } else {
        g_unlink(child.c_str());
      }
    }
    g_dir_close(dir);
  }
  g_rmdir(path.c_str());
}

// The edit frames, the colour wheel and the palette thumb.
bool WriteEditSkin(const std::string& skin) {
  bool ok = true;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * kEditFrameWidth, kEditFrameHeight);
  cairo_t* cr = cairo_create(s);
  const unsigned borders[4] = {0xFF3A4150, 0xFF4A8BFF, 0xFF2D6CDF, 0xFF303030};
  for (int k = 0; k < 4; ++k) {
    SetArgb(cr, k == 3 ? 0xFF1A1C20 : 0xFF061835);
    RoundRect(cr, k * kEditFrameWidth + 1, 1, kEditFrameWidth - 2, kEditFrameHeight - 2, 4);
    cairo_fill_preserve(cr);
    SetArgb(cr, borders[k]);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  ok &= Save(s, skin + "img_edit.png");

  // Hue around the centre (red at 3 o'clock, counter-clockwise through yellow and green), white at
  // the centre growing to full saturation at the rim; an anti-aliased edge.
  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWheelSize, kWheelSize);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  const double c = kWheelSize / 2.0, radius = kWheelSize / 2.0 - 2;
  for (int y = 0; y < kWheelSize; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < kWheelSize; ++x) {
      double dx = x + 0.5 - c, dy = c - (y + 0.5);
      double d = std::sqrt(dx * dx + dy * dy);
      double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
      if (cover <= 0) {
        row[x] = 0;
        continue;
      }
      double hue = std::atan2(dy, dx) / (2 * G_PI);
      if (hue < 0) hue += 1;
      double sat = std::min(1.0, d / radius);
      double h6 = hue * 6;
      int sector = static_cast<int>(h6) % 6;
      double f = h6 - std::floor(h6);
      double rgb[3];
      const double q = 1 - f, t = f;
      switch (sector) {
        case 0:
          rgb[0] = 1, rgb[1] = t, rgb[2] = 0;
          break;
        case 1:
          rgb[0] = q, rgb[1] = 1, rgb[2] = 0;
          break;
        case 2:
          rgb[0] = 0, rgb[1] = 1, rgb[2] = t;
          break;
        case 3:
          rgb[0] = 0, rgb[1] = q, rgb[2] = 1;
          break;
        case 4:
          rgb[0] = t, rgb[1] = 0, rgb[2] = 1;
          break;
        default:
          rgb[0] = 1, rgb[1] = 0, rgb[2] = q;
          break;
      }
      uint32_t px = static_cast<uint32_t>(std::lround(cover * 255)) << 24;
      for (int i = 0; i < 3; ++i) {
        double v = (1 - sat) + sat * rgb[i];  // towards white at the centre
        px |= static_cast<uint32_t>(std::lround(v * cover * 255)) << (16 - 8 * i);
      }
      row[x] = px;
    }
  }
  cairo_surface_mark_dirty(s);
  ok &= Save(s, skin + "img_circlepalette.png");

  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 10);
  cr = cairo_create(s);
  SetArgb(cr, 0xFFE0E0E0);
  cairo_move_to(cr, 8, 0);
  cairo_line_to(cr, 0, 5);
  cairo_line_to(cr, 8, 10);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  ok &= Save(s, skin + "img_palette_thumb.png");
  return ok;
}

std::vector<std::string>& TempFolders() {
  static std::vector<std::string> folders;
  return folders;
}

void RemoveTempFolders() {
  for (const std::string& f : TempFolders()) RemoveTree(f);
}

}  // namespace

std::string MakeTempFolder(const char* prefix) {
  std::string tmpl = std::string(prefix) + "-XXXXXX";
  gchar* d = g_dir_make_tmp(tmpl.c_str(), nullptr);
  if (!d) return "";
  std::string out = std::string(d) + "/";
  if (TempFolders().empty()) std::atexit(RemoveTempFolders);
  TempFolders().push_back(d);
  g_free(d);
  return out;
}

bool WriteDemoSkin(const std::string& root) {
  std::string skin = root + "skins/theme1/";
  if (g_mkdir_with_parents((skin + "icon").c_str(), 0755) != 0) return false;
  bool ok = true;

  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * kButtonFrameWidth, kButtonFrameHeight);
  cairo_t* cr = cairo_create(s);
  for (int k = 0; k < 4; ++k) {
    SetArgb(cr, kButtonFrameColors[k]);
    RoundRect(cr, k * kButtonFrameWidth, 0, kButtonFrameWidth, kButtonFrameHeight, 6);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  ok &= Save(s, skin + "btn_demo.png");

  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 130, 20);
  cr = cairo_create(s);
  const unsigned frames[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (int k = 0; k < 4; ++k) {
    SetArgb(cr, frames[k]);
    cairo_rectangle(cr, k * 32, 0, 32, 20);
    cairo_fill(cr);
  }
  SetArgb(cr, 0xFFFF00FF);
  cairo_rectangle(cr, 128, 0, 2, 20);
  cairo_fill(cr);
  cairo_destroy(cr);
  ok &= Save(s, skin + "strip130.png");

  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 60);
  cr = cairo_create(s);
  SetArgb(cr, 0xFF20242C);
  RoundRect(cr, 0, 0, 60, 60, 14);
  cairo_fill(cr);
  SetArgb(cr, 0xFF3A4150);
  cairo_set_line_width(cr, 2);
  RoundRect(cr, 1, 1, 58, 58, 13);
  cairo_stroke(cr);
  cairo_destroy(cr);
  ok &= Save(s, skin + "bk_dialog.png");

  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 12, 12);
  cr = cairo_create(s);
  SetArgb(cr, 0xFFFFC000);
  cairo_arc(cr, 6, 6, 5, 0, 2 * G_PI);
  cairo_fill(cr);
  cairo_destroy(cr);
  ok &= Save(s, skin + "icon/dot.png");
  ok &= WriteEditSkin(skin);
  return ok;
}

}  // namespace LumoDemo
