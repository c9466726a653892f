// MPalette: colour field (hue across, lightness down), saturation bar, thumb and colour reports.
#include "lumoui/MPalette.h"

#include <algorithm>

#include "ColourMath.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MPalette, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MPalette(a.visible, a.enabled); })

namespace {

constexpr int kBitmapWidth = 400;
constexpr int kBitmapHeight = 360;
constexpr int kBarColumn = 370;

// An opaque pixel; pure black becomes RGB(1, 0, 0) so it stays visible in a layered window.
uint32_t OpaquePixel(COLORREF c) {
  if ((c & 0xFFFFFF) == 0) c = RGB(1, 0, 0);
  return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

}  // namespace

MPalette::MPalette(int visible, int enabled) : MControlFont("") {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
}

MPalette::~MPalette() {
  if (m_colours) cairo_surface_destroy(m_colours);
}

void MPalette::Layout() {
  m_field = CRect(m_rect.left, m_rect.top, m_rect.right - 38, m_rect.top + m_fieldHeight);
  m_bar = CRect(m_rect.right - m_barWidth - 16, m_rect.top, m_rect.right, m_rect.top + m_fieldHeight);
}

void MPalette::SetControlRect(CRect rect) {
  m_rect = rect;
  Layout();
  PlaceThumb();
  UpdateControl(1, 0);
}

void MPalette::SetPalletHeight(int height) {
  m_fieldHeight = std::max(1, height);
  Layout();
  PlaceThumb();
  UpdateControl(1, 0);
}

void MPalette::PlaceThumb() {
  m_thumb.x = m_field.left + m_field.Width() * m_hue / 360;
  m_thumb.y = std::max(m_field.top, m_field.top + (m_lightness - 20) * m_field.Height() / 180);
}

void MPalette::SetThumbImage(const char* file) {
  if (!m_manager || !file) return;
  if (ImgResInfo* info = m_manager->AddImgResInfo(file, 1)) m_thumbImage = info;
  UpdateControl(1, 0);
}

COLORREF MPalette::GetSelectColor() const {
  return ColourMath::HslToRgb(m_hue / 360.0, m_saturation / 200.0, m_lightness / 200.0);
}

void MPalette::SetSelectColor(COLORREF colour) {
  double h, s, l;
  ColourMath::RgbToHsl(colour, h, s, l);
  m_hue = static_cast<int>(h * 360);
  m_saturation = static_cast<int>(s * 200);
  m_lightness = static_cast<int>(l * 200);
  PlaceThumb();
  RenderBar();
  UpdateControl(1, 0);
}

void MPalette::RenderField() {
  if (!m_colours) m_colours = MRender::CreateARGB32Bitmap(kBitmapWidth, kBitmapHeight, nullptr);
  if (m_fieldReady) return;
  cairo_surface_flush(m_colours);
  unsigned char* data = cairo_image_surface_get_data(m_colours);
  int stride = cairo_image_surface_get_stride(m_colours);
  for (int row = 0; row < 200; ++row) {
    auto* line = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(row) * stride);
    for (int col = 0; col < 360; ++col) line[col] = OpaquePixel(ColourMath::HslToRgb(col / 360.0, 1.0, row / 200.0));
  }
  cairo_surface_mark_dirty(m_colours);
  m_fieldReady = true;
}

void MPalette::RenderBar() {
  RenderField();
  cairo_surface_flush(m_colours);
  unsigned char* data = cairo_image_surface_get_data(m_colours);
  int stride = cairo_image_surface_get_stride(m_colours);
  for (int row = 0; row < 200; ++row) {
    auto* line = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(row) * stride);
    uint32_t px = OpaquePixel(ColourMath::HslToRgb(m_hue / 360.0, row / 200.0, m_lightness / 200.0));
    for (int col = kBarColumn; col < kBarColumn + m_barWidth && col < kBitmapWidth; ++col) line[col] = px;
  }
  cairo_surface_mark_dirty(m_colours);
}

void MPalette::FieldAt(CPoint point) {
  int fw = std::max(1, m_field.Width()), fh = std::max(1, m_field.Height());
  m_hue = std::clamp((point.x - m_field.left) * 360 / fw, 0, 360);
  m_lightness = std::clamp((point.y - m_field.top) * 180 / fh + 20, 20, 200);
  m_thumb.x = std::clamp(point.x, m_field.left, m_field.right);
  m_thumb.y = std::clamp(point.y, m_field.top, m_field.bottom);
  RenderBar();
  UpdateControl(1, 0);
}

void MPalette::BarAt(CPoint point) {
  int fh = std::max(1, m_fieldHeight);
  m_saturation = std::clamp((point.y - m_bar.top) * 200 / fh, 0, 200);
  UpdateControl(1, 0);
}

void MPalette::ReportIfChanged() {
  COLORREF c = GetSelectColor();
  if (c == m_reported) return;
  m_reported = c;
  SendMessageW(NOTIFY_COLOR, c, 0);
}

int MPalette::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  if (m_field.PtInRect(point)) {
    m_dragField = true;
    FieldAt(point);
  } else if (m_bar.PtInRect(point)) {
    m_dragBar = true;
    BarAt(point);
  } else {
    return 1;
  }
  ReportIfChanged();
  return 1;
}

int MPalette::OnControlMouseMove(UINT flags, CPoint point) {
  if (!m_enabled) return 0;
  if ((flags & MK_LBUTTON) && m_dragField) {
    FieldAt(point);
  } else if ((flags & MK_LBUTTON) && m_dragBar) {
    BarAt(point);
    SendMessageW(NOTIFY_COLOR, 0, 0);
  }
  return m_rect.PtInRect(point) ? 1 : 0;
}

int MPalette::OnControlLButtonUp(UINT, CPoint) {
  // Moves while the field is dragged report nothing: the colour the drag ends on is reported
  // here, or the parent would keep the colour of the press.
  if (m_dragField && m_enabled) ReportIfChanged();
  m_dragField = m_dragBar = false;
  return m_enabled ? 1 : 0;
}

void MPalette::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    RenderField();
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    cairo_translate(cr, -m_rect.left, -m_rect.top);
    auto stretch = [&](CRect src, CRect dst) {
      if (dst.Width() <= 0 || dst.Height() <= 0) return;
      cairo_save(cr);
      cairo_rectangle(cr, dst.left, dst.top, dst.Width(), dst.Height());
      cairo_clip(cr);
      cairo_translate(cr, dst.left, dst.top);
      cairo_scale(cr, static_cast<double>(dst.Width()) / src.Width(), static_cast<double>(dst.Height()) / src.Height());
      cairo_set_source_surface(cr, m_colours, -src.left, -src.top);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_paint(cr);
      cairo_restore(cr);
    };
    stretch(CRect(0, 20, 360, 200), m_field);
    CRect barDraw(m_bar.left, m_bar.top, m_bar.left + m_barWidth, m_bar.bottom);
    stretch(CRect(kBarColumn, 0, kBarColumn + m_barWidth, 200), barDraw);
    const double shades[2] = {1.0, 128 / 255.0};
    cairo_set_line_width(cr, 1);
    for (int k = 0; k < 2; ++k) {
      cairo_new_path(cr);
      cairo_arc(cr, m_thumb.x + k, m_thumb.y + k, 4, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, shades[k], shades[k], shades[k], 254 / 255.0);
      cairo_stroke(cr);
    }
    if (!m_enabled) MRender::DrawColor(cr, m_rect, Color(0x0A808080));
    if (m_thumbImage && m_thumbImage->image) {
      int tw = m_thumbImage->image->GetWidth(), th = m_thumbImage->image->GetHeight();
      int y = m_bar.top + m_saturation * m_fieldHeight / 200 - th / 2;
      MRender::DrawImage(cr, m_thumbImage->image.get(), CRect(barDraw.right, y, barDraw.right + tw, y + th), 0, 0, tw,
                         th);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
