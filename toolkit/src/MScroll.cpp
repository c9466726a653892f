// MScroll: range, position and thumb geometry of the panels' scroll bars, their drawing and dragging.
#include "lumoui/MScroll.h"

#include <algorithm>

#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

MScroll::MScroll(bool vertical) : MControlFont(""), m_vertical(vertical) {}

void MScroll::InitControl(PaintManager* manager) {
  if (!manager) return;
  UINT id = m_vertical ? manager->GetScrollResIDV() : manager->GetScrollResIDH();
  ImgResInfo* info = id ? manager->AddImgResInfo(id, "PNG", 4, 0) : nullptr;
  if (!info) info = manager->AddImgResInfo(m_vertical ? "img_scroll_v.png" : "img_scroll_h.png", 4);
  if (info) {
    m_image = info;
    m_imageCount = 4;
    m_frameWidth = m_vertical ? info->frameWidth : info->image->GetWidth();
    m_imageHeight = m_vertical ? info->height : info->height / 4;
  }
}

void MScroll::Layout() {
  int length = Length();
  if (m_page == 0 || m_autoPage) {
    m_page = static_cast<long long>(length) * 10 < m_range ? m_range / 10 : length;
    m_autoPage = 1;
  }
  int track = length - 2 * m_buttonSize;
  int thumbLen = m_range > 0 ? static_cast<int>(static_cast<double>(m_page) / m_range * track) : track;
  thumbLen = std::max(m_buttonSize / 2, thumbLen);
  if (thumbLen < 100) thumbLen = track - 50 <= 100 ? track - 50 : 100;
  thumbLen = std::clamp(thumbLen, 1, std::max(1, track));
  int travel = track - thumbLen;
  int offset = m_range > 0 && travel > 0 ? static_cast<int>(static_cast<long long>(m_pos) * travel / m_range) : 0;
  int start = Start() + m_buttonSize + std::clamp(offset, 0, std::max(0, travel));
  if (m_vertical) {
    m_thumb = CRect(m_rect.left, start, m_rect.right, start + thumbLen);
  } else {
    m_thumb = CRect(start, m_rect.top, start + thumbLen, m_rect.bottom);
  }
  m_shown = m_page < m_range ? 1 : 0;
}

void MScroll::SetControlRect(CRect rect) {
  m_rect = rect;
  Layout();
}

void MScroll::SetScrollInfo(int range, int pos, int page, int step) {
  m_range = std::max(0, range);
  m_pos = std::clamp(pos, 0, m_range);
  m_page = page;
  m_autoPage = page == 0 ? 1 : 0;
  m_step = step;
  Layout();
}

void MScroll::SetScrollMaxRange(int range) {
  m_range = std::max(0, range);
  m_pos = std::clamp(m_pos, 0, m_range);
  Layout();
}

void MScroll::SetScrollSize(int page, int step) {
  m_page = page;
  m_autoPage = page == 0 ? 1 : 0;
  m_step = step;
  Layout();
}

void MScroll::SetScrollCurrentPos(int pos) {
  m_pos = std::clamp(pos, 0, m_range);
  Layout();
  UpdateControl(1, 0);
}

void MScroll::SetScrollCurrentPosEx(int pos) {
  int before = m_pos;
  SetScrollCurrentPos(pos);
  if (m_pos != before) {
    m_changing = 1;
    SendMessageW(NOTIFY_SCROLL, static_cast<WPARAM>(m_pos), 0);
    m_changing = 0;
  }
}

void MScroll::SetScrollFinalPos() { SetScrollCurrentPos(m_range); }

bool MScroll::ScrollRow(int rows) {
  int before = m_pos;
  SetScrollCurrentPos(m_pos + rows * m_step);
  return m_pos != before;
}

void MScroll::MoveRange(int delta) {
  int lo = Start() + m_buttonSize;
  int len = m_vertical ? m_thumb.Height() : m_thumb.Width();
  int hi = Start() + Length() - m_buttonSize - len;
  int cur = m_vertical ? m_thumb.top : m_thumb.left;
  int next = std::clamp(cur + delta, lo, std::max(lo, hi));
  int travel = Length() - 2 * m_buttonSize - len;
  int pos = travel > 0 ? static_cast<int>(static_cast<long long>(next - lo) * m_range / travel) : 0;
  if (m_vertical) {
    m_thumb.OffsetRect(0, next - cur);
  } else {
    m_thumb.OffsetRect(next - cur, 0);
  }
  if (pos != m_pos) {
    m_pos = pos;
    UpdateControl(1, 0);
    m_changing = 1;
    SendMessageW(NOTIFY_SCROLL, static_cast<WPARAM>(m_pos), 0);
    m_changing = 0;
  }
}

int MScroll::OnControlMouseMove(UINT, CPoint point) {
  if (!m_shown || !m_enabled) return 0;
  if (m_thumbState == 2) {
    int before = m_vertical ? m_thumb.top : m_thumb.left;
    MoveRange(Coord(point) - m_dragAnchor);
    m_dragAnchor += (m_vertical ? m_thumb.top : m_thumb.left) - before;
    return 1;
  }
  int state = m_thumb.PtInRect(point) ? 1 : 0;
  if (state != m_thumbState) {
    m_thumbState = state;
    UpdateControl(1, 0);
  }
  return m_rect.PtInRect(point) ? 1 : 0;
}

int MScroll::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_shown || !m_enabled) return 0;
  if (m_thumb.PtInRect(point)) {
    m_thumbState = 2;
    m_dragAnchor = Coord(point);
    return 1;
  }
  int track = Length() - 2 * m_buttonSize;
  int page = m_range > 0 ? static_cast<int>(static_cast<long long>(track) * m_page / m_range) : 0;
  int thumbStart = m_vertical ? m_thumb.top : m_thumb.left;
  MoveRange(Coord(point) < thumbStart ? -page : page);
  return 1;
}

int MScroll::OnControlLButtonUp(UINT, CPoint point) {
  if (m_thumbState == 2) {
    m_thumbState = m_thumb.PtInRect(point) ? 1 : 0;
    m_dragAnchor = -1;
    UpdateControl(1, 0);
  }
  return 1;
}

void MScroll::DrawControl(MCanvas& dc, CRect) {
  if (!m_shown || !m_image || !m_image->image) return;
  const MImage* img = m_image->image.get();
  cairo_t* cr = dc.Cr();
  int thumbFrame = m_thumbState != 0 ? 1 : 2;
  if (m_vertical) {
    int fw = m_image->frameWidth, fh = m_image->height;
    MRender::DrawImage(cr, img, m_rect, 0, 0, fw, fh);
    MRender::DrawImageFrameMID(cr, img, m_thumb, thumbFrame * fw, 0, fw, fh, 0, 6, 0, 6);
  } else {
    int fw = img->GetWidth(), fh = img->GetHeight() / 4;
    MRender::DrawImage(cr, img, m_rect, 0, 0, fw, fh);
    MRender::DrawImageFrameMID(cr, img, m_thumb, 0, thumbFrame * fh, fw, fh, 6, 0, 6, 0);
  }
}

}  // namespace LumoUI
