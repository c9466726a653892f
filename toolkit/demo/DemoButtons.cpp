// DemoButtons: lays out the buttons section of the gallery.
#include "DemoButtons.h"

namespace LumoDemo {

using namespace LumoUI;

void AddButtonsSection(DemoDialog& dlg, CRect region, UINT firstId) {
  UINT id = firstId;
  const int x0 = region.left, y0 = region.top;
  auto at = [&](int x, int y, int w, int h) { return CRect(x0 + x, y0 + y, x0 + x + w, y0 + y + h); };
  auto create = [&](const char* cls, CRect r, const char* title) {
    return dlg.CreateControl(cls, id++, r, title, 1, 1);
  };

  auto* caption = static_cast<MText*>(create("MText", at(0, 0, 600, 22), "Buttons, sliders, text and pictures"));
  if (caption) caption->SetTitleMarkText("Buttons, sliders, text and pictures", "sliders");

  // Row 1: push buttons.
  if (auto* b = static_cast<MButton*>(create("MButton", at(0, 30, 100, 32), "Button"))) {
    b->SetImage("btn_demo.png", 4);
    b->SetFrameSize(6);
    b->SetTabStop(1);
  }
  if (auto* b = static_cast<CImageButton*>(create("CImageButton", at(112, 30, 40, 32), "Image button"))) {
    b->SetImage("btn_demo.png", 4);
    b->SetIconImage("icon/dot.png", 1);
    b->SetAlrBladderMode(AIRBLADDER_MODE_RIGHT);
  }
  if (auto* b = static_cast<CTextButton*>(create("CTextButton", at(164, 30, 100, 32), "Text button"))) b->SetTabStop(1);
  if (auto* b = static_cast<CIconButton*>(create("CIconButton", at(276, 26, 44, 40), ""))) {
    b->SetImage("btn_demo.png", 4);
    b->SetFrameSize(6);
    b->SetIconImage("icon_demo.png", 4);
    b->SetGroupName("tools");
    b->SetCheck(1);
  }
  if (auto* b = static_cast<CIconButton*>(create("CIconButton", at(324, 26, 44, 40), ""))) {
    b->SetImage("btn_demo.png", 4);
    b->SetFrameSize(6);
    b->SetIconImage("icon_demo.png", 4);
    b->SetGroupName("tools");
  }
  if (auto* b = static_cast<CTimerButton*>(create("CTimerButton", at(380, 30, 120, 32), "Retry"))) {
    b->SetImage("btn_demo.png", 4);
    b->SetFrameSize(6);
    b->SetRun(1);
  }
  if (auto* b = static_cast<MButton*>(create("MButton", at(512, 30, 70, 32), "Off"))) {
    b->SetImage("btn_demo.png", 4);
    b->SetFrameSize(6);
    b->SetEnabled(0);
  }
  if (auto* help = static_cast<CHelpButton*>(create("CHelpButton", at(592, 36, 20, 20), "Hover for help"))) {
    help->SetImage("help_demo.png", 1);
  }

  // Row 2: check, radio and switch.
  if (auto* c = static_cast<CCheckButton*>(create("CCheckButton", at(0, 80, 110, 24), "Check"))) {
    c->SetImage("chk_demo.png", 8);
    c->SetCheck(1);
  }
  if (auto* c = static_cast<CCheckButton*>(create("CCheckButton", at(120, 80, 110, 24), "Unchecked"))) {
    c->SetImage("chk_demo.png", 8);
  }
  const char* radios[] = {"Radio A", "Radio B", "Radio C"};
  for (int i = 0; i < 3; ++i) {
    if (auto* r = static_cast<CRadioButton*>(create("CRadioButton", at(240 + i * 90, 80, 86, 24), radios[i]))) {
      r->SetImage("radio_demo.png", 8);
      r->SetGroupName("demo");
      if (i == 1) r->SetCheck(1);
    }
  }
  if (auto* s = static_cast<CSwitchButton*>(create("CSwitchButton", at(520, 81, 44, 22), ""))) {
    s->SetImage("switch_on.png", "switch_off.png", 4);
    s->SetCheck(1);
  }
  if (auto* s = static_cast<CSwitchButton*>(create("CSwitchButton", at(570, 81, 44, 22), ""))) {
    s->SetImage("switch_on.png", "switch_off.png", 4);
  }

  // Row 3: slider and progress bars.
  if (auto* s = static_cast<MSlider*>(create("MSlider", at(0, 118, 243, 56), "Level "))) {
    s->SetImage("slider_track.png", 1);
    s->SetThumbImage("slider_thumb.png");
    s->SetMaxProgress(4);
    s->SetProgress(2);
    s->SetTextColor(Color(0xFFE0E0E0));
  }
  if (auto* p = static_cast<MProgress*>(create("MProgress", at(260, 128, 170, 16), ""))) {
    p->SetRun(1, 0);
  }
  if (auto* p = static_cast<MProgress*>(create("MProgress", at(440, 124, 170, 24), ""))) {
    p->SetProgress(64);
    p->EnableShowText(1);
    p->SetTextColor(Color(0xFF101010));
  }
  create("MText", at(260, 152, 350, 20), "Progress: running, and at 64 %");

  // Row 4: pictures.
  if (auto* p = static_cast<MPicture*>(create("MPicture", at(0, 190, 96, 72), ""))) {
    p->SetImage("pic_demo.png", 1);
    p->SetShowMode(SHOW_MODE_STRETCH);
  }
  if (auto* p = static_cast<MPicture*>(create("MPicture", at(104, 190, 96, 72), ""))) {
    p->SetImage("pic_demo.png", 1);
    p->SetShowMode(SHOW_MODE_CUSTOM);
    p->SetCustomRect(CRect(16, 16, 48, 40));
  }
  if (auto* g = static_cast<CGifPicture*>(create("CGifPicture", at(208, 190, 72, 72), ""))) {
    g->SetImage("anim_demo.gif", 1);
    g->SetRunState(1, 0);
  }
  if (auto* f = static_cast<CPhotoFrame*>(create("CPhotoFrame", at(288, 190, 96, 72), ""))) {
    f->SetImage("pic_demo.png", 1);
    f->SetShowMode(SHOW_MODE_STRETCH);
    f->SetShowMode(SHOW_MODE_FRAME, 8);
    f->SetShowMode(SHOW_MODE_STRETCH);
    f->SetPhotoFrame("frame_demo.png", 1);
  }
  if (auto* s = static_cast<CSliderPicture*>(create("CSliderPicture", at(392, 190, 96, 72), ""))) {
    s->SetImage("pic_demo.png", 1);
    s->SetShowMode(SHOW_MODE_STRETCH);
    s->SetRun(1, SLIDER_LEFT);
  }
  if (auto* a = static_cast<CArea*>(create("CArea", at(496, 190, 116, 72), ""))) {
    a->SetTransparent(10, 90, RGB(0x4A, 0x8B, 0xFF), 0);
  }

  // Row 5: texts.
  if (auto* t = static_cast<MText*>(
          create("MText", at(0, 276, 300, 56), "A multi-line text with a shadow that wraps inside its rectangle."))) {
    t->EnableMultiLine(1);
    t->EnableShadow(1);
  }
  if (auto* t = static_cast<MText*>(create("MText", at(310, 276, 300, 56), "Bottom-right on a green fill"))) {
    t->EnableTextBack(1, Color(0xFF2E6B3A));
    t->SetAlignment(ALIGN_RIGHT, VALIGN_BOTTOM);
  }
}

}  // namespace LumoDemo
