// MRender: image drawing, nine-grid frames, rounded rectangles, fades and text on cairo and Pango.
#include "lumoui/MRender.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <map>
#include <tuple>

#include "FontRegistry.h"
#include "lumoui/MTextLayout.h"
#include "lumoui/Manager.h"

namespace LumoUI {

namespace {

constexpr double kPi = 3.14159265358979323846;

void SetSource(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

// Font descriptions are cached per thread by (family, size, style).
PangoFontDescription* FontDescription(const FontSpec& font) {
  thread_local std::map<std::tuple<CString, int, int>, PangoFontDescription*> cache;
  auto key = std::make_tuple(font.family, font.sizePx, font.style & 3);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  PangoFontDescription* d = pango_font_description_new();
  CString family = font.family.empty() ? FontRegistry::Instance().Resolve(Manager::GetFontName()) : font.family;
  pango_font_description_set_family(d, family.c_str());
  pango_font_description_set_absolute_size(d, std::max(1, font.sizePx) * PANGO_SCALE);
  if (font.style & FontStyleBold) pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
  if (font.style & FontStyleItalic) pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
  cache[key] = d;
  return d;
}

// A layout of `text` in `font`, wrapped at `width` pixels when width > 0. Caller unrefs.
PangoLayout* MakeLayout(const FontSpec& font, const CString& text, int width, bool ellipsis) {
  PangoLayout* layout = pango_layout_new(FontRegistry::Instance().ThreadContext());
  pango_layout_set_font_description(layout, FontDescription(font));
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  if (font.style & (FontStyleUnderline | FontStyleStrikeout)) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.style & FontStyleUnderline)
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.style & FontStyleStrikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  if (width > 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    if (ellipsis) {
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    } else {
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
  }
  return layout;
}

// Builds an A8 mask of w x h whose alpha runs per row (vertical) or per column.
int FadeMask(MCanvas& dst, cairo_surface_t* src, CRect dstRect, CRect srcRect, int fromPercent, int toPercent,
             bool vertical) {
  int start = 255 * (100 - fromPercent) / 100;
  int end = 255 * (100 - toPercent) / 100;
  int w = dstRect.Width(), h = dstRect.Height();
  int n = vertical ? h : w;
  if (n <= 0 || w <= 0 || h <= 0 || !src) return start;
  double step = static_cast<double>(start - end) / n;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  int last = start;
  for (int i = 0; i < n; ++i) {
    int a = static_cast<int>(start - i * step);
    a = std::clamp(a, 0, 255);
    last = a;
    if (vertical) {
      std::fill(data + static_cast<size_t>(i) * stride, data + static_cast<size_t>(i) * stride + w,
                static_cast<unsigned char>(a));
    } else {
      for (int y = 0; y < h; ++y) data[static_cast<size_t>(y) * stride + i] = static_cast<unsigned char>(a);
    }
  }
  cairo_surface_mark_dirty(mask);
  cairo_t* cr = dst.Cr();
  cairo_save(cr);
  cairo_set_source_surface(cr, src, dstRect.left - srcRect.left, dstRect.top - srcRect.top);
  cairo_mask_surface(cr, mask, dstRect.left, dstRect.top);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
  return last;
}

}  // namespace

std::unique_ptr<MImage> MRender::LoadImageFromFile(const CString& path) { return MImage::FromFile(path); }

std::unique_ptr<MImage> MRender::LoadImageFromIDResource(UINT id, const CString& type, int fromApplication) {
  const std::vector<BYTE>* bytes = Manager::FindResource(id, type, fromApplication);
  if (!bytes || bytes->empty()) return nullptr;
  return MImage::FromBytes(bytes->data(), bytes->size());
}

std::unique_ptr<MImage> MRender::LoadIconFromFile(const CString& path) { return MImage::FromFile(path); }

void MRender::DrawImage(cairo_t* cr, const MImage* image, CRect dest, int srcX, int srcY, int srcW, int srcH,
                        double alpha) {
  if (!image || dest.IsRectEmpty()) return;
  cairo_surface_t* src = image->GetSurface(0);
  if (!src) return;
  // Keep the source rectangle inside the image.
  int x0 = std::max(0, srcX), y0 = std::max(0, srcY);
  int x1 = std::min(image->GetWidth(), srcX + srcW), y1 = std::min(image->GetHeight(), srcY + srcH);
  if (x1 <= x0 || y1 <= y0) return;
  srcX = x0;
  srcY = y0;
  srcW = x1 - x0;
  srcH = y1 - y0;
  cairo_save(cr);
  cairo_rectangle(cr, dest.left, dest.top, dest.Width(), dest.Height());
  cairo_clip(cr);
  if (srcW == dest.Width() && srcH == dest.Height()) {
    cairo_set_source_surface(cr, src, dest.left - srcX, dest.top - srcY);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  } else {
    // Scaled: sample only inside the source rectangle (padded edges) with a bilinear filter,
    // which is smooth for the small stretch factors of skins and the fastest smooth filter.
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(src, srcX, srcY, srcW, srcH);
    cairo_translate(cr, dest.left, dest.top);
    cairo_scale(cr, static_cast<double>(dest.Width()) / srcW, static_cast<double>(dest.Height()) / srcH);
    cairo_set_source_surface(cr, sub, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    bool downscale = dest.Width() * 2 < srcW || dest.Height() * 2 < srcH;
    cairo_pattern_set_filter(cairo_get_source(cr), downscale ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    cairo_surface_destroy(sub);
  }
  if (alpha >= 1.0) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

void MRender::DrawImageFrame(cairo_t* cr, const MImage* image, CRect dest, int srcX, int srcY, int srcW, int srcH,
                             int corner) {
  DrawImageFrameMID(cr, image, dest, srcX, srcY, srcW, srcH, corner, corner, corner, corner);
}

void MRender::DrawImageFrameMID(cairo_t* cr, const MImage* image, CRect dest, int srcX, int srcY, int srcW, int srcH,
                                int left, int top, int right, int bottom) {
  if (!image || dest.IsRectEmpty() || srcW <= 0 || srcH <= 0) return;
  left = std::max(0, left);
  top = std::max(0, top);
  right = std::max(0, right);
  bottom = std::max(0, bottom);
  const int sx[4] = {srcX, srcX + left, srcX + srcW - right, srcX + srcW};
  const int sy[4] = {srcY, srcY + top, srcY + srcH - bottom, srcY + srcH};
  const int dx[4] = {dest.left, dest.left + left, dest.right - right, dest.right};
  const int dy[4] = {dest.top, dest.top + top, dest.bottom - bottom, dest.bottom};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      int sw = sx[c + 1] - sx[c], sh = sy[r + 1] - sy[r];
      CRect d(dx[c], dy[r], dx[c + 1], dy[r + 1]);
      if (sw <= 0 || sh <= 0 || d.IsRectEmpty()) continue;
      DrawImage(cr, image, d, sx[c], sy[r], sw, sh);
    }
  }
}

void MRender::RoundRectRadii(double w, double h, double divisor, double& rx, double& ry) {
  if (divisor == 0) divisor = 1;
  rx = w / divisor * 0.5;
  ry = h / divisor * 0.5;
  if (std::fabs(rx - ry) > 10) rx = ry = std::min(rx, ry);
}

void MRender::DrawRoundRectange(cairo_t* cr, double x, double y, double w, double h, double divisor, Color pen,
                                float penWidth, bool fill, Color fillColour) {
  double rx, ry;
  RoundRectRadii(w, h, divisor, rx, ry);
  auto corner = [&](double cx, double cy, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx > 0 ? rx : 1e-6, ry > 0 ? ry : 1e-6);
    cairo_arc(cr, 0, 0, 1, from * kPi / 180, (from + 90) * kPi / 180);
    cairo_restore(cr);
  };
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, x + rx, y);
  cairo_line_to(cr, x + w - rx, y);
  corner(x + w - rx, y + ry, 270);
  cairo_line_to(cr, x + w, y + h - ry);
  corner(x + w - rx, y + h - ry, 0);
  cairo_line_to(cr, x + rx, y + h);
  corner(x + rx, y + h - ry, 90);
  cairo_line_to(cr, x, y + ry);
  corner(x + rx, y + ry, 180);
  cairo_close_path(cr);
  if (fill) {
    SetSource(cr, fillColour);
    cairo_fill_preserve(cr);
  }
  SetSource(cr, pen);
  cairo_set_line_width(cr, penWidth);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void MRender::DrawRoundRectange(cairo_t* cr, double x, double y, double w, double h, double divisor, Color pen) {
  DrawRoundRectange(cr, x, y, w, h, divisor, pen, 1.0f, false, Color(0));
}

cairo_surface_t* MRender::CreateScaledBitmap(int width, int height, int scale) {
  scale = std::max(1, scale);
  cairo_surface_t* s = CreateARGB32Bitmap(width * scale, height * scale, nullptr);
  if (s) cairo_surface_set_device_scale(s, scale, scale);
  return s;
}

int MRender::SurfaceScale(cairo_surface_t* surface) {
  if (!surface) return 1;
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(surface, &sx, &sy);
  return std::max(1, static_cast<int>(sx + 0.5));
}

cairo_surface_t* MRender::CreateARGB32Bitmap(int width, int height, BYTE** bits) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  if (bits) *bits = cairo_image_surface_get_data(s);
  return s;
}

int MRender::DrawVerticalTransition(MCanvas& dst, cairo_surface_t* src, CRect dstRect, CRect srcRect, int fromPercent,
                                    int toPercent) {
  return FadeMask(dst, src, dstRect, srcRect, fromPercent, toPercent, true);
}

int MRender::DrawHorizontalTransition(MCanvas& dst, cairo_surface_t* src, CRect dstRect, CRect srcRect, int fromPercent,
                                      int toPercent) {
  return FadeMask(dst, src, dstRect, srcRect, fromPercent, toPercent, false);
}

int MRender::DrawRightBottomTransition(MCanvas& dst, cairo_surface_t* src, CRect dstRect, CRect srcRect,
                                       int fromPercent, int toPercent) {
  int start = 255 * (100 - fromPercent) / 100;
  int end = 255 * (100 - toPercent) / 100;
  int side = std::min(dstRect.Width(), dstRect.Height());
  if (side <= 0 || !src) return start;
  cairo_t* cr = dst.Cr();
  cairo_pattern_t* mask =
      cairo_pattern_create_radial(dstRect.left, dstRect.top, 0, dstRect.left, dstRect.top, side * std::sqrt(2.0));
  cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, start / 255.0);
  cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, end / 255.0);
  cairo_save(cr);
  cairo_rectangle(cr, dstRect.left, dstRect.top, side, side);
  cairo_clip(cr);
  cairo_set_source_surface(cr, src, dstRect.left - srcRect.left, dstRect.top - srcRect.top);
  cairo_mask(cr, mask);
  cairo_restore(cr);
  cairo_pattern_destroy(mask);
  return end;
}

CSize MRender::GetTextBounds(const FontSpec& font, const CString& text, int layoutWidth) {
  PangoLayout* layout = MakeLayout(font, text, layoutWidth, false);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  g_object_unref(layout);
  int width = (ink.width + PANGO_SCALE - 1) / PANGO_SCALE;
  int whole = logical.height / PANGO_SCALE;
  int height = whole + (logical.height % PANGO_SCALE ? 4 : 1);
  return {width, height};
}

CPoint MRender::GetOriginPoint(int outerW, int outerH, int innerW, int innerH, UINT hAlign, UINT vAlign) {
  CPoint p;
  if (hAlign == ALIGN_CENTER) p.x = (outerW - innerW) / 2;
  if (hAlign == ALIGN_RIGHT) p.x = outerW - innerW;
  if (vAlign == VALIGN_CENTER) p.y = (outerH - innerH) / 2;
  if (vAlign == VALIGN_BOTTOM) p.y = outerH - innerH;
  return p;
}

CPoint MRender::GetOriginPoint(CRect outer, int innerW, int innerH, UINT hAlign, UINT vAlign) {
  CPoint p = GetOriginPoint(outer.Width(), outer.Height(), innerW, innerH, hAlign, vAlign);
  return {p.x + outer.left, p.y + outer.top + 2};
}

void MRender::DrawString(cairo_t* cr, const CString& text, const FontSpec& font, Color colour, CRect box,
                         const TextFormat& format) {
  if (text.empty() || colour.GetA() == 0) return;
  MTextLayout(font, text, format, box.Width()).Draw(cr, colour, box);
}

MTextLayout::MTextLayout(const FontSpec& font, const CString& text, const TextFormat& format, int boxWidth)
    : m_format(format), m_empty(text.empty()) {
  if (m_empty) return;
  bool wrap = !(format.flags & STRINGFORMAT_NOWRAP);
  int width = wrap || format.ellipsis ? std::max(1, boxWidth) : 0;
  m_layout = MakeLayout(font, text, width, format.ellipsis && !wrap);
  if (wrap) {
    pango_layout_set_alignment(m_layout, format.hAlign == ALIGN_CENTER  ? PANGO_ALIGN_CENTER
                                         : format.hAlign == ALIGN_RIGHT ? PANGO_ALIGN_RIGHT
                                                                        : PANGO_ALIGN_LEFT);
  }
  PangoRectangle logical;
  pango_layout_get_pixel_extents(m_layout, nullptr, &logical);
  m_size = CSize(logical.width, logical.height);
}

MTextLayout::~MTextLayout() {
  if (m_layout) g_object_unref(m_layout);
}

void MTextLayout::Draw(cairo_t* cr, Color colour, CRect box) const {
  if (!m_layout || colour.GetA() == 0) return;
  bool wrap = !(m_format.flags & STRINGFORMAT_NOWRAP);
  bool clip = !(m_format.flags & STRINGFORMAT_NOCLIP);
  int x = box.left;
  if (!wrap) {
    if (m_format.hAlign == ALIGN_CENTER) x += (box.Width() - m_size.cx) / 2;
    if (m_format.hAlign == ALIGN_RIGHT) x += box.Width() - m_size.cx;
  }
  int y = box.top;
  if (m_format.vAlign == VALIGN_CENTER) y += (box.Height() - m_size.cy) / 2;
  if (m_format.vAlign == VALIGN_BOTTOM) y += box.Height() - m_size.cy;
  cairo_save(cr);
  if (clip) {
    cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
    cairo_clip(cr);
  }
  SetSource(cr, colour);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, m_layout);
  cairo_restore(cr);
}

void MRender::DrawTextW(cairo_t* cr, CRect& rect, const CString& text, COLORREF colour, const FontSpec& font,
                        UINT format) {
  TextFormat f;
  f.hAlign = (format & 1) ? ALIGN_CENTER : (format & 2) ? ALIGN_RIGHT : ALIGN_LEFT;
  f.vAlign = (format & 4) ? VALIGN_CENTER : (format & 8) ? VALIGN_BOTTOM : VALIGN_TOP;
  DrawString(cr, text, font, Color::FromCOLORREF(colour), rect, f);
}

void MRender::DrawColor(cairo_t* cr, CRect rect, Color colour) {
  if (colour.GetA() == 0 || rect.IsRectEmpty()) return;
  cairo_save(cr);
  SetSource(cr, colour);
  cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(cr);
  cairo_restore(cr);
}

void MRender::FillSolidRect(cairo_t* cr, CRect rect, COLORREF colour) {
  DrawColor(cr, rect, Color::FromCOLORREF(colour));
}

void MRender::FillSolidRect(cairo_t* cr, int x, int y, int w, int h, COLORREF colour) {
  FillSolidRect(cr, CRect(x, y, x + w, y + h), colour);
}

void MRender::BitBlt(cairo_t* cr, int x, int y, int w, int h, cairo_surface_t* src, int srcX, int srcY) {
  if (!src || w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, src, x - srcX, y - srcY);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

bool MRender::SaveBitmapToFile(cairo_surface_t* surface, const CString& path) {
  return surface && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void MRender::CheckAlphaColor(COLORREF& colour) {
  if ((colour & 0x00FFFFFF) == 0) colour += 1;
}

}  // namespace LumoUI
