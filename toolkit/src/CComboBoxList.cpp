// CComboBoxList: rows, highlight, scrolling and picking of the combo box's drop-down list.
#include "lumoui/CComboBoxList.h"

#include "ListGeometry.h"
#include "lumoui/CScrollHorizontal.h"
#include "lumoui/CScrollVertical.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/Manager.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CComboBoxList, FACTORY_WINDOW, [](const ControlArgs& a) -> MControl* {
  auto* list = new CComboBoxList();
  list->SetControlVisible(a.visible ? 1 : 0);
  return list;
})

CComboBoxList::CComboBoxList()
    : MPanel(1), m_hoverFill(Manager::GetSelectColor()), m_pressedFill(Manager::GetSelectColor()) {
  m_textColor = Color(0xFFFFFFFF);
}

bool CComboBoxList::IsScrollable() const {
  return static_cast<long long>(m_items.size()) * m_rowHeight > m_rect.Height();
}

void CComboBoxList::UpdateBar() {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  m_vScroll->SetControlRect(CRect(m_rect.right - m_scrollThickness, m_rect.top, m_rect.right, m_rect.bottom));
  m_hScroll->SetControlVisible(0);
  bool show = IsScrollable();
  int pos = show ? m_vScroll->GetScrollCurrentPos() : 0;
  m_vScroll->SetScrollInfo(show ? static_cast<int>(m_items.size()) * m_rowHeight : 0, pos, m_rect.Height(), 10);
  m_vScroll->SetControlVisible(show ? 1 : 0);
}

void CComboBoxList::SetControlRect(CRect rect) {
  m_rect = rect;
  UpdateBar();
}

void CComboBoxList::Layout() {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  int n = static_cast<int>(m_items.size());
  ListGeometry g = ListGeometry::Compute(n, m_rowHeight, m_rect.Height(), m_vScroll->GetScrollCurrentPos(),
                                         IsScrollable() ? m_vScroll->GetScrollMaxRange() : 0);
  m_first = g.first;
  m_last = g.last;
  m_innerOffset = g.innerOffset;
  int right = m_rect.right - (IsScrollable() ? m_scrollThickness : 0);
  for (int i = 0; i < n; ++i) {
    int y = m_rect.top + i * m_rowHeight - g.offset;
    m_items[i].rect = CRect(m_rect.left, y, right, y + m_rowHeight);
  }
}

int CComboBoxList::RowAt(CPoint point) {
  if (!m_rect.PtInRect(point)) return -1;
  Layout();
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  for (int i = m_first; i >= 0 && i <= m_last; ++i) {
    if (m_items[i].rect.PtInRect(point)) return i;
  }
  return -1;
}

int CComboBoxList::AddItem(const char* text, long data, const char* icon, Color colour) {
  int count;
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    m_items.push_back({text ? text : "", data, icon ? icon : "", colour, CRect()});
    count = static_cast<int>(m_items.size());
  }
  UpdateBar();
  return count - 1;
}

void CComboBoxList::DelAllItems() {
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    m_items.clear();
    m_hover = m_pressed = m_first = m_last = -1;
  }
  UpdateBar();
  UpdateControl(1, 0);
}

int CComboBoxList::GetItemCount() {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  return static_cast<int>(m_items.size());
}

int CComboBoxList::GetListHeight() { return GetItemCount() * m_rowHeight; }

void CComboBoxList::SetTextColor(Color colour) {
  m_textColor = colour;
  UpdateControl(1, 0);
}

void CComboBoxList::EnsureVisible(int index) {
  int n = GetItemCount();
  if (index < 0 || index >= n || !IsScrollable()) return;
  int extent = n * m_rowHeight - m_rect.Height();
  ListGeometry g = ListGeometry::Compute(n, m_rowHeight, m_rect.Height(), m_vScroll->GetScrollCurrentPos(),
                                         m_vScroll->GetScrollMaxRange());
  int top = index * m_rowHeight, offset = g.offset;
  if (top < offset) offset = top;
  if (top + m_rowHeight > offset + m_rect.Height()) offset = top + m_rowHeight - m_rect.Height();
  if (offset == g.offset || extent <= 0) return;
  long long range = m_vScroll->GetScrollMaxRange();
  m_vScroll->SetScrollCurrentPos(static_cast<int>((static_cast<long long>(offset) * range + extent - 1) / extent));
  UpdateControl(1, 0);
}

void CComboBoxList::SetHoverIndex(int index) {
  m_hover = index >= 0 && index < GetItemCount() ? index : -1;
  EnsureVisible(m_hover);
  UpdateControl(1, 0);
}

int CComboBoxList::OnControlMouseMove(UINT, CPoint point) {
  int row = RowAt(point);
  if (row != m_hover) {
    m_hover = row;
    UpdateControl(1, 0);
  }
  return m_rect.PtInRect(point) ? 1 : 0;
}

int CComboBoxList::OnControlLButtonDown(UINT, CPoint point) {
  int row = RowAt(point);
  m_hover = row;
  if (row != m_pressed) {
    m_pressed = row;
    UpdateControl(1, 0);
  }
  return 1;
}

int CComboBoxList::OnControlLButtonUp(UINT, CPoint) {
  if (m_pressed < 0) return 1;
  int picked = m_pressed;
  m_pressed = -1;
  SendMessageW(NOTIFY_CLICK, static_cast<WPARAM>(picked), COMBO_LIST_MARK);
  return 1;
}

int CComboBoxList::OnControlScroll(int, UINT direction, CPoint) {
  if (!IsScrollable()) return 0;
  if (m_vScroll->ScrollRow(direction == 1 ? m_wheelSteps : -m_wheelSteps)) UpdateControl(1, 0);
  return 1;
}

int CComboBoxList::OnControlKeyDown(UINT vk, UINT, UINT) {
  int n = GetItemCount();
  if (n == 0) return 0;
  int next = m_hover;
  switch (vk) {
    case VK_UP:
      next = m_hover < 0 ? n - 1 : m_hover - 1;
      break;
    case VK_DOWN:
      next = m_hover + 1;
      break;
    case VK_HOME:
      next = 0;
      break;
    case VK_END:
      next = n - 1;
      break;
    case VK_RETURN:
      if (m_hover < 0) return 0;
      SendMessageW(NOTIFY_CLICK, static_cast<WPARAM>(m_hover), COMBO_LIST_MARK);
      return 1;
    default:
      return 0;
  }
  next = std::clamp(next, 0, n - 1);
  if (next != m_hover) {
    m_hover = next;
    EnsureVisible(next);
    UpdateControl(1, 0);
  }
  return 1;
}

void CComboBoxList::DrawControl(MCanvas& dc, CRect) {
  Layout();
  m_update = 1;
  cairo_t* cr = dc.Cr();
  cairo_save(cr);
  cairo_rectangle(cr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
  cairo_clip(cr);
  TextFormat format;
  format.vAlign = VALIGN_CENTER;
  FontSpec font = GetFontSpec();
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    for (int i = m_first; i >= 0 && i <= m_last; ++i) {
      const Item& item = m_items[i];
      CRect row = item.rect;
      Color text = m_textColor;
      if (i == m_pressed) {
        MRender::DrawColor(cr, CRect(row.left + 2, row.top, row.right - 2, row.bottom), m_pressedFill);
        text = m_highlightColor;
      } else if (i == m_hover) {
        MRender::DrawColor(cr, CRect(row.left + 2, row.top, row.right - 2, row.bottom), m_hoverFill);
        text = m_highlightColor;
      }
      CRect box = row;
      box.left += 6;
      if (!item.text.empty()) MRender::DrawString(cr, item.text, font, text, box, format);
    }
  }
  cairo_restore(cr);
}

}  // namespace LumoUI
