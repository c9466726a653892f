// DemoSkin: the demo's skin images drawn with cairo.
#include "DemoSkin.h"

#include <cairo.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
  ok &= WriteButtonsSkin(skin);
  ok &= WriteListImages(skin);
  ok &= WriteEditSkin(skin);
  return ok;
}

namespace {

// One frame of a check or radio strip: the box (or circle) in the state's colours, a mark when checked.
void DrawCheckFrame(cairo_t* cr, int k, bool round) {
  const unsigned fills[4] = {0xFF2A2F38, 0xFF364050, 0xFF1C2028, 0xFF2A2A2A};
  const unsigned edges[4] = {0xFF8A94A6, 0xFF4A8BFF, 0xFF2D6CDF, 0xFF505050};
  const int x = k * 18, state = k % 4;
  const bool checked = k >= 4;
  if (round) {
    cairo_arc(cr, x + 9, 9, 8, 0, 2 * G_PI);
  } else {
    RoundRect(cr, x + 1, 1, 16, 16, 3);
  }
  SetArgb(cr, fills[state]);
  cairo_fill_preserve(cr);
  SetArgb(cr, edges[state]);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  if (!checked) return;
  SetArgb(cr, state == 3 ? 0xFF707070 : 0xFF4A8BFF);
  if (round) {
    cairo_arc(cr, x + 9, 9, 4, 0, 2 * G_PI);
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, x + 4.5, 9);
    cairo_line_to(cr, x + 8, 12.5);
    cairo_line_to(cr, x + 14, 5.5);
    cairo_stroke(cr);
  }
}

void PutLe16(std::vector<unsigned char>& out, int v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

}  // namespace

bool WriteSolidGif(const std::string& path, int w, int h, const std::vector<unsigned>& colours) {
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF || colours.empty() || colours.size() > 4) return false;
  std::vector<unsigned char> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutLe16(out, w);
  PutLe16(out, h);
  out.insert(out.end(), {0x91, 0, 0});  // a global table of 4 colours
  for (size_t i = 0; i < 4; ++i) {
    unsigned c = i < colours.size() ? colours[i] : 0;
    out.insert(out.end(), {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c)});
  }
  const unsigned char loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  out.insert(out.end(), std::begin(loop), std::end(loop));
  for (size_t f = 0; f < colours.size(); ++f) {
    out.insert(out.end(), {0x21, 0xF9, 4, 0x04, 10, 0, 0, 0});  // 100 ms, keep the frame
    out.push_back(0x2C);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, w);
    PutLe16(out, h);
    out.push_back(0);
    // LZW with 2-bit pixels: a clear code before every pixel keeps every code 3 bits wide and the
    // table empty, which any decoder reads back exactly.
    std::vector<unsigned char> data;
    unsigned bits = 0, nbits = 0;
    auto put = [&](unsigned code) {
      bits |= code << nbits;
      nbits += 3;
      while (nbits >= 8) {
        data.push_back(static_cast<unsigned char>(bits & 0xFF));
        bits >>= 8;
        nbits -= 8;
      }
    };
    for (long i = 0; i < static_cast<long>(w) * h; ++i) {
      put(4);
      put(static_cast<unsigned>(f));
    }
    put(5);
    if (nbits > 0) data.push_back(static_cast<unsigned char>(bits & 0xFF));
    out.push_back(2);
    for (size_t i = 0; i < data.size(); i += 255) {
      size_t n = std::min<size_t>(255, data.size() - i);
      out.push_back(static_cast<unsigned char>(n));
      out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && ok;
}

bool WriteButtonsSkin(const std::string& skin) {
  bool ok = true;
  for (int round = 0; round < 2; ++round) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8 * 18, 18);
    cairo_t* cr = cairo_create(s);
    for (int k = 0; k < 8; ++k) DrawCheckFrame(cr, k, round != 0);
    cairo_destroy(cr);
    ok &= Save(s, skin + (round ? "radio_demo.png" : "chk_demo.png"));
  }

  // Switches: a pill with the knob left (off) or right (on); hover lighter, pressed darker, disabled grey.
  for (int on = 0; on < 2; ++on) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * 44, 22);
    cairo_t* cr = cairo_create(s);
    const unsigned tracks[2][4] = {{0xFF505862, 0xFF5E6873, 0xFF444B54, 0xFF3A3A3A},
                                   {0xFF2D6CDF, 0xFF4A8BFF, 0xFF1D4FA8, 0xFF505050}};
    for (int k = 0; k < 4; ++k) {
      SetArgb(cr, tracks[on][k]);
      RoundRect(cr, k * 44 + 1, 1, 42, 20, 10);
      cairo_fill(cr);
      SetArgb(cr, k == 3 ? 0xFF8A8A8A : 0xFFF2F2F2);
      cairo_arc(cr, k * 44 + (on ? 32 : 12), 11, 8, 0, 2 * G_PI);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    ok &= Save(s, skin + (on ? "switch_on.png" : "switch_off.png"));
  }

  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 12);
  cairo_t* cr = cairo_create(s);
  SetArgb(cr, 0xFF4A8BFF);
  RoundRect(cr, 0, 0, 120, 6, 3);
  cairo_fill(cr);
  SetArgb(cr, 0xFF4A505A);
  RoundRect(cr, 0, 6, 120, 6, 3);
  cairo_fill(cr);
  cairo_destroy(cr);
  ok &= Save(s, skin + "slider_track.png");

  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * 36, 36);
  cr = cairo_create(s);
  const unsigned knobs[4] = {0xFFE8E8E8, 0xFFFFFFFF, 0xFFC8D8FF, 0xFF808080};
  for (int k = 0; k < 4; ++k) {
    cairo_arc(cr, k * 36 + 18, 18, 9, 0, 2 * G_PI);
    SetArgb(cr, knobs[k]);
    cairo_fill_preserve(cr);
    SetArgb(cr, 0xFF2D6CDF);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  ok &= Save(s, skin + "slider_thumb.png");

  // A four-pointed star in the state colours.
  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * 24, 24);
  cr = cairo_create(s);
  const unsigned stars[4] = {0xFFE0E0E0, 0xFFFFDB00, 0xFF4A8BFF, 0xFF707070};
  for (int k = 0; k < 4; ++k) {
    double cx = k * 24 + 12, cy = 12;
    for (int i = 0; i < 8; ++i) {
      double a = i * G_PI / 4 - G_PI / 2, r = i % 2 ? 4 : 10;
      if (i == 0) {
        cairo_move_to(cr, cx + r * cos(a), cy + r * sin(a));
      } else {
        cairo_line_to(cr, cx + r * cos(a), cy + r * sin(a));
      }
    }
    cairo_close_path(cr);
    SetArgb(cr, stars[k]);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  ok &= Save(s, skin + "icon_demo.png");

  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
  cr = cairo_create(s);
  cairo_arc(cr, 10, 10, 9, 0, 2 * G_PI);
  SetArgb(cr, 0xFF2D6CDF);
  cairo_fill(cr);
  SetArgb(cr, 0xFFFFFFFF);
  cairo_set_line_width(cr, 2.2);
  cairo_arc(cr, 10, 7.5, 3.2, G_PI, 2.2 * G_PI);
  cairo_line_to(cr, 10, 12.5);
  cairo_stroke(cr);
  cairo_arc(cr, 10, 15.5, 1.3, 0, 2 * G_PI);
  cairo_fill(cr);
  cairo_destroy(cr);
  ok &= Save(s, skin + "help_demo.png");

  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48);
  cr = cairo_create(s);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 64, 48);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.95, 0.55, 0.15);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.25, 0.15, 0.55);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  SetArgb(cr, 0xFF1B2230);
  cairo_move_to(cr, 0, 48);
  cairo_line_to(cr, 20, 26);
  cairo_line_to(cr, 34, 38);
  cairo_line_to(cr, 48, 22);
  cairo_line_to(cr, 64, 48);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  ok &= Save(s, skin + "pic_demo.png");

  s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 30);
  cr = cairo_create(s);
  SetArgb(cr, 0xFFD8C8A0);
  cairo_set_line_width(cr, 4);
  RoundRect(cr, 2, 2, 26, 26, 5);
  cairo_stroke(cr);
  cairo_destroy(cr);
  ok &= Save(s, skin + "frame_demo.png");

  ok &= WriteSolidGif(skin + "anim_demo.gif", 24, 24,
                      std::vector<unsigned>(std::begin(kGifFrameColors), std::end(kGifFrameColors)));
  return ok;
}

}  // namespace LumoDemo
