// CRadioButton: a check box that belongs to a named group in which at most one is checked.
#pragma once

#include "lumoui/CCheckButton.h"

namespace LumoUI {

class CRadioButton : public CCheckButton {
 public:
  CRadioButton(const char* title, int visible, int enabled);

  const char* GetClassNameW() const override { return "RadioButton"; }

  // Sets the check without notifying (enabled only); when it changed, unchecks the rest of the
  // group. Returns the check.
  int SetCheck(int check) override;
  // Sets the check and the matching frame without touching the group; returns the check.
  int SetControlCheck(int check);
  // Unchecks every other radio button of the same group among this one's siblings (the dialog's
  // controls when the parent is the dialog, else the parent control's children).
  void ResetGroupCheck();
  void SetGroupName(const char* name) { m_group = name ? name : ""; }
  CString GetGroupName() const { return m_group; }

 protected:
  void OnClicked() override;
  void OnKeyPressed() override;
  CRect TitleBox(int frameX, int w, int h, int imageW, CSize text) const override;

  CString m_group;
};

}  // namespace LumoUI
