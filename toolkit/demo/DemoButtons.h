// DemoButtons: the gallery section with one of each button, slider, progress, text and picture control.
#pragma once

#include "DemoDialog.h"

namespace LumoDemo {

// Fills `region` of the dialog with the section's controls, ids from `firstId` upwards.
void AddButtonsSection(DemoDialog& dlg, LumoUI::CRect region, LumoUI::UINT firstId);

}  // namespace LumoDemo
