// UpgradeButton: a four-state button that carries a red "1" badge while an update is available.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class UpgradeButton : public MControlFont {
 public:
  explicit UpgradeButton(const char* title = "", int visible = 1, int enabled = 1);

  // Stores the status; repaints only when it changed.
  void SetUpgradeStatus(int status);
  int GetUpgradeStatus() const { return m_upgradeStatus; }
  // 0 normal, 1 hover, 2 pressed, 3 disabled.
  int GetState() const { return m_state; }
  void SetFrameSize(int corner) { m_corner = corner; }

  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

 private:
  void SetState(int state);

  int m_state = 0;
  int m_corner = 8;
  int m_upgradeStatus = 0;
};

}  // namespace LumoUI
