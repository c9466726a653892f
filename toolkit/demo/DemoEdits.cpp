// The gallery section of edit controls and colour pickers.
#include "DemoEdits.h"

#include "DemoDialog.h"

namespace LumoDemo {

using namespace LumoUI;

void AddEditsSection(DemoDialog& dlg, CRect region, UINT firstId) {
  const int x = region.left, y = region.top;
  struct EditRow {
    UINT id;
    const char* label;
    const char* text;
  };
  const EditRow edits[] = {
      {kEditsPlain, "Name", ""},
      {kEditsPassword, "Password", "secret"},
      {kEditsNumber, "Delay (ms)", "250"},
  };
  for (int i = 0; i < 3; ++i) {
    int top = y + i * 38;
    dlg.CreateControl("MText", firstId + kEditsLabels + i, CRect(x, top, x + 80, top + 30), edits[i].label, 1, 0);
    auto* e = static_cast<MEdit*>(
        dlg.CreateControl("MEdit", firstId + edits[i].id, CRect(x + 84, top, x + 254, top + 30), "", 1, 1));
    if (!e) continue;
    e->SetImage("img_edit.png", 4);
    e->SetTitle(edits[i].text);
  }
  if (auto* e = static_cast<MEdit*>(dlg.GetControl(firstId + kEditsPlain))) e->SetTipInfo("Type your name");
  if (auto* e = static_cast<MEdit*>(dlg.GetControl(firstId + kEditsPassword))) e->EnablePassWord(1);
  if (auto* e = static_cast<MEdit*>(dlg.GetControl(firstId + kEditsNumber))) {
    e->SetNumberOnly(1);
    e->SetLimitText(4);
  }
  dlg.CreateControl("MText", firstId + kEditsLabels + 3, CRect(x, y + 114, x + 80, y + 140), "Repeat", 1, 0);
  if (auto* spin = static_cast<MSpinButton*>(
          dlg.CreateControl("MSpinButton", firstId + kEditsSpin, CRect(x + 84, y + 114, x + 164, y + 140), "", 1, 1))) {
    spin->SetRange(1, 99);
    spin->SetCurValue(3);
    spin->SetLimitLength(2);
    spin->SetImage("img_edit.png", 4);
  }
  if (auto* e = static_cast<MEdit*>(
          dlg.CreateControl("MEdit", firstId + kEditsMultiLine, CRect(x, y + 152, x + 254, y + 280), "", 1, 1))) {
    e->SetImage("img_edit.png", 4);
    e->EnableMultLine(1);
    e->SetTitle(
        "A multi-line edit wraps its text at the edge of the box and keeps the lines "
        "it is given.\nSecond paragraph.");
  }

  const int wx = x + 274;
  if (auto* wheel = static_cast<CirclePalette*>(
          dlg.CreateControl("CirclePalette", firstId + kEditsWheel, CRect(wx, y, wx + 150, y + 150), "", 1, 1))) {
    wheel->SetImage("img_circlepalette.png", 1);
  }
  const COLORREF swatches[6] = {0x0000FF, 0x00A5FF, 0x00FFFF, 0x00FF00, 0xFF8000, 0xFF00FF};
  for (int i = 0; i < 6; ++i) {
    int bx = wx + i * 26;
    auto* b = static_cast<CColorButton*>(
        dlg.CreateControl("CColorButton", firstId + kEditsColours + i, CRect(bx, y + 160, bx + 20, y + 180), "", 1, 1));
    if (!b) continue;
    b->SetColor(swatches[i]);
    b->SetGroupName("demo_colours");
  }
  if (auto* first = static_cast<CColorButton*>(dlg.GetControl(firstId + kEditsColours))) first->SetCheck(1);

  const int px = x + 444;
  if (auto* field = static_cast<MPalette*>(
          dlg.CreateControl("MPalette", firstId + kEditsField, CRect(px, y, px + 172, y + 150), "", 1, 1))) {
    field->SetThumbImage("img_palette_thumb.png");
    field->SetSelectColor(0x2D6CDF);
  }
  dlg.CreateControl("CColorSelect", firstId + kEditsSelect, CRect(px, y + 155, px + 172, y + 185), "", 1, 1);
}

}  // namespace LumoDemo
