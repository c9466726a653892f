// DListBox: rows, selection, scrolling, drawing and the in-place editor of the icon list.
#include "lumoui/DListBox.h"

#include <glib.h>

#include "ListGeometry.h"
#include "NativeWindow.h"
#include "WindowHandle.h"
#include "lumoui/CScrollHorizontal.h"
#include "lumoui/CScrollVertical.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/Manager.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(DListBox, FACTORY_PANEL, [](const ControlArgs& a) -> MControl* {
  auto* list = new DListBox();
  // Like every panel, the list takes only the visible flag.
  list->SetControlVisible(a.visible ? 1 : 0);
  return list;
})

namespace {

constexpr UINT kKeyRename = VK_F1 + 1;  // F2

// The first `maxChars` characters of a UTF-8 text (all of it for 0).
CString Truncate(const CString& text, int maxChars) {
  if (maxChars <= 0 || !g_utf8_validate(text.c_str(), -1, nullptr)) return text;
  if (g_utf8_strlen(text.c_str(), -1) <= maxChars) return text;
  const char* end = g_utf8_offset_to_pointer(text.c_str(), maxChars);
  return CString(text.c_str(), end);
}

}  // namespace

DListBox::DListBox() : MPanel(1), m_hoverColor(Manager::GetSelectColor()), m_selectColor(Manager::GetSelectColor()) {
  m_textColor = Color(0xFFFFFFFF);
  m_tabStop = 1;
}

DListBox::~DListBox() {
  // The entry's handlers point at this list: drop it first.
  m_entry.reset();
}

void DListBox::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  UpdateBar();
}

void DListBox::SetControlRect(CRect rect) {
  m_rect = rect;
  UpdateBar();
}

bool DListBox::IsScrollable() const { return static_cast<long long>(m_items.size()) * m_rowHeight > m_rect.Height(); }

void DListBox::UpdateBar() {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  int content = static_cast<int>(m_items.size()) * m_rowHeight;
  m_vScroll->SetControlRect(CRect(m_rect.right - m_scrollThickness, m_rect.top, m_rect.right, m_rect.bottom));
  m_hScroll->SetControlVisible(0);
  bool show = IsScrollable();
  int pos = show ? m_vScroll->GetScrollCurrentPos() : 0;
  // One step of the bar is a few pixels, so that a wheel notch (m_wheelSteps steps) moves about a row.
  m_vScroll->SetScrollInfo(show ? content : 0, pos, m_rect.Height(), std::max(1, m_rowHeight / m_wheelSteps));
  m_vScroll->SetControlVisible(show ? 1 : 0);
}

void DListBox::Layout() {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  int n = static_cast<int>(m_items.size());
  ListGeometry g = ListGeometry::Compute(n, m_rowHeight, m_rect.Height(), m_vScroll->GetScrollCurrentPos(),
                                         IsScrollable() ? m_vScroll->GetScrollMaxRange() : 0);
  m_first = g.first;
  m_last = g.last;
  m_innerOffset = g.innerOffset;
  int width = m_rect.Width() - (IsScrollable() ? m_scrollThickness : 0);
  for (int i = 0; i < n; ++i) {
    int y = m_rect.top + i * m_rowHeight - g.offset;
    m_items[i].rect = CRect(m_rect.left, y, m_rect.left + width, y + m_rowHeight);
  }
}

int DListBox::RowAt(CPoint point) {
  if (!m_rect.PtInRect(point)) return -1;
  Layout();
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  if (m_first < 0) return -1;
  for (int i = m_first; i <= m_last; ++i) {
    if (m_items[i].rect.PtInRect(point)) return i;
  }
  return -1;
}

int DListBox::AddString(const char* text, long data, int image) { return InsertString(-1, text, image, data); }

int DListBox::AddString(const char* text, int image) { return InsertString(-1, text, image, 0); }

int DListBox::InsertString(int index, const char* text, int image, long data) {
  int count;
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    int n = static_cast<int>(m_items.size());
    if (index < -1 || index >= n) return -1;
    Item item{text ? text : "", image, data, CRect()};
    if (index == -1 || n == 0) {
      m_items.push_back(item);
    } else {
      m_items.insert(m_items.begin() + index, item);
      // Indices at or after the new row move down by one.
      if (m_selected >= index) ++m_selected;
      if (m_editIndex >= index) ++m_editIndex;
      m_hover = -1;
    }
    count = static_cast<int>(m_items.size());
  }
  UpdateBar();
  m_vScroll->SetScrollFinalPos();
  UpdateControl(1, 0);
  return count - 1;
}

int DListBox::DeleteItem(int index) {
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    if (m_editIndex == index) CloseEditor(false);
    m_hover = -1;
    m_selected = -1;
    m_items.erase(m_items.begin() + index);
    if (m_editIndex > index) --m_editIndex;
    m_first = m_last = -1;
  }
  UpdateBar();
  UpdateControl(1, 0);
  return 1;
}

int DListBox::DeleteAllItems() {
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    CloseEditor(false);
    m_items.clear();
    m_hover = m_selected = m_first = m_last = -1;
  }
  m_vScroll->SetScrollInfo(0, 0, m_rect.Height(), 1);
  m_vScroll->SetControlVisible(0);
  UpdateControl(1, 0);
  return 1;
}

int DListBox::GetItemCount() {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  return static_cast<int>(m_items.size());
}

CString DListBox::GetItemText(int index) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[index].text : CString();
}

long DListBox::GetItemData(int index) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[index].data : 0;
}

int DListBox::SetItemData(int index, long data) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
  m_items[index].data = data;
  return 1;
}

int DListBox::ModifyItemString(int index, const char* text) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
  m_items[index].text = text ? text : "";
  m_update = 0;  // drawn with the new text at the next paint
  return 1;
}

int DListBox::FindString(const char* text) {
  if (!text) return -1;
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].text == text) return static_cast<int>(i);
  }
  return -1;
}

int DListBox::FindItemData(long data) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].data == data) return static_cast<int>(i);
  }
  return -1;
}

int DListBox::SetCurSel(int index) {
  if (index < -1 || index >= GetItemCount()) return 0;
  if (index != m_selected) {
    m_selected = index;
    UpdateControl(1, 0);
  }
  return 1;
}

int DListBox::SetCurData(long data) {
  int index = FindItemData(data);
  if (index >= 0) SetCurSel(index);
  return index;
}

int DListBox::GetCurData() { return static_cast<int>(GetItemData(m_selected)); }

void DListBox::SwapItem(int a, int b) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  int n = static_cast<int>(m_items.size());
  if (a < 0 || b < 0 || a >= n || b >= n || a == b) return;
  std::swap(m_items[a], m_items[b]);
}

CRect DListBox::GetItemRect(int) { return CRect(); }

int DListBox::SetImage(const char* file, int count) {
  if (!file || count <= 0) return 0;
  auto image = MImage::FromFile(Manager::SkinPath(file));
  if (!image) return 0;
  m_rowIcon = std::move(image);
  m_rowIconCount = count;
  m_imagePath = file;
  m_imageCount = count;
  m_frameWidth = m_rowIcon->GetWidth() / count;
  m_imageHeight = m_rowIcon->GetHeight();
  UpdateControl(1, 0);
  return 1;
}

int DListBox::SetEditImage(const char* file, int) {
  if (!file) return 0;
  auto image = MImage::FromFile(Manager::SkinPath(file));
  if (!image) return 0;
  m_editImage = std::move(image);
  m_editFrameWidth = m_editImage->GetWidth() / 4;
  m_editFrameHeight = m_editImage->GetHeight();
  UpdateControl(1, 0);
  return 1;
}

void DListBox::SetItemHeight(int height) {
  if (height <= 0) return;
  m_rowHeight = height;
  UpdateBar();
  UpdateControl(1, 0);
}

void DListBox::EnsureVisible(int index) {
  if (index < 0 || index >= GetItemCount() || !IsScrollable()) return;
  int content = GetItemCount() * m_rowHeight;
  int extent = content - m_rect.Height();
  Layout();
  ListGeometry g = ListGeometry::Compute(GetItemCount(), m_rowHeight, m_rect.Height(), m_vScroll->GetScrollCurrentPos(),
                                         m_vScroll->GetScrollMaxRange());
  int top = index * m_rowHeight, bottom = top + m_rowHeight;
  int offset = g.offset;
  if (top < offset) offset = top;
  if (bottom > offset + m_rect.Height()) offset = bottom - m_rect.Height();
  if (offset == g.offset || extent <= 0) return;
  // The smallest position whose offset reaches the wanted one (offsets round down).
  long long range = m_vScroll->GetScrollMaxRange();
  int pos = static_cast<int>((static_cast<long long>(offset) * range + extent - 1) / extent);
  m_vScroll->SetScrollCurrentPos(pos);
  m_hover = -1;  // the rows moved under the pointer
  UpdateControl(1, 0);
}

// Editing.

CString DListBox::GetEditText() {
  if (m_editIndex < 0) return CString();
  return m_entry ? m_entry->GetText() : m_editText;
}

void DListBox::SetEditText(const char* text) {
  if (m_editIndex < 0) return;
  CString t = Truncate(text ? text : "", m_editMaxChars);
  if (m_entry) {
    // The native entry reports the change itself.
    m_entry->Show(m_editRect, t,
                  NativeEntry::Look{GetFontFamily(m_fontName.c_str()), m_fontSize, m_editBackColor,
                                    m_textColor.ToCOLORREF(), m_editMaxChars});
    OnEditorChanged();
    return;
  }
  m_editText = t;
  OnEditorChanged();
  UpdateControl(1, 0);
}

void DListBox::OnEditorChanged() {
  SetControlTitle(GetEditText().c_str());
  SendMessageW(NOTIFY_TEXTCHANGE, 0, 0);
}

void DListBox::ShowEdit() {
  if (!m_enableShowEdit || !m_enabled || m_selected < 0 || m_selected >= GetItemCount()) return;
  m_editIndex = m_selected;
  EnsureVisible(m_editIndex);
  Layout();
  CRect row;
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    row = m_items[m_editIndex].rect;
  }
  int s = m_fontSize, h = m_rowHeight;
  int top, height;
  switch (s) {
    case 8:
      top = row.top + (h - s - 4) / 2;
      height = s + 4;
      break;
    case 14:
      top = row.top + (h - s - 6) / 2 - 1;
      height = s + 6;
      break;
    case 16:
      top = row.top + (h - s - 8) / 2 - 1;
      height = s + 8;
      break;
    default:
      top = row.top + (h - s - 6) / 2;
      height = s + 6;
      break;
  }
  m_editRect = CRect(row.left + m_iconWidth + (m_imageList ? 50 : 0), top, row.right - 10, top + height);
  CString text = GetItemText(m_editIndex);
  if (!m_entryTried && m_manager) {
    m_entryTried = true;
    if (auto h = WindowHandle::Lookup(m_manager->GetPaintWnd()); h && h->native) {
      m_entry = h->native->CreateEntry(
          NativeEntry::Events{[this] { OnEditorChanged(); }, [this] { HideEdit(1); }, [this] { CancelEdit(); }});
    }
  }
  if (m_entry) {
    m_entry->Show(m_editRect, Truncate(text, m_editMaxChars),
                  NativeEntry::Look{GetFontFamily(m_fontName.c_str()), m_fontSize, m_editBackColor,
                                    m_textColor.ToCOLORREF(), m_editMaxChars});
  } else {
    m_editText = Truncate(text, m_editMaxChars);
  }
  // The list holds the keyboard focus while its editor is open, so that a press elsewhere closes it.
  if (m_manager) {
    m_manager->SetFocusControl(this);
  } else {
    m_focused = 1;
  }
  UpdateControl(1, 0);
}

void DListBox::HideEdit(int force) {
  if (!m_enableShowEdit) return;
  if (!force && m_editIndex == m_selected) return;
  CloseEditor(true);
}

void DListBox::CancelEdit() { CloseEditor(false); }

void DListBox::CloseEditor(bool commit) {
  if (m_editIndex < 0) return;
  int index = m_editIndex;
  CString text = GetEditText();
  // Closed before anything is reported, so that a handler that deletes rows finds no editor.
  m_editIndex = -1;
  m_editRect = CRect();
  if (m_entry) m_entry->Hide();
  m_editText.clear();
  if (commit && index < GetItemCount() && text != GetItemText(index)) {
    {
      std::lock_guard<std::recursive_mutex> l(m_itemLock);
      m_items[index].text = text;
    }
    SendMessageW(NOTIFY_EDITEND, 0, index);
  }
  UpdateControl(1, 0);
}

void DListBox::SetControlFocus(int focus) {
  MPanel::SetControlFocus(focus);
  // Another control took the focus: a rename in progress ends as if Enter was pressed.
  if (!focus) HideEdit(1);
}

void DListBox::SetControlVisible(int visible) {
  if (!visible) HideEdit(1);
  MPanel::SetControlVisible(visible);
}

// Input.

int DListBox::OnControlMouseMove(UINT, CPoint point) {
  if (m_items.empty() || !m_enabled) return m_rect.PtInRect(point) ? 1 : 0;
  int row = RowAt(point);
  if (row != m_hover) {
    m_hover = row;
    UpdateControl(1, 0);
  }
  return m_rect.PtInRect(point) ? 1 : 0;
}

int DListBox::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return 1;
  int row = RowAt(point);
  if (row >= 0) {
    m_selected = row;
    SendMessageW(NOTIFY_LBUTTONDOWN, static_cast<WPARAM>(row), 0);
    HideEdit(0);
  }
  UpdateControl(1, 0);
  return 1;
}

int DListBox::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 1;
  int row = RowAt(point);
  if (row < 0) return m_rect.PtInRect(point) ? 1 : 0;
  if (row != m_selected) {
    m_selected = row;
    UpdateControl(1, 0);
  }
  SendMessageW(NOTIFY_CLICK, static_cast<WPARAM>(row), 0);
  return 1;
}

int DListBox::OnControlRButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  int hovered = RowAt(point);
  bool changed = hovered != m_selected;
  m_selected = hovered;
  if (m_rect.PtInRect(point)) SendMessageW(NOTIFY_RBUTTONUP, static_cast<WPARAM>(m_selected), 0);
  if (changed) UpdateControl(1, 0);
  return 1;
}

int DListBox::OnControlScroll(int, UINT direction, CPoint) {
  if (!IsScrollable()) return 0;
  if (m_vScroll->ScrollRow(direction == 1 ? m_wheelSteps : -m_wheelSteps)) {
    m_hover = -1;
    UpdateControl(1, 0);
  }
  return 1;
}

bool DListBox::SelectByKey(UINT vk) {
  int n = GetItemCount();
  if (n == 0) return false;
  int page = std::max(1, m_rect.Height() / std::max(1, m_rowHeight));
  int next = m_selected;
  switch (vk) {
    case VK_UP:
      next = m_selected < 0 ? n - 1 : m_selected - 1;
      break;
    case VK_DOWN:
      next = m_selected + 1;
      break;
    case VK_PRIOR:
      next = m_selected - page;
      break;
    case VK_NEXT:
      next = m_selected < 0 ? page - 1 : m_selected + page;
      break;
    case VK_HOME:
      next = 0;
      break;
    case VK_END:
      next = n - 1;
      break;
    default:
      return false;
  }
  next = std::clamp(next, 0, n - 1);
  // The selected row comes into view even when the key cannot move it further.
  EnsureVisible(next);
  if (next != m_selected) {
    m_selected = next;
    UpdateControl(1, 0);
    SendMessageW(NOTIFY_CLICK, static_cast<WPARAM>(next), 0);
  }
  return true;
}

int DListBox::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  if (!m_enabled) return 0;
  if (m_editIndex >= 0) {
    // Without a native entry the list is the editor: Enter commits, Escape cancels.
    if (vk == VK_RETURN) {
      HideEdit(1);
      return 1;
    }
    if (vk == VK_ESCAPE) {
      CancelEdit();
      return 1;
    }
    if (vk == VK_BACK && !m_entry && !m_editText.empty()) {
      // Removes the last character, not the last byte of it.
      const char* start = m_editText.c_str();
      const char* last = g_utf8_find_prev_char(start, start + m_editText.size());
      m_editText.resize(last ? static_cast<size_t>(last - start) : 0);
      OnEditorChanged();
      UpdateControl(1, 0);
      return 1;
    }
    return 0;
  }
  if (vk == kKeyRename && m_enableShowEdit && m_selected >= 0) {
    ShowEdit();
    return 1;
  }
  if (modifiers == 0 && SelectByKey(vk)) return 1;
  return MPanel::OnControlKeyDown(vk, repeat, modifiers);
}

LRESULT DListBox::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_CHAR || m_editIndex < 0 || m_entry) return MPanel::OnWindowMessage(msg, wParam, lParam);
  gunichar ch = static_cast<gunichar>(wParam);
  if (!g_unichar_validate(ch) || g_unichar_iscntrl(ch)) return 1;
  if (g_utf8_strlen(m_editText.c_str(), -1) >= m_editMaxChars) return 1;
  char utf8[8] = {};
  g_unichar_to_utf8(ch, utf8);
  m_editText += utf8;
  OnEditorChanged();
  UpdateControl(1, 0);
  return 1;
}

// Drawing.

void DListBox::DrawRow(cairo_t* cr, int index, const Item& item, CRect row) {
  int y = row.top, w = row.Width(), h = row.Height();
  bool editing = m_enableShowEdit && index == m_editIndex;
  if (!editing) {
    if (index == m_hover) {
      MRender::DrawColor(cr, CRect(row.left + 1, y, row.left + w, y + h), m_hoverColor);
    } else if (index == m_selected) {
      MRender::DrawColor(cr, CRect(row.left + 1, y, row.left + w, y + h), m_selectColor);
    }
  }
  if (m_rowIcon && m_rowIconCount > 0) {
    int fw = m_rowIcon->GetWidth() / m_rowIconCount, fh = m_rowIcon->GetHeight();
    int frame = index == m_selected && m_rowIconCount > 1 ? 1 : 0;
    int x = row.left + (m_iconWidth - fw) / 2, iy = y + (h - fh) / 2;
    MRender::DrawImage(cr, m_rowIcon.get(), CRect(x, iy, x + fw, iy + fh), frame * fw, 0, fw, fh);
  }
  if (editing) {
    if (m_editImage) {
      MRender::DrawImageFrame(cr, m_editImage.get(), CRect(row.left + 47, y, row.right - 6, y + h), m_editFrameWidth, 0,
                              m_editFrameWidth, m_editFrameHeight, 6);
    }
    // Without a native entry the list shows the text being typed itself.
    if (!m_entry) {
      MRender::DrawColor(cr, m_editRect, Color::FromCOLORREF(m_editBackColor));
      TextFormat format;
      format.vAlign = VALIGN_CENTER;
      CRect box = m_editRect;
      box.left += 2;
      MRender::DrawString(cr, m_editText, GetFontSpec(), m_textColor, box, format);
    }
    return;
  }
  if (!item.text.empty()) {
    TextFormat format;
    format.hAlign = ALIGN_LEFT;
    format.vAlign = VALIGN_CENTER;
    MRender::DrawString(cr, item.text, GetFontSpec(), m_textColor,
                        CRect(row.left + m_iconWidth, y, row.left + w, y + h), format);
  }
}

void DListBox::DrawControl(MCanvas& dc, CRect) {
  Layout();
  m_update = 1;
  cairo_t* cr = dc.Cr();
  cairo_save(cr);
  cairo_rectangle(cr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
  cairo_clip(cr);
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    for (int i = m_first; i >= 0 && i <= m_last; ++i) DrawRow(cr, i, m_items[i], m_items[i].rect);
  }
  cairo_restore(cr);
}

}  // namespace LumoUI
