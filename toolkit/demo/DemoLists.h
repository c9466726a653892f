// DemoLists: the gallery section with the lists, the combo box and the tab control.
#pragma once

#include "DemoDialog.h"

namespace LumoDemo {

// Offsets of the section's controls from its first id.
constexpr LumoUI::UINT kListsProfileHolder = 0;  // the panel that holds the profile list
constexpr LumoUI::UINT kListsProfiles = 1;       // DListBox with icons, renamable
constexpr LumoUI::UINT kListsPlain = 2;          // MListBox
constexpr LumoUI::UINT kListsCombo = 3;          // MComboBox
constexpr LumoUI::UINT kListsTabs = 4;           // MTabCtrl
constexpr LumoUI::UINT kListsPageFirst = 5;      // its pages, one id each

// Fills `region` with a DListBox of a dozen profiles (icons, in-place rename with F2), an MListBox,
// an MComboBox and an MTabCtrl with three pages; ids from `firstId`.
void AddListsSection(DemoDialog& dialog, LumoUI::CRect region, LumoUI::UINT firstId);

}  // namespace LumoDemo
