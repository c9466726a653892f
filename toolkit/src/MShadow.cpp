// MShadow: range checks, following the parent and the computed shadow picture.
#include "lumoui/MShadow.h"

#include <algorithm>
#include <cmath>

#include "TipPaint.h"
#include "WindowHandle.h"
#include "lumoui/MDialog.h"
#include "lumoui/MRender.h"
#include "lumoui/Manager.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

MShadow::MShadow() { m_windowKind = WINDOW_KIND_TIP; }

MShadow::~MShadow() {
  if (auto parent = WindowHandle::Lookup(m_parentWnd); parent && parent->object) {
    if (auto* dlg = dynamic_cast<MDialog*>(parent->object); dlg && dlg->GetPaintManager().GetShadow() == this) {
      dlg->GetPaintManager().SetShadow(nullptr);
    }
  }
  if (m_hWnd) DestroyWindow();
}

int MShadow::Create(PaintManager* manager) {
  if (!manager || !IsWindow(manager->GetPaintWnd())) return 0;
  m_parentWnd = manager->GetPaintWnd();
  CRect parent;
  if (auto h = WindowHandle::Lookup(m_parentWnd)) parent = h->rect;
  if (!MWindow::Create(m_parentWnd, "", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_LAYERED, ShadowRect(parent))) return 0;
  // The shadow lies over other windows' edges; clicks must reach them.
  if (auto h = WindowHandle::Lookup(m_hWnd); h && h->native) h->native->SetInputTransparent();
  manager->SetShadow(this);
  return 1;
}

const char* MShadow::GetWindowClassName() const { return "ShadowWnd"; }

CRect MShadow::ShadowRect(CRect parent) const {
  CRect r = parent;
  r.OffsetRect(m_offsetX, m_offsetY);
  int spread = std::max(0, m_size) + m_sharpness;
  r.InflateRect(spread, spread);
  return r;
}

void MShadow::Follow() {
  auto parent = WindowHandle::Lookup(m_parentWnd);
  if (!m_hWnd || !parent) return;
  // Without a compositor there is no blending: a soft shadow would be a solid dark band.
  auto self = WindowHandle::Lookup(m_hWnd);
  bool composited = self && self->native && self->native->IsComposited();
  bool visible = m_shown && !m_disabled && composited && parent->visible && !parent->iconic;
  CRect r = ShadowRect(parent->rect);
  CRect now;
  GetWindowRect(&now);
  if (r != now) SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (visible != (IsWindowVisible() != 0)) ShowWindow(visible ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (visible) InvalidateRect(nullptr, 0);
}

void MShadow::Redraw() {
  Follow();
  if (m_shown) InvalidateRect(nullptr, 0);
}

void MShadow::ShowShadow(int show) {
  m_shown = show ? 1 : 0;
  Follow();
}

void MShadow::DisableShadow(int disable) {
  m_disabled = disable ? 1 : 0;
  Follow();
}

int MShadow::SetSize(int size) {
  if (size < -35 || size > 35) return 0;
  m_size = size;
  Redraw();
  return 1;
}

int MShadow::SetSharpness(int sharpness) {
  if (sharpness < 0 || sharpness > 35) return 0;
  m_sharpness = sharpness;
  Redraw();
  return 1;
}

int MShadow::SetDarkness(int darkness) {
  if (darkness < 0 || darkness > 255) return 0;
  m_darkness = darkness;
  Redraw();
  return 1;
}

int MShadow::SetPosition(int x, int y) {
  if (x < -35 || x > 35 || y < -35 || y > 35) return 0;
  m_offsetX = x;
  m_offsetY = y;
  Redraw();
  return 1;
}

void MShadow::SetColor(COLORREF colour) {
  m_colour = colour & 0xFFFFFF;
  Redraw();
}

int MShadow::SetImage(const CString& file) {
  auto img = MImage::FromFile(Manager::SkinPath(file));
  if (!img) return 0;
  m_image = std::move(img);
  Redraw();
  return 1;
}

int MShadow::SetImage(UINT resourceId, const CString& type) {
  auto img = MRender::LoadImageFromIDResource(resourceId, type, 1);
  if (!img) return 0;
  m_image = std::move(img);
  Redraw();
  return 1;
}

void MShadow::SetShadowCorner(CRect corner) {
  m_corner = corner;
  Redraw();
}

void MShadow::CopyShadow(const MShadow& other) {
  m_darkness = other.m_darkness;
  m_sharpness = other.m_sharpness;
  m_size = other.m_size;
  m_offsetX = other.m_offsetX;
  m_offsetY = other.m_offsetY;
  m_colour = other.m_colour;
  m_corner = other.m_corner;
  m_image.reset();
  if (other.m_image) {
    m_image = MImage::FromSurface(other.m_image->GetSurface());
  }
  Redraw();
}

LRESULT MShadow::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PaintSelfDrawn(m_hWnd, [this](cairo_t* cr, int w, int h) { Draw(cr, w, h); });
    return 0;
  }
  return MWindow::OnWindowMessage(msg, wParam, lParam);
}

void MShadow::Draw(cairo_t* cr, int w, int h) {
  // The window the shadow belongs to, in shadow coordinates: left clear, so that the shadow
  // (stacked above it as a topmost window) never covers it.
  CRect parent;
  if (auto p = WindowHandle::Lookup(m_parentWnd)) {
    CRect mine;
    GetWindowRect(&mine);
    parent = p->rect;
    parent.OffsetRect(-mine.left, -mine.top);
  }
  if (m_image) {
    MRender::DrawImageFrameMID(cr, m_image.get(), CRect(0, 0, w, h), 0, 0, m_image->GetWidth(), m_image->GetHeight(),
                               m_corner.left, m_corner.top, m_corner.right, m_corner.bottom);
  } else {
    DrawComputed(cr, w, h);
  }
  if (!parent.IsRectEmpty()) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, parent.left, parent.top, parent.Width(), parent.Height());
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

void MShadow::DrawComputed(cairo_t* cr, int w, int h) {
  // Full darkness over the parent's rectangle grown by the size, fading to nothing over
  // `sharpness` pixels; written premultiplied.
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  int stride = cairo_image_surface_get_stride(target);
  const int edge = m_sharpness;
  const CRect core(edge, edge, w - edge, h - edge);
  const int r = GetRValue(m_colour), g = GetGValue(m_colour), b = GetBValue(m_colour);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    int dy = y < core.top ? core.top - y : y >= core.bottom ? y - core.bottom + 1 : 0;
    for (int x = 0; x < w; ++x) {
      int dx = x < core.left ? core.left - x : x >= core.right ? x - core.right + 1 : 0;
      double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      double f = edge > 0 ? std::clamp(1.0 - d / (edge + 1), 0.0, 1.0) : (d > 0 ? 0.0 : 1.0);
      auto a = static_cast<uint32_t>(std::lround(m_darkness * f * f));
      row[x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
    }
  }
  cairo_surface_mark_dirty(target);
}

}  // namespace LumoUI
