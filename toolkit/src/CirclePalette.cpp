// CirclePalette: colour wheel picture, ring dragging and colour picking from the picture's pixels.
#include "lumoui/CirclePalette.h"

#include <cmath>
#include <cstdlib>

#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CirclePalette, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CirclePalette(a.visible, a.enabled); })

CirclePalette::CirclePalette(int visible, int enabled) : MControlFont("") {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_imageCount = 1;
}

CirclePalette::~CirclePalette() { DropSample(); }

void CirclePalette::DropSample() {
  if (m_sample) cairo_surface_destroy(m_sample);
  m_sample = nullptr;
}

void CirclePalette::SetControlRect(CRect rect) {
  MControlFont::SetControlRect(rect);
  m_rect = rect;
  m_ring = CRect(rect.left + 100, rect.top + 30, rect.left + 110, rect.top + 40);
  DropSample();
  UpdateControl(1, 0);
}

int CirclePalette::SetImage(UINT resourceId, const CString& resourceType, int count) {
  int ok = MControlFont::SetImage(resourceId, resourceType, count);
  DropSample();
  return ok;
}

int CirclePalette::SetImage(const char* file, int count) {
  int ok = MControlFont::SetImage(file, count);
  DropSample();
  return ok;
}

CPoint CirclePalette::Centre() const {
  return CPoint(m_rect.left + (m_rect.right - m_rect.left) / 2, m_rect.top + (m_rect.bottom - m_rect.top) / 2);
}

int CirclePalette::GetDistanse(CPoint point) const {
  CPoint c = Centre();
  double dx = point.x - c.x, dy = point.y - c.y;
  return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

COLORREF CirclePalette::SampleAt(CPoint point) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0 || !m_image || !m_image->image) return 0;
  if (!m_sample) {
    m_sample = MRender::CreateARGB32Bitmap(w, h, nullptr);
    cairo_t* cr = cairo_create(m_sample);
    MRender::DrawImage(cr, m_image->image.get(), CRect(0, 0, w, h), 0, 0, m_image->frameWidth, m_image->height);
    cairo_destroy(cr);
    cairo_surface_flush(m_sample);
  }
  int x = point.x - m_rect.left, y = point.y - m_rect.top;
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  const unsigned char* data = cairo_image_surface_get_data(m_sample);
  int stride = cairo_image_surface_get_stride(m_sample);
  uint32_t argb = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
  int a = static_cast<int>(argb >> 24);
  if (a == 0) return 0;
  // Stored premultiplied: undo it so a half-covered edge pixel gives its own colour.
  auto channel = [&](int shift) { return std::min(255, static_cast<int>(((argb >> shift) & 0xFF) * 255 + a / 2) / a); };
  return RGB(channel(16), channel(8), channel(0));
}

int CirclePalette::MoveThumbPos(CPoint point) {
  if (GetDistanse(point) > kRadius) return 0;
  m_last = point;
  CRect ring(point.x - 5, point.y - 5, point.x + 5, point.y + 5);
  if (ring == m_ring) return 0;
  m_ring = ring;
  m_colour = SampleAt(point);
  UpdateControl(1, 0);
  SendMessageW(NOTIFY_COLOR, 0, static_cast<LPARAM>(m_colour));
  return 1;
}

int CirclePalette::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool inside = m_rect.PtInRect(point);
  if (m_ringState == 2) {
    if (std::abs(point.x - m_last.x) <= 5 && std::abs(point.y - m_last.y) <= 5) return 1;
    MoveThumbPos(point);
    return 1;
  }
  m_ringState = inside && m_ring.PtInRect(point) ? 1 : 0;
  return inside ? 1 : 0;
}

int CirclePalette::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  if (m_ring.PtInRect(point)) m_ringState = 2;
  MoveThumbPos(point);
  return 1;
}

int CirclePalette::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  m_ringState = m_ring.PtInRect(point) ? 1 : 0;
  return 1;
}

void CirclePalette::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    if (m_image && m_image->image) {
      MRender::DrawImage(cr, m_image->image.get(), CRect(0, 0, w, h), 0, 0, m_image->frameWidth, m_image->height);
    }
    // The ring: a light circle with a grey one a pixel lower right, so it shows on any colour.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(cr, 1);
    double x = m_ring.left - m_rect.left, y = m_ring.top - m_rect.top;
    const double shades[2] = {1.0, 128 / 255.0};
    for (int k = 0; k < 2; ++k) {
      cairo_new_path(cr);
      cairo_arc(cr, x + k + 4, y + k + 4, 4, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, shades[k], shades[k], shades[k], 254 / 255.0);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
