// DemoSkin: the demo's skin images drawn with cairo.
#include "DemoSkin.h"

#include <cairo.h>
#include <glib.h>
#include <glib/gstdio.h>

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

std::vector<std::string>& TempFolders() {
  static std::vector<std::string> folders;
  return folders;
}

void RemoveTempFolders() {
  for (const std::string& f : TempFolders()) RemoveTree(f);
}

// A small keyboard: a rounded body with three rows of keys.
void DrawKeyboardIcon(cairo_t* cr, double x, double y, unsigned body, unsigned keys) {
  SetArgb(cr, body);
  RoundRect(cr, x + 1, y + 6, 22, 13, 3);
  cairo_fill(cr);
  SetArgb(cr, keys);
  for (int row = 0; row < 3; ++row) {
    int n = row == 2 ? 1 : 5;
    for (int k = 0; k < n; ++k) {
      double kx = row == 2 ? x + 7 : x + 3.5 + k * 3.6, ky = y + 8 + row * 3.5;
      cairo_rectangle(cr, kx, ky, row == 2 ? 10 : 2.4, 2.2);
    }
  }
  cairo_fill(cr);
}

// Images of the lists, the combo box and the tabs.
bool WriteListImages(const std::string& skin) {
  bool ok = true;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * kListIconSize, kListIconSize);
  cairo_t* cr = cairo_create(s);
  DrawKeyboardIcon(cr, 0, 0, 0xFF8A93A6, 0xFF20242C);
  DrawKeyboardIcon(cr, kListIconSize, 0, 0xFFFFFFFF, 0xFFD02020);
  cairo_destroy(cr);
  ok &= Save(s, skin + "list_icon.png");

  // The rename frame: four frames of a rounded outline (the list draws frame 1).
  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * 20, 20);
  cr = cairo_create(s);
  for (int k = 0; k < 4; ++k) {
    SetArgb(cr, 0xFF061835);
    RoundRect(cr, k * 20 + 0.5, 0.5, 19, 19, 5);
    cairo_fill_preserve(cr);
    SetArgb(cr, k == 1 ? 0xFF10A9FD : 0xFF5A6478);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  ok &= Save(s, skin + "list_edit.png");

  // The combo box: four 60 x 32 frames with an arrow in the 36-pixel right margin.
  const unsigned comboFills[4] = {0xFF2A3140, 0xFF35405A, 0xFF1E2430, 0xFF3A3A3A};
  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * kComboFrameWidth, kComboFrameHeight);
  cr = cairo_create(s);
  for (int k = 0; k < 4; ++k) {
    double x = k * kComboFrameWidth;
    SetArgb(cr, comboFills[k]);
    RoundRect(cr, x + 0.5, 0.5, kComboFrameWidth - 1, kComboFrameHeight - 1, 6);
    cairo_fill_preserve(cr);
    SetArgb(cr, k == 1 || k == 2 ? 0xFF10A9FD : 0xFF5A6478);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    SetArgb(cr, k == 3 ? 0xFF707070 : 0xFFE0E0E0);
    double ax = x + kComboFrameWidth - 16, ay = kComboFrameHeight / 2.0;
    cairo_move_to(cr, ax - 5, ay - 2);
    cairo_line_to(cr, ax + 5, ay - 2);
    cairo_line_to(cr, ax, ay + 4);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  ok &= Save(s, skin + "combo_demo.png");

  // The drop-down's background, drawn as a nine-grid with corner 6.
  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
  cr = cairo_create(s);
  SetArgb(cr, 0xFF1A1F29);
  RoundRect(cr, 0.5, 0.5, 19, 19, 5);
  cairo_fill_preserve(cr);
  SetArgb(cr, 0xFF10A9FD);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  ok &= Save(s, skin + "combo_back.png");
  return ok;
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
  ok &= WriteListImages(skin);
  return ok;
}

}  // namespace LumoDemo
