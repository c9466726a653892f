// MenuWnd: item creation and layout, pending item changes, notification of the owner, keys.
#include "lumoui/MenuWnd.h"

#include <algorithm>

#include "lumoui/Manager.h"
#include "lumoui/Notify.h"

namespace LumoUI {

MenuWnd::MenuWnd(MObject* parent) {
  m_parentObject = parent;
  m_colourKey = 0xFFFFFF;  // no colour key: the menu is opaque
  m_face = Manager::GetFontName();
  m_fontSize = Manager::GetFontWidth();
}

MenuWnd::~MenuWnd() {
  // Deleted by its owner while the window lives: destroy it without deleting this again.
  m_inDestructor = true;
  if (m_hWnd) DestroyWindow();
}

const char* MenuWnd::GetClassNameW() const { return "MenuWnd"; }

int MenuWnd::CreateMenuWindow(HWND owner, CPoint pt, UINT message, int width) {
  m_owner = owner;
  m_message = message;
  if (width > 0) m_width = width;
  HWND h = MWindow::Create(owner, "Menu Window", 0x80B, 0, CRect(pt.x, pt.y, pt.x + m_width, pt.y + m_width));
  return h ? 1 : 0;
}

int MenuWnd::Create(HWND owner, CPoint pt, UINT message, const CString& backImage, int corner, int width,
                    enumBackMode mode) {
  m_corner = corner;
  if (!CreateMenuWindow(owner, pt, message, width)) return 0;
  m_pm.SetBackMode(mode, corner);
  if (!backImage.empty()) m_pm.LoadBKImage(backImage);
  return 1;
}

int MenuWnd::Create(HWND owner, CPoint pt, UINT message, UINT resourceId, int corner, int width, enumBackMode mode) {
  m_corner = corner;
  if (!CreateMenuWindow(owner, pt, message, width)) return 0;
  m_pm.SetBackMode(mode, corner);
  m_pm.LoadBKImage(resourceId, "PNG");
  return 1;
}

int MenuWnd::Create(HWND owner, CPoint pt, UINT message) { return CreateMenuWindow(owner, pt, message, 0); }

int MenuWnd::OnInitDialog() {
  MPopupWnd::OnInitDialog();
  ApplyPending(nullptr);
  SetMenuPoint();
  return 1;
}

void MenuWnd::SetMenuFont(const CString& face, int size, int style) {
  m_face = face;
  m_fontSize = size;
  m_fontStyle = style;
}

std::vector<MenuItem*> MenuWnd::GetItems() {
  std::vector<MenuItem*> items;
  for (MControl* c : m_pm.GetControls()) {
    if (c->IsClass("MenuItem")) items.push_back(static_cast<MenuItem*>(c));
  }
  return items;
}

MenuItem* MenuWnd::AddItem(const CString& text, UINT id) {
  FontSpec font{m_pm.FindTempFont(m_face.c_str()), m_fontSize, m_fontStyle};
  int textWidth = MRender::GetTextBounds(font, text).cx;
  if (m_width - m_textIndent - 4 < textWidth) m_width = textWidth + m_textIndent + 4;
  auto* item = static_cast<MenuItem*>(CreateControl("MenuItem", id, CRect(), text.c_str(), 1, 1));
  if (!item) return nullptr;
  item->SetFont(m_face.c_str(), m_fontSize, m_fontStyle);
  return item;
}

int MenuWnd::AddMenu(const CString& text, UINT id, const CString& iconFile, int, int) {
  if (MenuItem* item = AddItem(text, id)) {
    if (!iconFile.empty()) item->SetIcon(iconFile.c_str());
    ApplyPending(item);
  }
  SetMenuPoint();
  return -1;
}

int MenuWnd::AddMenu(const CString& text, UINT id, int iconResourceId, int, int) {
  if (MenuItem* item = AddItem(text, id)) {
    if (iconResourceId != -1) item->SetIcon(static_cast<UINT>(iconResourceId));
    ApplyPending(item);
  }
  SetMenuPoint();
  return -1;
}

int MenuWnd::AddSeparator(UINT id, const CString& image) {
  auto* item = static_cast<MenuItem*>(CreateControl("MenuItem", id, CRect(), "", 1, 1));
  if (item) {
    item->SetSeparator(1);
    if (!image.empty()) item->SetImage(image.c_str(), 1);
    ApplyPending(item);
  }
  SetMenuPoint();
  return -1;
}

void MenuWnd::Record(const Change& change) {
  m_pending.push_back(change);
  for (MenuItem* item : GetItems()) {
    if (item->GetControlID() == change.id) Apply(change, item);
  }
  SetMenuPoint();
}

void MenuWnd::Apply(const Change& change, MenuItem* item) {
  switch (change.kind) {
    case Change::Title:
      item->SetTitle(change.title.c_str());
      break;
    case Change::Visible:
      item->SetVisible(change.value);
      break;
    case Change::Enable:
      item->SetEnabled(change.value);
      break;
    case Change::Check:
      item->SetCheckable(1);
      item->SetCheck(change.value);
      break;
  }
}

void MenuWnd::ApplyPending(MenuItem* only) {
  for (MenuItem* item : only ? std::vector<MenuItem*>{only} : GetItems()) {
    for (const Change& c : m_pending) {
      if (c.id == item->GetControlID()) Apply(c, item);
    }
  }
}

void MenuWnd::SetItemTitle(UINT id, const CString& title) { Record({Change::Title, id, title, 0}); }
void MenuWnd::SetItemVisible(UINT id, int visible) { Record({Change::Visible, id, "", visible ? 1 : 0}); }
void MenuWnd::SetItemEnable(UINT id, int enable) { Record({Change::Enable, id, "", enable ? 1 : 0}); }
void MenuWnd::SetItemCheck(UINT id, int check) { Record({Change::Check, id, "", check ? 1 : 0}); }

void MenuWnd::SetMenuPoint() {
  int y = m_topPadding != 0 ? m_topPadding : 2;
  for (MenuItem* item : GetItems()) {
    item->SetFrameWidth(m_frameWidth);
    if (!item->IsVisible()) {
      item->SetRect(CRect());
    } else if (item->IsSeparator()) {
      item->SetRect(CRect(m_textIndent + 1, y + 1, m_width - 1, y + 2));
      y += 4;
    } else {
      item->SetRect(CRect(2, y, m_width - 2, y + m_itemHeight));
      y += m_itemHeight;
      item->SetTextIndent(m_textIndent);
      if (m_hoverImage.empty() || !item->SetHoverImage(m_hoverImage.c_str())) item->SetHoverColor(m_hoverColor);
      if (!m_checkImage.empty()) item->SetCheckImage(m_checkImage.c_str());
    }
  }
  SetWindowPos(nullptr, 0, 0, m_width, y + m_bottomPadding, SWP_NOMOVE | SWP_NOZORDER);
  InvalidateRect(nullptr, 0);
}

void MenuWnd::CloseWindow() { PostMessageW(WM_CLOSE, 0, 0); }

LRESULT MenuWnd::SendMessageToParent(UINT id, UINT code, WPARAM wParam, LPARAM) {
  // The close is posted; input that arrives before it is handled must not choose a second item.
  if (m_chosen) return 0;
  LumoUI::PostMessageW(m_owner, m_message, wParam, static_cast<LPARAM>(id));
  if (code == NOTIFY_CLICK) {
    m_chosen = true;
    CloseWindow();
  }
  return 0;
}

LRESULT MenuWnd::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  return SendMessageToParent(id, code, wParam, lParam);
}

void MenuWnd::MoveHot(int step, int jump) {
  std::vector<MenuItem*> items;
  for (MenuItem* item : GetItems()) {
    if (item->IsVisible() && item->IsEnabled() && !item->IsSeparator()) items.push_back(item);
  }
  if (items.empty()) return;
  const int n = static_cast<int>(items.size());
  auto hot = std::find_if(items.begin(), items.end(), [](MenuItem* i) { return i->IsHot() != 0; });
  int next;
  if (jump < 0) {
    next = 0;
  } else if (jump > 0) {
    next = n - 1;
  } else if (hot == items.end()) {
    next = step > 0 ? 0 : n - 1;
  } else {
    next = (static_cast<int>(hot - items.begin()) + step + n) % n;
  }
  for (int i = 0; i < n; ++i) items[i]->SetHot(i == next);
}

LRESULT MenuWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  switch (vk) {
    case VK_DOWN:
      MoveHot(1, 0);
      return 1;
    case VK_UP:
      MoveHot(-1, 0);
      return 1;
    case VK_HOME:
      MoveHot(0, -1);
      return 1;
    case VK_END:
      MoveHot(0, 1);
      return 1;
    case VK_RETURN:
    case VK_SPACE:
      for (MenuItem* item : GetItems()) {
        if (item->IsVisible() && item->IsHot()) return item->Activate();
      }
      return 0;
    default:
      return MPopupWnd::OnKeyDown(vk, repeat, flags);
  }
}

LRESULT MenuWnd::PostNcDestroy() {
  if (!m_inDestructor) delete this;
  return 0;
}

}  // namespace LumoUI
