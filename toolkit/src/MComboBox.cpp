// MComboBox: rows, state frames, drawing and the drop-down of the combo box.
#include "lumoui/MComboBox.h"

#include "NativeWindow.h"
#include "WindowHandle.h"
#include "lumoui/CComboBoxList.h"
#include "lumoui/CComboBoxWnd.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MComboBox, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MComboBox(a.title, a.visible, a.enabled); })

namespace {

constexpr int kDropRowHeight = 30;
constexpr int kDropMaxRows = 5;
constexpr int kDropExtra = 12;  // the list's top and bottom inset in the pop-up
// Fill of each state when no state image is set: normal, hover, pressed, disabled.
constexpr uint32_t kPlainFills[4] = {0xFF2A3140, 0xFF35405A, 0xFF1E2430, 0xFF3A3A3A};

}  // namespace

MComboBox::MComboBox(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
  m_tabStop = 1;
  // The title always shows the selected row; there is none yet.
  SetControlTitle("");
}

MComboBox::~MComboBox() {
  if (m_dropDown) m_dropDown->DetachCombo();
  m_dropDown.reset();
}

void MComboBox::ResetTextRect() { m_textRect = CRect(6, 6, m_rect.Width() - 30, m_rect.Height() - 6); }

void MComboBox::SetControlRect(CRect rect) {
  m_rect = rect;
  ResetTextRect();
}

int MComboBox::AddItem(const char* text, long data, const char* icon, Color colour) {
  return InsertItem(-1, text, data, icon, colour);
}

int MComboBox::InsertItem(int index, const char* text, long data, const char* icon, Color colour) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  int n = static_cast<int>(m_items.size());
  if (index < -1 || index >= n) return -1;
  Item item{text ? text : "", data, icon ? icon : "", colour};
  if (index == -1) {
    m_items.push_back(item);
  } else {
    m_items.insert(m_items.begin() + index, item);
    if (m_selected >= index) ++m_selected;  // the selected row keeps being selected
  }
  return n;
}

int MComboBox::SetCurSel(int index) {
  CString text;
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    if (index < -1 || index >= static_cast<int>(m_items.size())) return 0;
    m_selected = index;
    if (index >= 0) text = m_items[index].text;
  }
  SetControlTitle(text.c_str());
  UpdateControl(1, 0);
  return 1;
}

long MComboBox::GetCurData() { return GetItemData(m_selected); }

int MComboBox::FindData(long data) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].data == data) return static_cast<int>(i);
  }
  return -1;
}

int MComboBox::SelectData(long data) {
  int index = FindData(data);
  if (index < 0) return 0;
  SetCurSel(index);
  return 1;
}

int MComboBox::SetItemText(int index, const CString& text) {
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    if (m_items[index].text == text) return 1;
    m_items[index].text = text;
  }
  if (index == m_selected) SetControlTitle(text.c_str());
  UpdateControl(1, 0);
  return 1;
}

CString MComboBox::GetItemText(int index) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[index].text : CString();
}

int MComboBox::SetItemData(int index, long data) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
  m_items[index].data = data;
  return 1;
}

long MComboBox::GetItemData(int index) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[index].data : 0;
}

int MComboBox::GetItemCount() {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  return static_cast<int>(m_items.size());
}

int MComboBox::DeleteItem(int index) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
  m_items.erase(m_items.begin() + index);
  // The selection keeps pointing at the same row; a removed selected row leaves none, so the
  // index never points past the rows.
  if (m_selected == index) {
    m_selected = -1;
  } else if (m_selected > index) {
    --m_selected;
  }
  return 1;
}

int MComboBox::DelAllItems() {
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    m_items.clear();
    m_selected = -1;
  }
  SetControlTitle("");
  UpdateControl(1, 0);
  return 1;
}

void MComboBox::SetBackImage(const char* file) { m_backFile = file ? file : ""; }

void MComboBox::SetBackImage(UINT resourceId, const CString& type) {
  m_backResId = resourceId;
  m_backResType = type;
}

void MComboBox::SetScrollResID(UINT vertical, UINT horizontal) {
  m_scrollResV = vertical;
  m_scrollResH = horizontal;
}

CComboBoxWnd* MComboBox::GetDropDown() const {
  return m_dropDown && m_open && IsWindow(m_dropDown->GetSafeHwnd()) ? m_dropDown.get() : nullptr;
}

int MComboBox::ShowDropDown() {
  MWindow* window = m_manager ? m_manager->GetMDialog() : nullptr;
  if (!window || !window->GetSafeHwnd()) return 0;
  if (m_dropDown) {
    m_dropDown->DetachCombo();
    m_dropDown.reset();
  }
  int rows = std::min(GetItemCount(), kDropMaxRows);
  CPoint topLeft(m_rect.left, m_rect.top), bottomLeft(m_rect.left, m_rect.bottom);
  window->ClientToScreen(&topLeft);
  window->ClientToScreen(&bottomLeft);
  int width = m_rect.Width();
  CRect drop(bottomLeft.x + 4, bottomLeft.y + 2, bottomLeft.x + width - 6,
             bottomLeft.y + 2 + rows * kDropRowHeight + kDropExtra);
  if (drop.bottom > ScreenWorkArea().bottom) {
    drop = CRect(topLeft.x, topLeft.y - rows * kDropRowHeight - kDropExtra, topLeft.x + width, topLeft.y);
  }
  m_dropDown = std::make_unique<CComboBoxWnd>(this);
  CComboBoxWnd* wnd = m_dropDown.get();
  // The list is made in InitUI during Create: its scroll bars take the resources set here.
  wnd->GetPaintManager().SetScrollResID(m_scrollResV, m_scrollResH);
  if (!wnd->Create(window->GetSafeHwnd(), "ComboWnd", WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                   WS_EX_TOOLWINDOW, drop)) {
    m_dropDown.reset();
    return 0;
  }
  if (!m_backFile.empty() && wnd->LoadBKImage(m_backFile)) {
    wnd->SetBackMode(BACK_MODE_FRAME, 6);
  } else if (m_backResId != 0 && wnd->LoadBKImage(m_backResId, m_backResType)) {
    wnd->SetBackMode(BACK_MODE_FRAME, 6);
  }
  if (CComboBoxList* list = wnd->GetList()) {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    for (const Item& item : m_items) list->AddItem(item.text.c_str(), item.data, item.icon.c_str(), item.colour);
    list->SetFont(m_fontName.c_str(), m_fontSize, m_fontStyle);
    list->SetTextColor(m_textColor);
    // The selected row starts highlighted, so that keys move on from it.
    list->SetHoverIndex(m_selected);
    list->UpdateControl(1, 0);
  }
  wnd->ShowWindow(SW_SHOW);
  m_open = 1;
  UpdateControl(0, 0);
  return 1;
}

void MComboBox::CloseDropDown() {
  if (CComboBoxWnd* wnd = GetDropDown()) wnd->DestroyWindow();
}

LRESULT MComboBox::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (id != 0) return 0;
  if (code == NOTIFY_CLICK && lParam == COMBO_LIST_MARK) {
    Pick(static_cast<int>(wParam));
    m_open = 0;
    return 1;
  }
  if (code == COMBO_WND_CLOSED) {
    m_open = 0;
    if (m_enabled) m_state = 0;
    UpdateControl(0, 0);
    return 1;
  }
  return 0;
}

void MComboBox::Pick(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  SetCurSel(index);
  SendMessageW(NOTIFY_CLICK, static_cast<WPARAM>(index), 0);
}

void MComboBox::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);  // every state is in the cache: a blit is enough
}

void MComboBox::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  m_state = enabled ? 0 : 3;
  if (!enabled) CloseDropDown();
}

void MComboBox::SetControlVisible(int visible) {
  m_visible = visible;
  if (!visible) CloseDropDown();
}

void MComboBox::SetControlFocus(int focus) {
  MControlFont::SetControlFocus(focus);
  // A press on another control of the window closes the drop-down.
  if (!focus) CloseDropDown();
}

int MComboBox::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool inside = m_rect.PtInRect(point);
  if (m_state != 2) SetState(inside ? 1 : 0);
  return inside ? 1 : 0;
}

int MComboBox::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  SetState(2);
  m_open = 0;
  return 1;
}

int MComboBox::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  if (m_rect.PtInRect(point)) {
    SetState(1);
    ShowDropDown();
  } else {
    SetState(0);
  }
  return 1;
}

int MComboBox::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  if (!m_enabled) return 0;
  if (modifiers == 0) {
    int n = GetItemCount();
    switch (vk) {
      case VK_UP:
        if (m_selected > 0) Pick(m_selected - 1);
        return n > 0 ? 1 : 0;
      case VK_DOWN:
        if (m_selected + 1 < n) Pick(m_selected + 1);
        return n > 0 ? 1 : 0;
      case VK_RETURN:
      case VK_SPACE:
      case VK_F4:
        ShowDropDown();
        return 1;
      default:
        break;
    }
  }
  return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

void MComboBox::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w * 4, h);
    cairo_t* cr = cairo_create(mem);
    CString title = GetControlTitle();
    TextFormat format;
    format.vAlign = VALIGN_CENTER;
    FontSpec font = GetFontSpec();
    for (int k = 0; k < 4; ++k) {
      CRect frame(k * w, 0, (k + 1) * w, h);
      if (m_image && m_image->image) {
        MRender::DrawImageFrameMID(cr, m_image->image.get(), frame, k * m_image->frameWidth, 0, m_image->frameWidth,
                                   m_image->height, 10, 10, 36, 10);
      } else {
        // No state image: a plain box with an arrow, so that the control is still usable.
        MRender::DrawColor(cr, frame, Color(kPlainFills[k]));
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        double ax = frame.right - 16, ay = h / 2.0;
        cairo_move_to(cr, ax - 5, ay - 2);
        cairo_line_to(cr, ax + 5, ay - 2);
        cairo_line_to(cr, ax, ay + 4);
        cairo_close_path(cr);
        cairo_fill(cr);
      }
      if (!title.empty()) {
        CRect box(frame.left + m_textRect.left, 0, frame.left + m_textRect.right, h);
        MRender::DrawString(cr, title, font, k == 3 ? Color(0xFF808080) : m_textColor, box, format);
      }
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, (m_open ? 2 : m_state) * w, 0);
}

}  // namespace LumoUI
