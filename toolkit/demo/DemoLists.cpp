// DemoLists: builds the lists section of the gallery.
#include "DemoLists.h"

#include <string>

namespace LumoDemo {

using namespace LumoUI;

void AddListsSection(DemoDialog& dialog, CRect region, UINT firstId) {
  const int x = region.left, y = region.top;

  // The profile list: a DListBox lives in a panel. A dozen rows of 32 pixels do not fit: it scrolls.
  CRect holderRect(x, y, x + 200, region.bottom);
  if (auto* holder = static_cast<MPanel*>(
          dialog.CreateControl("MTabLayout", firstId + kListsProfileHolder, holderRect, "", 1, 1))) {
    if (auto* list =
            static_cast<DListBox*>(holder->CreateControl("DListBox", firstId + kListsProfiles, holderRect, "", 1, 1))) {
      list->SetImage("list_icon.png", 2);
      list->SetEditImage("list_edit.png", 4);
      list->m_enableShowEdit = 1;
      for (int i = 1; i <= 12; ++i) {
        std::string name = "Profile " + std::to_string(i);
        list->AddString(name.c_str(), static_cast<long>(100 + i), 0);
      }
      list->SetCurSel(0);
      list->EnsureVisible(0);
    }
  }

  // The older list: six rows of 30 pixels fit in 200, so there is no bar.
  if (auto* plain = static_cast<MListBox*>(
          dialog.CreateControl("MListBox", firstId + kListsPlain, CRect(x + 216, y, x + 396, y + 200), "", 1, 1))) {
    const char* effects[] = {"Static", "Breathing", "Wave", "Ripple", "Reactive", "Spectrum"};
    for (const char* e : effects) plain->AddString(e, 0);
    plain->SetCurSel(2);
  }

  if (auto* combo = static_cast<MComboBox*>(dialog.CreateControl(
          "MComboBox", firstId + kListsCombo, CRect(x + 216, y + 216, x + 396, y + 248), "", 1, 1))) {
    combo->SetImage("combo_demo.png", 4);
    combo->SetBackImage("combo_back.png");
    const char* rates[] = {"125 Hz", "250 Hz", "500 Hz", "1000 Hz", "2000 Hz", "4000 Hz", "8000 Hz"};
    long data = 0;
    for (const char* r : rates) combo->AddItem(r, data++);
    combo->SetCurSel(3);
  }

  // Three pages under a horizontal strip; a change of page slides.
  CRect tabsRect(x + 412, y, region.right, region.bottom);
  if (auto* tabs = static_cast<MTabCtrl*>(dialog.CreateControl("MTabCtrl", firstId + kListsTabs, tabsRect, "", 1, 1))) {
    tabs->SetTabCtrlHeight(30);
    tabs->EnableAnimateChangeTab(1);
    const char* captions[] = {"Keys", "Light", "Macro"};
    const char* bodies[] = {"Key assignments", "Lighting effects", "Recorded macros"};
    int count = static_cast<int>(std::size(captions));
    tabs->SetItemWidth(tabsRect.Width() / count, 40, 0);
    CRect pageRect(tabsRect.left, tabsRect.top + 36, tabsRect.right, tabsRect.bottom);
    for (int i = 0; i < count; ++i) {
      UINT pageId = firstId + kListsPageFirst + static_cast<UINT>(i);
      auto* page = static_cast<MPanel*>(tabs->CreatePanel("MTabLayout", pageId, pageRect));
      if (page) {
        CRect textRect(pageRect.left + 12, pageRect.top + 12, pageRect.right - 12, pageRect.top + 40);
        page->CreateControl("MText", pageId + 100, textRect, bodies[i], 1, 1);
      }
      tabs->InsertItem(pageId, captions[i], nullptr, page, -1, 0);
    }
    tabs->SetSelectItem(0);
  }
}

}  // namespace LumoDemo
