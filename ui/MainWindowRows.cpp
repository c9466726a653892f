// The main window's frame and home page as control rows.
#include "ui/MainWindowRows.h"

#include "model/LanguageKeys.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {

ControlSpec Border(UINT id, CRect rect) {
  ControlSpec r = Row(id, "CArea", Layer::kArea, rect);
  r.setup = [](MControl& c) { static_cast<CArea&>(c).SetTransparent(50, 50, 0xC8C8C8); };
  return r;
}

ControlSpec CaptionButton(UINT id, const char* image, int right, int tooltipKey) {
  ControlSpec r = Row(id, "CImageButton", Layer::kControl, CRect(right - 30, 20, right, 50));
  r.image = image;
  r.imageCount = 4;
  r.tooltipKey = tooltipKey;
  return r;
}

ControlSpec Text(UINT id, CRect rect, int textKey, Color colour, int size, bool bold, int align) {
  ControlSpec r = Row(id, "MText", Layer::kArea, rect);
  r.textKey = textKey;
  r.textColour = colour;
  r.fontSize = size;
  r.align = align;
  if (bold) r.setup = [](MControl& c) { static_cast<MControlFont&>(c).SetFontStyle(FontStyleBold); };
  return r;
}

}  // namespace

std::vector<ControlSpec> FrameRows(int w, int h, const std::string& caption) {
  std::vector<ControlSpec> rows;
  rows.push_back(Border(31, CRect(0, 0, 1, h)));
  rows.push_back(Border(33, CRect(w - 1, 0, w, h)));
  rows.push_back(Border(32, CRect(0, 0, w, 1)));
  rows.push_back(Border(34, CRect(0, h - 1, w, h)));
  ControlSpec band = Row(36, "MPicture", Layer::kArea, CRect(1, 1, w - 1, 50));
  band.image = "pic_caption.png";
  band.imageCount = 1;
  rows.push_back(band);
  ControlSpec captionText = Text(kIdCaptionText, CRect((w - 300) / 2, 10, (w + 300) / 2, 40), 0, Color(0xFFC8C8C8), 20,
                                 true, ALIGN_CENTER | VALIGN_CENTER);
  captionText.literal = caption.c_str();
  rows.push_back(captionText);
  rows.push_back(CaptionButton(kIdClose, "main_sysbtn_close.png", w - 20, lang::kMinimizeToTray));
  rows.push_back(CaptionButton(kIdMinimize, "main_sysbtn_min.png", w - 70, lang::kTipMinimize));
  rows.push_back(CaptionButton(kIdWebsite, "main_sysbtn_website.png", w - 120, lang::kTipWebsite));
  ControlSpec strip = Row(kIdTabStrip, "CArea", Layer::kArea, CRect(1, 50, 76, h - 1));
  rows.push_back(strip);
  ControlSpec tabs = Row(kIdTabs, "MTabCtrl", Layer::kControl, CRect(1, 60, 79, h - 10));
  tabs.textColour = Color(0xFFADADAD);
  tabs.setup = [](MControl& c) {
    auto& t = static_cast<MTabCtrl&>(c);
    t.SetTabType(TAB_TYPE_VERTICAL);
    t.SetTabCtrlWidth(80);
    t.SetTabCtrlHeight(80);
    t.SetLeftRightPading(0, 80);
    t.SetTopBottomPading(0, 400);
    t.SetItemWidth(80, 80, 0);
    t.SetItemHeight(80, 80, 0);
  };
  rows.push_back(tabs);
  for (UINT id = kIdHomePage; id <= kIdHomePage + 4; ++id) {
    ControlSpec page = Row(id, "MTabLayout", Layer::kControl, CRect(80, 50, w - 1, h - 1));
    if (id != kIdHomePage) page.setup = [](MControl& c) { c.SetControlVisible(0); };
    rows.push_back(page);
  }
  return rows;
}

std::vector<ControlSpec> HomeRows(int w, int h, const std::string& version, const std::string& copyright) {
  const int left = (w - 360) / 2;
  std::vector<ControlSpec> rows;
  rows.push_back(Text(kIdConnectionText, CRect(left, 280, left + 372, 318), lang::kNoKeyboardConnected,
                      Color(0xFFFFFFFF), 20, true, ALIGN_CENTER | VALIGN_CENTER));
  ControlSpec keyboards = Row(kIdKeyboards, "CDeviceCtrl", Layer::kControl, CRect(left, 318, left + 372, 580));
  keyboards.image = "img_device_state.png";
  keyboards.imageCount = 2;
  keyboards.textColour = Color(0xFFFFFFFF);
  keyboards.fontSize = 13;
  keyboards.setup = [](MControl& c) { static_cast<MControlFont&>(c).SetFontStyle(FontStyleBold); };
  rows.push_back(keyboards);
  ControlSpec ver =
      Text(kIdVersion, CRect(10, h - 40, 170, h - 5), 0, Color(0xFF969696), 12, false, ALIGN_LEFT | VALIGN_CENTER);
  ver.literal = version.c_str();
  rows.push_back(ver);
  ControlSpec copy = Text(kIdCopyright, CRect((w - 700) / 2, h - 40, (w + 700) / 2, h - 5), 0, Color(0xFF969696), 12,
                          false, ALIGN_CENTER | VALIGN_CENTER);
  copy.literal = copyright.c_str();
  rows.push_back(copy);
  return rows;
}

}  // namespace keltrane::ui
