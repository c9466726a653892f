// MSlider: thumb placement, pointer and wheel input and drawing of the value slider.
#include "lumoui/MSlider.h"

#include <algorithm>
#include <cstdio>

#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MSlider, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MSlider(a.title, a.visible, a.enabled); })

MSlider::MSlider(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_textColor = Color(0xFF050505);
  m_vAlign = VALIGN_CENTER;
}

int MSlider::ThumbOffset() const {
  int span = m_rect.Width() - m_thumbSize.cx;
  if (span <= 0 || m_max <= m_min) return 0;
  long long offset = static_cast<long long>(span) * (m_progress - m_min) / (m_max - m_min);
  return static_cast<int>(std::clamp<long long>(offset, 0, span));
}

void MSlider::PlaceThumb() {
  int x = m_rect.left + ThumbOffset();
  m_thumbRect = CRect(x, m_rect.top, x + m_thumbSize.cx, m_rect.top + m_thumbSize.cy);
}

void MSlider::SetControlRect(CRect rect) {
  m_rect = rect;
  PlaceThumb();
}

int MSlider::SetProgress(int value) {
  if (value < 0) return m_progress;
  value = std::clamp(value, m_min, std::max(m_min, m_max));
  if (value != m_progress) SetValue(value);
  return m_progress;
}

void MSlider::SetValue(int value) {
  m_progress = value;
  PlaceThumb();
  UpdateControl(1, 0);
}

void MSlider::SetMinProgress(int minimum) {
  m_min = minimum;
  if (m_progress < m_min) m_progress = m_min;
  PlaceThumb();
  UpdateControl(1, 0);
}

void MSlider::SetMaxProgress(int maximum) {
  m_max = maximum;
  if (m_progress > m_max && m_max >= m_min) m_progress = m_max;
  PlaceThumb();
  UpdateControl(1, 0);
}

int MSlider::SetThumbImage(const char* file) {
  ImgResInfo* info = m_manager && file ? m_manager->AddImgResInfo(file, 4) : nullptr;
  m_thumbImage = info;
  if (!info) return 0;
  m_thumbFrameWidth = info->frameWidth;
  m_thumbFrameHeight = info->height;
  m_thumbSize = CSize(info->frameWidth, info->height);
  PlaceThumb();
  UpdateControl(1, 0);
  return 1;
}

void MSlider::SetShowText(int show) {
  m_showText = show;
  UpdateControl(1, 0);
}

void MSlider::MoveThumbPos(CPoint point) {
  int span = m_rect.Width() - m_thumbSize.cx;
  if (span <= 0 || m_max < m_min) return;  // no room to slide: the value cannot follow the pointer
  long long value = m_min + static_cast<long long>(point.x - m_rect.left) * (m_max - m_min + 1) / span;
  int v = static_cast<int>(std::clamp<long long>(value, m_min, m_max));
  if (v == m_progress) return;
  SetValue(v);
  SendMessageW(NOTIFY_SCROLL, static_cast<WPARAM>(v), 0);
}

int MSlider::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return 0;
  if (m_thumbRect.PtInRect(point)) {
    m_state = 2;
    MoveThumbPos(point);
  } else {
    MoveThumbPos(point);
    if (m_thumbRect.PtInRect(point)) m_state = 2;
  }
  UpdateControl(1, 0);
  return 1;
}

int MSlider::OnControlMouseMove(UINT, CPoint point) {
  if (m_state == 2) {
    MoveThumbPos(point);
    return 1;
  }
  if (!m_enabled) return 0;
  int state = m_thumbRect.PtInRect(point) ? 1 : 0;
  if (state != m_state) {
    m_state = state;
    UpdateControl(1, 0);
  }
  return m_rect.PtInRect(point) ? 1 : 0;
}

int MSlider::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  m_state = m_thumbRect.PtInRect(point) ? 1 : 0;
  UpdateControl(1, 0);
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

int MSlider::OnControlScroll(int, UINT direction, CPoint) {
  if (!m_enabled) return 0;
  int v = std::clamp(m_progress + (direction == 1 ? -1 : 1), m_min, std::max(m_min, m_max));
  if (v != m_progress) {
    SetValue(v);
    SendMessageW(NOTIFY_CLICK, 0, 0);
  }
  return 1;
}

void MSlider::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    const int offset = ThumbOffset();
    if (m_image && m_image->image) {
      const MImage* track = m_image->image.get();
      int iw = track->GetWidth(), half = track->GetHeight() / 2;
      MRender::DrawImage(cr, track, CRect(12, 15, 12 + std::max(0, w - 20), 15 + half), 0, half, iw, half);
      if (m_thumbImage && m_min < m_max) {
        int fill = offset + 10;
        MRender::DrawImage(cr, track, CRect(10, 15, 10 + fill, 15 + half), 0, 0, std::min(iw, fill), half);
      }
    }
    if (m_thumbImage && m_thumbImage->image && m_min < m_max) {
      int frame = m_state != 0 ? 1 : 0;
      MRender::DrawImage(cr, m_thumbImage->image.get(), CRect(offset, 0, offset + m_thumbSize.cx, m_thumbSize.cy),
                         frame * m_thumbFrameWidth, 0, m_thumbFrameWidth, m_thumbFrameHeight);
    }
    if (m_showText) {
      char value[24];
      std::snprintf(value, sizeof value, "%d", m_progress);
      TextFormat format;
      format.hAlign = ALIGN_CENTER;
      format.vAlign = VALIGN_CENTER;
      MRender::DrawString(cr, GetControlTitle() + value, GetFontSpec(), m_textColor, CRect(0, h - 20, w, h), format);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
