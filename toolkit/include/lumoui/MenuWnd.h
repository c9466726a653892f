// MenuWnd: the pop-up context menu: a column of MenuItem controls that reports the chosen item to its owner.
#pragma once

#include <vector>

#include "lumoui/MPopupWnd.h"
#include "lumoui/MenuItem.h"

namespace LumoUI {

// Use: `auto* menu = new MenuWnd(parent); menu->Create(owner, pt, WM_MYMENU); menu->AddMenu("Copy", 1);
// ...; menu->ShowModal();`. For every notification of an item the menu posts the owner window
// `message` with wParam = the notification's wParam and lParam = the item id; a click
// (NOTIFY_CLICK) then closes the menu, and nothing more is posted. The menu also closes on Escape, on a press outside
// it and when it loses the activation, posting nothing. It deletes itself once its window is destroyed, so it must be
// made with new and its pointer not used after it closed. Keys: Up and Down move the highlight over the enabled items,
// Home and End jump, Return or Space choose. Window thread only.
class MenuWnd : public MPopupWnd {
 public:
  explicit MenuWnd(MObject* parent = nullptr);
  ~MenuWnd() override;

  // Creates the hidden menu window "Menu Window" at `pt` (screen), width × width until items are
  // added. `backImage` (a skin file; empty: none) is drawn with `mode` and `corner`; `width` 0
  // keeps the default 300. Returns 1, or 0 when the window cannot be made.
  int Create(HWND owner, CPoint pt, UINT message, const CString& backImage, int corner, int width, enumBackMode mode);
  int Create(HWND owner, CPoint pt, UINT message, UINT resourceId, int corner, int width, enumBackMode mode);
  int Create(HWND owner, CPoint pt, UINT message);

  // Adds an item (icon: a 4-frame strip; empty or missing: none), widening the menu to fit its
  // text, and lays the menu out. Always returns -1; GetControl(id) finds the item.
  int AddMenu(const CString& text, UINT id, const CString& iconFile = "", int reserved1 = 0, int reserved2 = 0);
  int AddMenu(const CString& text, UINT id, int iconResourceId, int reserved1, int reserved2);
  // Adds a separator line (an image of one frame optional). Returns -1 like AddMenu.
  int AddSeparator(UINT id, const CString& image = "");

  // Item changes. Each is applied to the item with that id now when it exists, and again when the
  // menu initialises or an item with that id is added later, so the order of the calls does not
  // matter. SetItemCheck makes the item a check item.
  void SetItemTitle(UINT id, const CString& title);
  void SetItemVisible(UINT id, int visible);
  void SetItemEnable(UINT id, int enable);
  void SetItemCheck(UINT id, int check);

  // Lays the items out from the top padding down and sizes the window to them; the window does
  // not move.
  void SetMenuPoint();
  // Posts WM_CLOSE to the menu window.
  void CloseWindow();
  // Posts the owner what OnMessage would for an item notification.
  LRESULT SendMessageToParent(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  using MPopupWnd::SendMessageToParent;

  // Appearance; set before adding items, or call SetMenuPoint afterwards.
  void SetMenuFont(const CString& face, int size, int style);
  void SetTextIndent(int indent) { m_textIndent = indent > 0 ? indent : 0; }
  void SetItemHeight(int height) { m_itemHeight = height > 0 ? height : m_itemHeight; }
  void SetPadding(int top, int bottom) {
    m_topPadding = top;
    m_bottomPadding = bottom;
  }
  void SetItemFrameWidth(int width) { m_frameWidth = width; }
  void SetHoverColor(Color colour) { m_hoverColor = colour; }
  void SetHoverImage(const CString& file) { m_hoverImage = file; }
  void SetCheckImage(const CString& file) { m_checkImage = file; }
  int GetMenuWidth() const { return m_width; }
  int GetItemHeight() const { return m_itemHeight; }
  UINT GetNotifyMessage() const { return m_message; }
  HWND GetOwnerHwnd() const { return m_owner; }
  // The items in creation order.
  std::vector<MenuItem*> GetItems();

  // MDialog hooks.
  int OnInitDialog() override;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  LRESULT PostNcDestroy() override;
  const char* GetClassNameW() const override;

 private:
  struct Change {
    enum Kind { Title, Visible, Enable, Check } kind;
    UINT id;
    CString title;
    int value;
  };
  int CreateMenuWindow(HWND owner, CPoint pt, UINT message, int width);
  void Record(const Change& change);
  void Apply(const Change& change, MenuItem* item);
  void ApplyPending(MenuItem* only);
  MenuItem* AddItem(const CString& text, UINT id);
  // Moves the highlight by `step` enabled items (wrapping); `step` 0 with `toEnd` jumps.
  void MoveHot(int step, int jump);

  HWND m_owner = nullptr;
  UINT m_message = 0;
  CString m_face;
  int m_fontSize = 14;
  int m_fontStyle = 0;
  int m_textIndent = 5;
  int m_itemHeight = 35;
  int m_width = 300;
  int m_frameWidth = 0;
  int m_topPadding = 6;
  int m_bottomPadding = 6;
  int m_corner = 6;
  CString m_hoverImage;
  CString m_checkImage;
  Color m_hoverColor{0xFFFF0000};
  std::vector<Change> m_pending;
  bool m_inDestructor = false;
  bool m_chosen = false;  // an item was clicked: the menu is closing and reports nothing more
};

}  // namespace LumoUI
