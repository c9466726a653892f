// CLogonEdit: a one-line framed edit with rounded corners for sign-in forms (user name, password).
#pragma once

#include "lumoui/MEditEx.h"

namespace LumoUI {

class CLogonEdit : public MEditEx {
 public:
  explicit CLogonEdit(int visible, int enabled = 1) : MEditEx(visible, enabled) { m_multiLine = false; }

  void InitControl(PaintManager* manager) override;
  // Masks what is drawn and typed.
  void EnablePassWord(int enable);

 protected:
  double FrameRadius() const override { return 6; }
  // One line, inset 10 pixels left and right.
  CRect TextArea() const override;
};

}  // namespace LumoUI
