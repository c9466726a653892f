// CIconButton: a button with an icon that stays down when clicked and releases the rest of its group.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CIconButton : public MControlFont {
 public:
  CIconButton(const char* title, int visible, int enabled);

  const char* GetClassNameW() const override { return "IconButton"; }
  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

  // Loads the icon strip (`count` frames: normal, hover, down, disabled) from the skin folder.
  // Returns 0 without a manager or when the file cannot be decoded (the icon is then dropped).
  int SetIconImage(const char* file, int count);
  // Checked buttons are drawn down. SetCheck also clears a down state left by a click.
  int GetCheck() const { return m_check; }
  void SetCheck(int check);
  // Checks (and releases the group) or unchecks, as a click would but without notifying.
  void SetControlCheck(int check);
  void SetDownState(int down);
  void SetGroupName(const char* name) { m_group = name ? name : ""; }
  CString GetGroupName() const { return m_group; }
  // Releases every other icon button of the group among the siblings.
  void ResetGroupCheck();
  // Tip texts for the normal, checked and disabled button; shown while SetShowTips(1).
  void SetTips(const char* normal, const char* checked, const char* disabled);
  void SetShowTips(int show);
  void SetFrameSize(int corner);
  void SetTextRect(CRect rect);
  // The frame shown: 0 normal, 1 hover, 2 down (pressed or checked), 3 disabled.
  int GetState() const;

 protected:
  void SetHover(int hover);
  void Release();
  void UpdateTip();

  int m_hover = 0;
  int m_pressing = 0;
  int m_down = 0;
  int m_check = 0;
  CString m_group;
  CString m_tips[3];
  int m_showTips = 0;
  int m_frameSize = 10;
  CRect m_textRect;
  const ImgResInfo* m_icon = nullptr;  // owned by the manager's image cache
};

}  // namespace LumoUI
