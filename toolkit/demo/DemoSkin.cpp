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
  return ok;
}

}  // namespace LumoDemo
