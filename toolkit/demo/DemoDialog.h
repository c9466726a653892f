// DemoDialog: a dialog of test controls (buttons, texts, a faded area) used by the demo program,
// the display test and the benchmarks.
#pragma once

#include <lumoui/LumoUI.h>

#include <vector>

namespace LumoDemo {

// Control ids of the demo dialog.
constexpr LumoUI::UINT kIdTitle = 10;
constexpr LumoUI::UINT kIdFade = 11;
constexpr LumoUI::UINT kIdOk = 100;
constexpr LumoUI::UINT kIdCancel = 101;
constexpr LumoUI::UINT kIdClick = 102;
constexpr LumoUI::UINT kIdDisabled = 103;
constexpr LumoUI::UINT kIdGridFirst = 1000;

struct Notification {
  LumoUI::UINT id;
  LumoUI::UINT code;
  LumoUI::WPARAM wParam;
  LumoUI::LPARAM lParam;
};

class DemoDialog : public LumoUI::MDialog {
 public:
  // `gridButtons` > 0 adds that many skinned buttons with text in a grid (benchmarks).
  explicit DemoDialog(int gridButtons = 0) : m_gridButtons(gridButtons) {}

  void InitUI(LumoUI::CRect client) override;
  LumoUI::LRESULT OnMessage(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;

  // Notifications received so far (window thread).
  std::vector<Notification> notifications;
  // The rectangle of the button "Click me" and of grid button i.
  LumoUI::CRect ClickRect() const { return m_clickRect; }
  LumoUI::CRect GridRect(int i) const { return m_grid.at(i); }

 private:
  int m_gridButtons;
  LumoUI::CRect m_clickRect;
  std::vector<LumoUI::CRect> m_grid;
};

}  // namespace LumoDemo
