// CRecordList: the three columns, the scrolled rows, selection and hover, and the in-place delay editor.
#include "lumoui/CRecordList.h"

#include <cstdlib>
#include <string>

#include "ListGeometry.h"
#include "lumoui/CEditWindow.h"
#include "lumoui/CScrollVertical.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/Manager.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CRecordList, FACTORY_PANEL, [](const ControlArgs& a) -> MControl* {
  auto* c = new CRecordList(a.visible);
  c->SetControlTitle(a.title);
  c->SetEnabled(a.enabled);
  return c;
})

namespace {

constexpr int kTextLeft = 0, kTextWidth = 160;
constexpr int kKindLeft = 180, kKindWidth = 100;
constexpr int kDelayWidth = CRecordList::kDelayRight - CRecordList::kDelayLeft;
constexpr int kWheelSteps = 10;
constexpr int kDelayDigits = 5;
constexpr int kEmptyDelay = 10;  // an emptied delay editor stores this

}  // namespace

const char* RecordKindText(int kind) {
  if (kind == RECORD_KEY_DOWN) return "Key Down";
  if (kind == RECORD_KEY_UP) return "Key Up";
  return "";
}

CRecordList::CRecordList(int visible) : MPanel(visible) {
  m_hoverColour = m_selectColour = Manager::GetSelectColor();
  m_textColor = Color(0xFFFFFFFF);
  m_hAlign = ALIGN_CENTER;
}

CRecordList::~CRecordList() {
  m_editor.reset();
  std::lock_guard lock(m_itemLock);
  for (RecordItem* item : m_items) delete item;
}

int CRecordList::GetItemCount() {
  std::lock_guard lock(m_itemLock);
  return static_cast<int>(m_items.size());
}

std::vector<RecordItem*> CRecordList::GetRecordItems() {
  std::lock_guard lock(m_itemLock);
  return m_items;
}

void CRecordList::Recount() { SetVirtualHeight(GetItemCount() * m_rowHeight); }

int CRecordList::ScrollOffset() { return GetScrollOffset().y; }

void CRecordList::GetVisibleRange(int& first, int& last) {
  int pos = m_vScroll ? m_vScroll->GetScrollCurrentPos() : 0;
  int range = m_vScroll ? m_vScroll->GetScrollMaxRange() : 0;
  ListGeometry g = ListGeometry::Compute(GetItemCount(), m_rowHeight, m_rect.Height(), pos, range);
  first = g.first;
  last = g.last;
}

int CRecordList::AddString(const CString& text, int kind, int data, int delay) {
  int index = 0;
  {
    std::lock_guard lock(m_itemLock);
    auto* item = new RecordItem;
    item->text = text;
    item->kind = kind;
    item->data = data;
    item->delay = delay;
    m_items.push_back(item);
    index = static_cast<int>(m_items.size()) - 1;
  }
  Recount();
  if (m_vScroll && m_vScroll->GetScrollMaxRange() > 0) m_vScroll->SetScrollCurrentPos(m_vScroll->GetScrollMaxRange());
  UpdateControl(1, 0);
  return index;
}

bool CRecordList::UpdateDelayTime(int delay) {
  {
    std::lock_guard lock(m_itemLock);
    if (m_items.empty()) return false;
    m_items.back()->delay = delay;
  }
  UpdateControl(1, 0);
  return true;
}

int CRecordList::DeleteItem(int index) {
  {
    std::lock_guard lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    if (m_editIndex == index && m_editor) m_editor->Hide();  // the step it edits is gone
    if (m_editIndex >= index) m_editIndex = -1;
    delete m_items[index];
    m_items.erase(m_items.begin() + index);
    m_hover = m_selected = -1;
  }
  Recount();
  UpdateControl(1, 0);
  return 1;
}

int CRecordList::DeleteAllItems() {
  {
    std::lock_guard lock(m_itemLock);
    if (m_editor) m_editor->Hide();
    m_editIndex = -1;
    for (RecordItem* item : m_items) delete item;
    m_items.clear();
    m_hover = m_selected = -1;
  }
  Recount();
  UpdateControl(1, 0);
  return 1;
}

void CRecordList::SwapItem(int a, int b) {
  std::lock_guard lock(m_itemLock);
  const int n = static_cast<int>(m_items.size());
  if (a == b || a < 0 || b < 0 || a >= n || b >= n) return;
  std::swap(m_items[a], m_items[b]);
}

int CRecordList::SetCurSel(int index) {
  if (index < -1 || index >= GetItemCount()) return 0;
  if (index != m_selected) {
    m_selected = index;
    UpdateControl(1, 0);
  }
  return 1;
}

CRect CRecordList::RowScreenRect(int index) {
  CRect r(0, index * m_rowHeight, m_rect.Width(), (index + 1) * m_rowHeight);
  r.OffsetRect(m_rect.left, m_rect.top - ScrollOffset());
  return r;
}

int CRecordList::OnMousePointChange(CPoint&) { return 0; }  // the rows place themselves

void CRecordList::Render(cairo_t* cr, int width, int first, int last) {
  FontSpec font;
  font.family = PaintManager::ResolveDefaultFace();
  font.sizePx = m_fontSize;
  font.style = m_fontStyle;
  TextFormat centred;
  centred.hAlign = ALIGN_CENTER;
  centred.vAlign = VALIGN_CENTER;
  std::lock_guard lock(m_itemLock);
  for (int i = first; i >= 0 && i <= last && i < static_cast<int>(m_items.size()); ++i) {
    RecordItem& item = *m_items[i];
    const int y = (i - first) * m_rowHeight;
    item.rect = CRect(0, y, width, y + m_rowHeight);
    if (i == m_selected || i == m_hover) {
      Color outline = i == m_selected ? m_selectColour : m_hoverColour;
      cairo_save(cr);
      cairo_set_source_rgba(cr, outline.GetR() / 255.0, outline.GetG() / 255.0, outline.GetB() / 255.0,
                            outline.GetA() / 255.0);
      cairo_set_line_width(cr, 1);
      cairo_rectangle(cr, 0.5, y + 0.5, width - 2, m_rowHeight - 1);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
    MRender::DrawString(cr, item.text, font, m_textColor, CRect(kTextLeft, y, kTextLeft + kTextWidth, y + m_rowHeight),
                        centred);
    MRender::DrawString(cr, RecordKindText(item.kind), font, m_textColor,
                        CRect(kKindLeft, y, kKindLeft + kKindWidth, y + m_rowHeight), centred);
    MRender::DrawString(cr, std::to_string(item.delay), font, m_textColor,
                        CRect(kDelayLeft, y, kDelayLeft + kDelayWidth, y + m_rowHeight), centred);
  }
}

void CRecordList::DrawControl(MCanvas& dc, CRect) {
  const int w = m_rect.Width() - kScrollThickness, h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  int first = -1, last = -1;
  GetVisibleRange(first, last);
  const int offset = ScrollOffset();
  const int rows = first < 0 ? 0 : last - first + 1;
  const int bitmapHeight = std::max(h, rows * m_rowHeight);
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, bitmapHeight);
    cairo_t* cr = cairo_create(mem);
    if (rows > 0) Render(cr, w, first, last);
    cairo_destroy(cr);
  }
  // The cache holds whole rows from the first visible one; show it from the scrolled-in part.
  cairo_t* cr = dc.Cr();
  cairo_save(cr);
  cairo_rectangle(cr, m_rect.left, m_rect.top, w, h);
  cairo_clip(cr);
  const int srcY = first < 0 ? 0 : std::max(0, offset - first * m_rowHeight);
  cairo_set_source_surface(cr, GetMemBitmap(), m_rect.left, m_rect.top - srcY);
  cairo_paint(cr);
  cairo_restore(cr);
}

void CRecordList::DrawSubControls(MCanvas& dc, CRect clip) { MControl::DrawSubControls(dc, clip); }

int CRecordList::OnControlMouseMove(UINT, CPoint point) {
  const bool inside = m_rect.PtInRect(point);
  if (!m_enabled || GetItemCount() == 0) return inside ? 1 : 0;
  int first = -1, last = -1;
  GetVisibleRange(first, last);
  if (first < 0) return inside ? 1 : 0;
  if (m_hover >= 0 && inside && RowScreenRect(m_hover).PtInRect(point)) return 1;
  const int before = m_hover;
  m_hover = -1;
  if (inside) {
    for (int i = first; i <= last; ++i) {
      if (RowScreenRect(i).PtInRect(point)) {
        m_hover = i;
        break;
      }
    }
  }
  if (m_hover != before) UpdateControl(1, 0);
  return inside ? 1 : 0;
}

int CRecordList::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return 0;
  if (!m_rect.PtInRect(point)) return 0;
  const int before = m_selected;
  m_selected = m_hover;
  const bool inDelay = point.x >= m_rect.left + kDelayLeft && point.x < m_rect.left + kDelayRight;
  if (m_selected >= 0 && inDelay) {
    ShowEdit();
  } else {
    HideEdit(true);
  }
  SendMessageW(NOTIFY_LBUTTONDOWN, static_cast<WPARAM>(static_cast<intptr_t>(m_selected)), 0);
  if (m_selected != before) UpdateControl(1, 0);
  return 1;
}

int CRecordList::OnControlRButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const int before = m_selected;
  m_selected = m_hover;
  const bool inside = m_rect.PtInRect(point);
  if (inside && m_selected >= 0) SendMessageW(NOTIFY_RBUTTONUP, static_cast<WPARAM>(m_selected), 0);
  if (m_selected != before) UpdateControl(1, 0);
  return inside ? 1 : 0;
}

int CRecordList::OnControlScroll(int, UINT direction, CPoint) {
  if (!m_vScroll || GetItemCount() * m_rowHeight <= m_rect.Height()) return 0;
  const int before = m_vScroll->GetScrollCurrentPos();
  const int step = m_vScroll->GetScrollStep() * kWheelSteps;
  m_vScroll->SetScrollCurrentPos(before + (direction == 1 ? step : -step));
  if (m_vScroll->GetScrollCurrentPos() != before) {
    HideEdit(true);
    UpdateControl(1, 0);
  }
  return 1;
}

void CRecordList::ShowEdit() {
  if (!m_editEnabled || !m_enabled || m_selected < 0 || m_hover < 0) return;
  int delay = 0;
  {
    std::lock_guard lock(m_itemLock);
    if (m_selected >= static_cast<int>(m_items.size())) return;
    delay = m_items[m_selected]->delay;
  }
  if (m_editIndex >= 0 && m_editIndex != m_selected) HideEdit(true);
  m_editIndex = m_selected;
  CRect row = RowScreenRect(m_hover);
  const int top = row.top + (m_rowHeight - m_fontSize) / 2 - 3;
  CRect box(m_rect.left + kDelayLeft, top, m_rect.left + kDelayRight, top + m_fontSize + 3);
  if (!m_editor) {
    m_editor = std::make_unique<CEditWindow>(this);
    m_editor->SetNumberOnly(true);
    m_editor->SetLimitText(kDelayDigits);
    FontSpec font;
    font.family = PaintManager::ResolveDefaultFace();
    font.sizePx = m_fontSize;
    m_editor->SetFont(font);
  }
  m_editor->Show(box, std::to_string(delay));
  if (m_manager) m_manager->SetFocusControl(this);
}

void CRecordList::HideEdit(bool force) {
  if (!force && m_editIndex == m_selected) return;
  const int edited = m_editIndex;
  m_editIndex = -1;
  if (!m_editor || !m_editor->IsShown()) return;
  m_editor->Hide();
  CString text = m_editor->GetText();
  const int value = text.empty() ? kEmptyDelay : std::atoi(text.c_str());
  bool changed = false;
  {
    std::lock_guard lock(m_itemLock);
    if (edited >= 0 && edited < static_cast<int>(m_items.size()) && m_items[edited]->delay != value) {
      m_items[edited]->delay = value;
      changed = true;
    }
  }
  if (changed) {
    SendMessageW(NOTIFY_EDITEND, 0, static_cast<LPARAM>(edited));
    UpdateControl(1, 0);
  }
}

bool CRecordList::IsEditing() const { return m_editor && m_editor->IsShown(); }

void CRecordList::SetControlFocus(int focus) {
  MPanel::SetControlFocus(focus);
  if (!focus) HideEdit(true);  // Enter or a press on another control commits
}

LRESULT CRecordList::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_editor && m_editor->IsShown()) {
    if (LRESULT taken = m_editor->OnWindowMessage(msg, wParam, lParam)) return taken;
  }
  return MPanel::OnWindowMessage(msg, wParam, lParam);
}

LRESULT CRecordList::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  // The scroll bar's reports go on to the parent; a new position also repaints the rows.
  if (code == NOTIFY_SCROLL) UpdateControl(1, 0);
  return MPanel::OnBaseMessage(id, code, wParam, lParam);
}

}  // namespace LumoUI
