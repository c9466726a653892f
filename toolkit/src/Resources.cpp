// Compiled-in resources: thumb strips drawn with cairo, the font file included by the assembler.
#include "Resources.h"

#include <cairo.h>

#include <mutex>

#include "lumoui/Manager.h"

#ifdef LUMOUI_FONT_FILE
// The font file's bytes go into the library's read-only data at build time.
__asm__(
    ".pushsection .rodata\n"
    ".balign 16\n"
    ".globl lumoui_font_begin\n"
    ".hidden lumoui_font_begin\n"
    "lumoui_font_begin:\n"
    ".incbin \"" LUMOUI_FONT_FILE
    "\"\n"
    ".globl lumoui_font_end\n"
    ".hidden lumoui_font_end\n"
    "lumoui_font_end:\n"
    ".byte 0\n"
    ".popsection\n");
extern "C" const unsigned char lumoui_font_begin[];
extern "C" const unsigned char lumoui_font_end[];
#endif

namespace LumoUI {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<BYTE>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

std::vector<BYTE> Encode(cairo_surface_t* s) {
  std::vector<BYTE> out;
  cairo_surface_write_to_png_stream(s, AppendPng, &out);
  cairo_surface_destroy(s);
  return out;
}

// Horizontal thumb: 22 x 20, four states of 5 rows stacked, colour (253, 224, 0) with alpha
// 255, 204, 153, 102.
std::vector<BYTE> MakeHorizontalThumb() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 22, 20);
  cairo_t* cr = cairo_create(s);
  const double alphas[4] = {255, 204, 153, 102};
  for (int k = 0; k < 4; ++k) {
    cairo_set_source_rgba(cr, 253 / 255.0, 224 / 255.0, 0, alphas[k] / 255.0);
    cairo_rectangle(cr, 0, k * 5, 22, 5);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return Encode(s);
}

// Vertical thumb: 28 x 239, four states of 7 columns side by side, colour (16, 169, 253):
// frame 0 the track (faint), frame 1 the hovered thumb, frame 2 the thumb, frame 3 disabled.
std::vector<BYTE> MakeVerticalThumb() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 28, 239);
  cairo_t* cr = cairo_create(s);
  const double alphas[4] = {40, 255, 204, 102};
  for (int k = 0; k < 4; ++k) {
    cairo_set_source_rgba(cr, 16 / 255.0, 169 / 255.0, 253 / 255.0, alphas[k] / 255.0);
    // Rounded ends: 3-pixel radius inside the 7-pixel column.
    double x = k * 7 + 0.5, w = 6, y = 0, h = 239, r = 3;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kHalfPi, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kHalfPi);
    cairo_arc(cr, x + r, y + h - r, r, kHalfPi, 2 * kHalfPi);
    cairo_arc(cr, x + r, y + r, r, 2 * kHalfPi, 3 * kHalfPi);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return Encode(s);
}

}  // namespace

const std::vector<BYTE>* BuiltinPng(UINT id) {
  static std::once_flag once;
  static std::vector<BYTE> horizontal, vertical;
  std::call_once(once, [] {
    horizontal = MakeHorizontalThumb();
    vertical = MakeVerticalThumb();
  });
  if (id == IDB_SCROLL_HORZ) return &horizontal;
  if (id == IDB_SCROLL_VERT) return &vertical;
  return nullptr;
}

const BYTE* BuiltinFontData(size_t* size) {
#ifdef LUMOUI_FONT_FILE
  *size = static_cast<size_t>(lumoui_font_end - lumoui_font_begin);
  return lumoui_font_begin;
#else
  *size = 0;
  return nullptr;
#endif
}

}  // namespace LumoUI
