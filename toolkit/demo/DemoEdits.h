// The gallery section of edit controls and colour pickers.
#pragma once

#include <lumoui/LumoUI.h>

namespace LumoDemo {

class DemoDialog;

// Ids of the section, as offsets from its first id.
constexpr LumoUI::UINT kEditsPlain = 0;
constexpr LumoUI::UINT kEditsPassword = 1;
constexpr LumoUI::UINT kEditsNumber = 2;
constexpr LumoUI::UINT kEditsMultiLine = 3;
constexpr LumoUI::UINT kEditsSpin = 4;
constexpr LumoUI::UINT kEditsWheel = 5;
constexpr LumoUI::UINT kEditsField = 6;
constexpr LumoUI::UINT kEditsSelect = 7;
constexpr LumoUI::UINT kEditsLabels = 10;   // four labels
constexpr LumoUI::UINT kEditsColours = 20;  // six colour buttons

// Fills `region` (616 x 284) with a plain edit with tip text, a password edit, a number edit, a
// multi-line edit, a spin button, the colour wheel with a row of colour buttons, a colour field
// and the preset colour row.
void AddEditsSection(DemoDialog& dlg, LumoUI::CRect region, LumoUI::UINT firstId);

}  // namespace LumoDemo
