// DemoDialog: builds the test controls and closes with OK or Cancel.
#include "DemoDialog.h"

#include <string>

#include "DemoButtons.h"
#include "DemoEdits.h"
#include "DemoLists.h"
#include "DemoPopups.h"

namespace LumoDemo {

using namespace LumoUI;

void DemoDialog::InitUI(CRect client) {
  m_pm.SetBackColor(RGB(0x33, 0x33, 0x33), RGB(0x33, 0x33, 0x33));
  LoadBKImage("bk_dialog.png");
  SetBackMode(BACK_MODE_FRAME, 14);

  if (auto* fade = static_cast<CArea*>(CreateArea("CArea", kIdFade, CRect(0, 0, client.Width(), 40), "", 1, 1))) {
    fade->SetTransparent(0, 100, RGB(0x10, 0xA9, 0xFD));
  }
  if (auto* title = static_cast<MText*>(CreateControl("MText", kIdTitle, CRect(16, 8, 360, 36), "LumoUI demo", 1, 1))) {
    title->m_fontSize = 20;
    title->m_fontStyle = FontStyleBold;
  }
  struct ButtonSpec {
    UINT id;
    const char* text;
    CRect rect;
  };
  const int bottom = client.Height() - 16;
  const ButtonSpec buttons[] = {
      {kIdClick, "Click me", CRect(16, 56, 136, 88)},
      {kIdDisabled, "Disabled", CRect(152, 56, 272, 88)},
      {kIdOk, "OK", CRect(client.Width() - 232, bottom - 32, client.Width() - 128, bottom)},
      {kIdCancel, "Cancel", CRect(client.Width() - 120, bottom - 32, client.Width() - 16, bottom)},
  };
  for (const ButtonSpec& b : buttons) {
    auto* button = static_cast<MButton*>(CreateControl("MButton", b.id, b.rect, b.text, 1, 1));
    if (!button) continue;
    button->SetImage("btn_demo.png", 4);
    button->SetFrameSize(6);
    button->SetTabStop(1);
    if (b.id == kIdClick) {
      button->SetTooltip("Sends NOTIFY_CLICK");
      m_clickRect = b.rect;
    }
    if (b.id == kIdDisabled) button->SetEnabled(0);
  }
  // The grid: columns of 120 x 28 buttons with text, from y = 100.
  const int cols = std::max(1, (client.Width() - 16) / 124);
  for (int i = 0; i < m_gridButtons; ++i) {
    int x = 16 + (i % cols) * 124, y = 100 + (i / cols) * 30;
    CRect r(x, y, x + 120, y + 28);
    m_grid.push_back(r);
    std::string text = "Item " + std::to_string(i + 1);
    if (auto* b = static_cast<MButton*>(CreateControl("MButton", kIdGridFirst + i, r, text.c_str(), 1, 1))) {
      b->SetImage("btn_demo.png", 4);
      b->SetFrameSize(6);
    }
  }
  if (m_gallery) AddGallery();
}

// One line per section; each section lays out its controls inside its own region.
void DemoDialog::AddGallery() {
  AddButtonsSection(*this, kRegionButtons, kIdButtonsFirst);
  AddListsSection(*this, kRegionLists, kIdListsFirst);
  AddEditsSection(*this, kRegionEdits, kIdEditsFirst);
  AddPopupsSection(*this, kRegionPopups, kIdPopupsFirst);
}

LRESULT DemoDialog::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  notifications.push_back({id, code, wParam, lParam});
  if (m_gallery && OnPopupsMessage(*this, id, code)) return 0;
  if (code == NOTIFY_CLICK && id == kIdOk) DoOK();
  if (code == NOTIFY_CLICK && id == kIdCancel) DoCancel();
  return 0;
}

}  // namespace LumoDemo
