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

// The gallery (--gallery) shows every control on one 1280 x 800 screen, in four regions below the
// title row. Each region is filled by one section function (Demo<Area>.cpp) with ids from its range.
constexpr int kGalleryWidth = 1280;
constexpr int kGalleryHeight = 800;
constexpr LumoUI::CRect kRegionButtons{16, 100, 632, 440};
constexpr LumoUI::CRect kRegionLists{648, 100, 1264, 440};
constexpr LumoUI::CRect kRegionEdits{16, 456, 632, 740};
constexpr LumoUI::CRect kRegionPopups{648, 456, 1264, 740};
constexpr LumoUI::UINT kIdButtonsFirst = 2000;
constexpr LumoUI::UINT kIdListsFirst = 3000;
constexpr LumoUI::UINT kIdEditsFirst = 4000;
constexpr LumoUI::UINT kIdPopupsFirst = 5000;

struct Notification {
  LumoUI::UINT id;
  LumoUI::UINT code;
  LumoUI::WPARAM wParam;
  LumoUI::LPARAM lParam;
};

class DemoDialog : public LumoUI::MDialog {
 public:
  // `gridButtons` > 0 adds that many skinned buttons with text in a grid (benchmarks);
  // `gallery` adds every control of the toolkit in the four gallery regions.
  explicit DemoDialog(int gridButtons = 0, bool gallery = false) : m_gridButtons(gridButtons), m_gallery(gallery) {}

  void InitUI(LumoUI::CRect client) override;
  LumoUI::LRESULT OnMessage(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;

  // Notifications received so far (window thread).
  std::vector<Notification> notifications;
  // The rectangle of the button "Click me" and of grid button i.
  LumoUI::CRect ClickRect() const { return m_clickRect; }
  LumoUI::CRect GridRect(int i) const { return m_grid.at(i); }

 private:
  void AddGallery();

  int m_gridButtons;
  bool m_gallery;
  LumoUI::CRect m_clickRect;
  std::vector<LumoUI::CRect> m_grid;
};

}  // namespace LumoDemo
