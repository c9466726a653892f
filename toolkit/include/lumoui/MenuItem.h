// MenuItem: one entry of a pop-up menu: a title with an optional icon, a check mark or a separator line.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

// States of a menu item. Checkable items use the checked variants while checked.
constexpr int MENUITEM_NORMAL = 0;
constexpr int MENUITEM_HOVER = 1;
constexpr int MENUITEM_PRESSED = 2;  // also "checked, normal" for a checkable item
constexpr int MENUITEM_DISABLED = 3;
constexpr int MENUITEM_CHECKED_HOVER = 6;
constexpr int MENUITEM_CHECKED_DISABLED = 7;

// A plain item sends NOTIFY_CLICK (wParam 0, lParam 0) when released inside after a press; a
// checkable item sends NOTIFY_CHECKKEY (wParam = its check before the press, lParam 1) on the
// press and flips its check on the release. Disabled and separator items send nothing.
class MenuItem : public MControlFont {
 public:
  MenuItem(const char* title, int visible, int enabled);

  const char* GetClassNameW() const override;
  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

  int GetState() const { return m_state; }
  int GetCheck() const { return m_check; }
  // Sets the check mark (checkable items only show it); repaints.
  void SetCheck(int check);
  int IsCheckable() const { return m_checkable; }
  void SetCheckable(int checkable);
  // A separator draws a line (or its one-frame image) and takes no input.
  void SetSeparator(int separator);
  int IsSeparator() const { return m_separator; }
  void SetTextIndent(int indent);
  int GetTextIndent() const { return m_textIndent; }
  void SetFrameWidth(int width);
  // Items of one group act as radio items: a checked item with a group value stays checked.
  void SetGroup(const CString& name, int value);
  CString GetGroupName() const { return m_groupName; }
  int GetGroupValue() const { return m_groupValue; }
  void SetHoverColor(Color colour);
  // Skin images; an empty name or a missing file leaves the item without that image (0).
  int SetHoverImage(const char* file);
  int SetCheckImage(const char* file);
  // The icon strip (4 frames: normal, hover, pressed, disabled); 0 when it cannot be loaded.
  int SetIcon(const char* file);
  int SetIcon(UINT resourceId);
  // Highlights the item as the pointer does (keyboard navigation); nothing for disabled items.
  void SetHot(int hot);
  int IsHot() const { return m_state == MENUITEM_HOVER || m_state == MENUITEM_CHECKED_HOVER; }
  // Activates the item as a click does: a checkable item notifies and flips, a plain one sends
  // NOTIFY_CLICK. Returns 0 for disabled, hidden and separator items.
  int Activate();
  // A sub-menu opened beside the item (not owned by the item).
  void SetPopupMenu(MObject* menu) { m_popupMenu = menu; }
  MObject* GetPopupMenu() const { return m_popupMenu; }
  int IsPopup() const { return m_popupMenu != nullptr; }

 private:
  void SetState(int state);
  int RestingState() const;
  int HotState() const;
  void FlipCheck();

  int m_state = MENUITEM_NORMAL;
  int m_check = 0;
  int m_pressed = 0;
  int m_checkable = 0;
  int m_separator = 0;
  int m_textIndent = 30;
  int m_frameWidth = 0;
  CString m_groupName;
  int m_groupValue = 0;
  Color m_hoverColor{0xFFC95100};
  const ImgResInfo* m_hoverImage = nullptr;  // owned by the manager's image cache
  const ImgResInfo* m_checkImage = nullptr;
  const ImgResInfo* m_icon = nullptr;
  MObject* m_popupMenu = nullptr;
};

}  // namespace LumoUI
