// Colour controls on the headless backend: colour buttons and their groups, the wheel's picking
// and ring, the colour field's conversions and reports, and the two composite panels.
#include <cmath>
#include <string>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::RecordingDialog;

namespace {

void ClickAt(HWND hwnd, CPoint p) {
  Headless::MouseMove(hwnd, p.x, p.y);
  Headless::Click(hwnd, p.x, p.y);
  Headless::Pump();
}

// The colour of the wheel picture at (x, y), read from the skin file itself (COLORREF).
COLORREF WheelFilePixel(int x, int y) {
  std::string path = toolkit_test::SkinRoot() + "skins/theme1/img_circlepalette.png";
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  uint32_t p = toolkit_test::Pixel(s, x, y);
  cairo_surface_destroy(s);
  int a = static_cast<int>(p >> 24);
  auto ch = [&](int shift) { return a ? static_cast<int>((((p >> shift) & 0xFF) * 255 + a / 2) / a) : 0; };
  return RGB(ch(16), ch(8), ch(0));
}

struct WheelWindow {
  RecordingDialog dlg;
  HWND hwnd = nullptr;
  CirclePalette* wheel = nullptr;
  static constexpr UINT kId = 7;
  // The wheel at its picture's own size, so a control point maps to the same picture pixel.
  const CRect rect{40, 30, 190, 180};

  WheelWindow() {
    hwnd = toolkit_test::CreateShown(dlg, 300, 250);
    wheel = static_cast<CirclePalette*>(dlg.CreateControl("CirclePalette", kId, rect, "", 1, 1));
    EXPECT_EQ(wheel->SetImage("img_circlepalette.png", 1), 1);
    Headless::Pump();
  }
  CPoint Centre() const { return CPoint(rect.left + 75, rect.top + 75); }
};

}  // namespace

TEST(ColourButton, PressingOneUnchecksTheVisibleEnabledMembersOfItsGroupOnly) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 400, 200);
  struct Member {
    UINT id;
    const char* group;
    bool visible, enabled;
  };
  const Member members[] = {
      {1, "A", true, true},   // pressed
      {2, "A", true, true},   // unchecked by the press
      {3, "AA", true, true},  // another group
      {4, "A", false, true},  // hidden: keeps its check
      {5, "A", true, false},  // disabled: keeps its check
      {6, "a", true, true},   // names compare case-sensitively
  };
  for (const Member& s : members) {
    CRect r(20 + 30 * static_cast<int>(s.id), 20, 40 + 30 * static_cast<int>(s.id), 40);
    auto* b = static_cast<CColorButton*>(dlg.CreateControl("CColorButton", s.id, r, "", s.visible, 1));
    b->SetGroupName(s.group);
    b->SetControlCheck(1);
    if (!s.enabled) b->SetEnabled(0);
  }
  auto* pressed = static_cast<CColorButton*>(dlg.GetControl(1));
  pressed->SetControlCheck(0);
  ClickAt(hwnd, pressed->GetRect().CenterPoint());
  const int expected[] = {1, 0, 1, 1, 1, 1};
  for (UINT id = 1; id <= 6; ++id) {
    EXPECT_EQ(static_cast<CColorButton*>(dlg.GetControl(id))->GetCheck(), expected[id - 1]) << "button " << id;
  }
  EXPECT_EQ(dlg.Count(1, NOTIFY_LBUTTONDOWN), 1);
  EXPECT_EQ(dlg.Count(1, NOTIFY_CLICK), 1);
  EXPECT_STREQ(pressed->GetClassNameW(), "ColorButton");
}

TEST(ColourButton, SetCheckOnADisabledButtonChangesNothing) {
  RecordingDialog dlg;
  toolkit_test::CreateShown(dlg, 200, 100);
  auto* a = static_cast<CColorButton*>(dlg.CreateControl("CColorButton", 1, CRect(10, 10, 30, 30), "", 1, 1));
  auto* b = static_cast<CColorButton*>(dlg.CreateControl("CColorButton", 2, CRect(40, 10, 60, 30), "", 1, 0));
  a->SetCheck(1);
  EXPECT_EQ(b->SetCheck(1), 0);
  EXPECT_EQ(a->GetCheck(), 1);
  // Enabled, it takes the check from the other member.
  b->SetEnabled(1);
  EXPECT_EQ(b->SetCheck(1), 1);
  EXPECT_EQ(a->GetCheck(), 0);
}

TEST(ColourButton, ReleaseOutsideReportsThePressButNoClick) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 200, 100);
  auto* b = static_cast<CColorButton*>(dlg.CreateControl("CColorButton", 1, CRect(10, 10, 30, 30), "", 1, 1));
  Headless::MouseMove(hwnd, 20, 20);
  Headless::MouseDown(hwnd, Headless::kLeft, 20, 20);
  Headless::MouseMove(hwnd, 100, 60);
  Headless::MouseUp(hwnd, Headless::kLeft, 100, 60);
  Headless::Pump();
  EXPECT_EQ(dlg.Count(1, NOTIFY_LBUTTONDOWN), 1);
  EXPECT_EQ(dlg.Count(1, NOTIFY_CLICK), 0);
  EXPECT_EQ(b->GetCheck(), 1);
}

TEST(ColourButton, GroupsDoNotSpanParents) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 400, 200);
  auto* select = static_cast<CColorSelect*>(dlg.CreateControl("CColorSelect", 50, CRect(10, 10, 200, 40), "", 1, 1));
  ASSERT_NE(select, nullptr);
  select->SetColorIndex(0);
  // A top-level button with the same (empty) group name as the panel's presets.
  auto* outside = static_cast<CColorButton*>(dlg.CreateControl("CColorButton", 60, CRect(10, 80, 30, 100), "", 1, 1));
  ClickAt(hwnd, outside->GetRect().CenterPoint());
  EXPECT_EQ(outside->GetCheck(), 1);
  EXPECT_EQ(select->GetSelectColor(), 0x0000FFu);
}

TEST(ColourButton, DrawsItsColourAndABorderedSwatchWhenAsked) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 200, 100);
  auto* plain = static_cast<CColorButton*>(dlg.CreateControl("CColorButton", 1, CRect(10, 10, 30, 30), "", 1, 1));
  auto* framed = static_cast<CColorButton*>(dlg.CreateControl("CColorButton", 2, CRect(40, 10, 60, 30), "", 1, 1));
  plain->SetColor(RGB(0x12, 0x34, 0x56));
  framed->SetColor(RGB(0x12, 0x34, 0x56));
  framed->SetVisibleBorder(true);
  cairo_surface_t* s = Headless::Snapshot(hwnd);
  EXPECT_EQ(toolkit_test::Pixel(s, 20, 20), 0xFF123456u);
  EXPECT_EQ(toolkit_test::Pixel(s, 40, 10), 0xFFEBEBEBu);  // outer frame
  EXPECT_EQ(toolkit_test::Pixel(s, 42, 12), 0xFF050505u);  // dark ring
  EXPECT_EQ(toolkit_test::Pixel(s, 50, 20), 0xFF123456u);
}

TEST(Wheel, PicksTheColourOfThePictureUnderThePointer) {
  struct Case {
    const char* name;
    int dx, dy;  // from the centre
  };
  const Case cases[] = {
      {"centre", 0, 0},        {"right, 60 px", 60, 0},  {"up, 60 px", 0, -60},
      {"lower left", -42, 42}, {"upper right", 35, -30}, {"near the edge", -64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WheelWindow w;
    CPoint p(w.Centre().x + c.dx, w.Centre().y + c.dy);
    ClickAt(w.hwnd, p);
    COLORREF expected = WheelFilePixel(p.x - w.rect.left, p.y - w.rect.top);
    EXPECT_EQ(w.wheel->GetSelectColor(), expected);
    ASSERT_EQ(w.dlg.Count(WheelWindow::kId, NOTIFY_COLOR), 1);
    EXPECT_EQ(static_cast<COLORREF>(w.dlg.notes.back().lParam), expected);
    EXPECT_EQ(w.dlg.notes.back().wParam, 0u);
    EXPECT_EQ(w.wheel->GetThumbRect(), CRect(p.x - 5, p.y - 5, p.x + 5, p.y + 5));
  }
}

TEST(Wheel, IgnoresClicksBeyondItsRadius) {
  WheelWindow w;
  const CRect ringBefore = w.wheel->GetThumbRect();
  ClickAt(w.hwnd, CPoint(w.Centre().x + 70, w.Centre().y));
  EXPECT_EQ(w.dlg.Count(WheelWindow::kId, NOTIFY_COLOR), 0);
  EXPECT_EQ(w.wheel->GetSelectColor(), 0x0000FFu);  // still the starting red
  EXPECT_EQ(w.wheel->GetThumbRect(), ringBefore);
}

TEST(Wheel, RingDragIgnoresSmallMovesAndStaysOnTheWheel) {
  WheelWindow w;
  const CPoint start = w.Centre();
  ClickAt(w.hwnd, start);  // the ring jumps to the centre
  ASSERT_EQ(w.dlg.Count(WheelWindow::kId, NOTIFY_COLOR), 1);
  Headless::MouseDown(w.hwnd, Headless::kLeft, start.x, start.y);
  Headless::MouseMove(w.hwnd, start.x + 3, start.y, Headless::kShift * 0);
  Headless::Pump();
  EXPECT_EQ(w.dlg.Count(WheelWindow::kId, NOTIFY_COLOR), 1) << "a 3-pixel move reported";
  EXPECT_EQ(w.wheel->GetThumbRect().CenterPoint(), start);
  Headless::MouseMove(w.hwnd, start.x + 6, start.y);
  Headless::Pump();
  EXPECT_EQ(w.dlg.Count(WheelWindow::kId, NOTIFY_COLOR), 2) << "a 6-pixel move not reported";
  EXPECT_EQ(static_cast<COLORREF>(w.dlg.notes.back().lParam), WheelFilePixel(75 + 6, 75));
  // Dragged off the wheel, the ring stays at its last place within the radius.
  Headless::MouseMove(w.hwnd, start.x + 40, start.y);
  Headless::MouseMove(w.hwnd, start.x + 120, start.y + 50);
  Headless::Pump();
  EXPECT_EQ(w.wheel->GetThumbRect().CenterPoint(), CPoint(start.x + 40, start.y));
  EXPECT_LE(w.wheel->GetDistanse(w.wheel->GetThumbRect().CenterPoint()), CirclePalette::kRadius);
  Headless::MouseUp(w.hwnd, Headless::kLeft, start.x + 120, start.y + 50);
  Headless::Pump();
  EXPECT_EQ(w.wheel->GetRingState(), 0);
}

TEST(Wheel, MissingPictureKeepsThePreviousOne) {
  WheelWindow w;
  EXPECT_EQ(w.wheel->SetImage("no_such_wheel.png", 1), 0);
  ClickAt(w.hwnd, CPoint(w.Centre().x + 60, w.Centre().y));
  EXPECT_EQ(w.wheel->GetSelectColor(), WheelFilePixel(75 + 60, 75));
  // Without a manager nothing loads and nothing breaks.
  CirclePalette loose(1, 1);
  EXPECT_EQ(loose.SetImage("img_circlepalette.png", 1), 0);
  EXPECT_EQ(loose.MoveThumbPos(CPoint(0, 0)), 1);
  EXPECT_EQ(loose.GetSelectColor(), 0u);
}

TEST(ColourField, SetSelectColorRoundTrips) {
  struct Case {
    COLORREF colour;
    int hue, saturation, lightness;
  };
  const Case cases[] = {
      {0x0000FF, 0, 200, 100},    // pure red
      {0x00FF00, 120, 200, 100},  // green
      {0xFF0000, 240, 200, 100},  // blue
      {0x808080, 0, 0, 100},      // grey
      {0xFFFFFF, 0, 0, 200},      // white
      {0x000000, 0, 0, 0},        // black
  };
  RecordingDialog dlg;
  toolkit_test::CreateShown(dlg, 300, 200);
  auto* field = static_cast<MPalette*>(dlg.CreateControl("MPalette", 3, CRect(10, 10, 210, 160), "", 1, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    field->SetSelectColor(c.colour);
    EXPECT_EQ(field->GetHue(), c.hue);
    EXPECT_EQ(field->GetSaturation(), c.saturation);
    EXPECT_EQ(field->GetLightness(), c.lightness);
    EXPECT_EQ(field->GetSelectColor(), c.colour);
  }
  EXPECT_EQ(dlg.Count(3, NOTIFY_COLOR), 0);  // the program's own changes are not reported
}

TEST(ColourField, PressesReportTheNewColourAndBarDragsReportZero) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 300, 200);
  // Field (10, 10, 172, 160): 162 wide, 150 high; bar from 178.
  auto* field = static_cast<MPalette*>(dlg.CreateControl("MPalette", 3, CRect(10, 10, 210, 160), "", 1, 1));
  ASSERT_EQ(field->GetFieldRect(), CRect(10, 10, 172, 160));
  ASSERT_EQ(field->GetBarRect(), CRect(178, 10, 210, 160));
  // Hue (91 - 10) * 360 / 162 = 180, lightness (85 - 10) * 180 / 150 + 20 = 110.
  ClickAt(hwnd, CPoint(91, 85));
  EXPECT_EQ(field->GetHue(), 180);
  EXPECT_EQ(field->GetLightness(), 110);
  ASSERT_EQ(dlg.Count(3, NOTIFY_COLOR), 1);
  EXPECT_EQ(static_cast<COLORREF>(dlg.notes.back().wParam), field->GetSelectColor());
  EXPECT_EQ(dlg.notes.back().lParam, 0);
  // The same place again changes nothing and reports nothing.
  ClickAt(hwnd, CPoint(91, 85));
  EXPECT_EQ(dlg.Count(3, NOTIFY_COLOR), 1);
  // A drag across the field reports nothing on the way and the colour it ends on at the release.
  Headless::MouseDown(hwnd, Headless::kLeft, 91, 85);
  Headless::MouseMove(hwnd, 50, 120, 0);
  Headless::Pump();
  EXPECT_EQ(dlg.Count(3, NOTIFY_COLOR), 1);
  Headless::MouseMove(hwnd, 30, 130, 0);
  Headless::MouseUp(hwnd, Headless::kLeft, 30, 130);
  Headless::Pump();
  EXPECT_EQ(field->GetHue(), (30 - 10) * 360 / 162);
  ASSERT_EQ(dlg.Count(3, NOTIFY_COLOR), 2);
  EXPECT_EQ(static_cast<COLORREF>(dlg.notes.back().wParam), field->GetSelectColor());
  // The bar sets the saturation: (70 - 10) * 200 / 150 = 80; a drag reports with zeros.
  Headless::MouseMove(hwnd, 190, 70);
  Headless::MouseDown(hwnd, Headless::kLeft, 190, 70);
  Headless::Pump();
  EXPECT_EQ(field->GetSaturation(), 80);
  EXPECT_EQ(dlg.Count(3, NOTIFY_COLOR), 3);
  Headless::MouseMove(hwnd, 190, 400);  // beyond the bottom: clamped
  Headless::Pump();
  EXPECT_EQ(field->GetSaturation(), 200);
  EXPECT_EQ(dlg.notes.back().wParam, 0u);
  EXPECT_EQ(dlg.notes.back().lParam, 0);
  Headless::MouseUp(hwnd, Headless::kLeft, 190, 400);
  Headless::Pump();
}

TEST(ColourSelect, ReportsTheIndexAndColourOfThePressedPreset) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 300, 100);
  dlg.CreateControl("CColorSelect", 50, CRect(10, 10, 200, 40), "", 1, 1);
  // Button 2 is at x 60 … 80, y 15 … 35: blue.
  ClickAt(hwnd, CPoint(70, 25));
  ASSERT_GE(dlg.notes.size(), 2u);
  EXPECT_EQ(dlg.notes[0].id, 50u);
  EXPECT_EQ(dlg.notes[0].code, NOTIFY_COLOR);
  EXPECT_EQ(dlg.notes[0].wParam, 2u);
  EXPECT_EQ(static_cast<COLORREF>(dlg.notes[0].lParam), 0xFF0000u);
  // The button's own press goes on to the parent unchanged.
  EXPECT_EQ(dlg.notes[1].id, CColorSelect::kFirstId + 2);
  EXPECT_EQ(dlg.notes[1].code, NOTIFY_LBUTTONDOWN);
}

TEST(ColourPalette, KeepsItsPartsInStep) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 500, 300);
  auto* palette =
      static_cast<CColorPalette*>(dlg.CreateControl("CColorPalette", 40, CRect(10, 10, 460, 250), "", 1, 1));
  ASSERT_NE(palette, nullptr);
  auto* field = static_cast<MPalette*>(palette->GetControl(CColorPalette::kFieldId));
  auto* hex = static_cast<MEdit*>(palette->GetControl(CColorPalette::kHexId));
  auto* current = static_cast<CColorButton*>(palette->GetControl(CColorPalette::kCurrentId));
  MSpinButton* spins[3];
  for (int i = 0; i < 3; ++i) spins[i] = static_cast<MSpinButton*>(palette->GetControl(CColorPalette::kSpinFirst + i));
  auto expectShown = [&](COLORREF c, const char* hexText) {
    EXPECT_EQ(palette->GetSelectColor(), c);
    EXPECT_EQ(spins[0]->GetCurValue(), GetRValue(c));
    EXPECT_EQ(spins[1]->GetCurValue(), GetGValue(c));
    EXPECT_EQ(spins[2]->GetCurValue(), GetBValue(c));
    EXPECT_EQ(hex->GetTitle(), hexText);
    EXPECT_EQ(current->GetColor(), c);
  };
  expectShown(0x00E1FF, "FFE100");

  // A preset: the second one, 0x23A2F9.
  ClickAt(hwnd, CPoint(10 + 25 + 10, 25));
  expectShown(0x23A2F9, "F9A223");
  // The field holds the colour as hue, saturation and lightness: equal up to their rounding.
  const COLORREF inField = field->GetSelectColor();
  EXPECT_NEAR(GetRValue(inField), 0xF9, 3);
  EXPECT_NEAR(GetGValue(inField), 0xA2, 3);
  EXPECT_NEAR(GetBValue(inField), 0x23, 3);
  ASSERT_EQ(dlg.Count(40, NOTIFY_COLOR), 1);
  EXPECT_EQ(static_cast<COLORREF>(dlg.notes[0].lParam), 0x23A2F9u);

  // Six hexadecimal digits typed into the entry.
  ClickAt(hwnd, hex->GetRect().CenterPoint());
  for (int i = 0; i < 6; ++i) Headless::KeyDown(hwnd, VK_BACK);
  Headless::TypeText(hwnd, "ff8000");
  Headless::KeyDown(hwnd, VK_RETURN);
  Headless::Pump();
  EXPECT_EQ(palette->GetSelectColor(), RGB(0xFF, 0x80, 0x00));
  EXPECT_EQ(spins[0]->GetCurValue(), 0xFF);
  EXPECT_EQ(spins[1]->GetCurValue(), 0x80);
  EXPECT_EQ(spins[2]->GetCurValue(), 0);
  EXPECT_EQ(current->GetColor(), RGB(0xFF, 0x80, 0x00));
  EXPECT_EQ(static_cast<COLORREF>(dlg.notes.back().lParam), RGB(0xFF, 0x80, 0x00));

  // An incomplete entry is put back to the colour.
  ClickAt(hwnd, hex->GetRect().CenterPoint());
  Headless::KeyDown(hwnd, VK_BACK);
  Headless::KeyDown(hwnd, VK_RETURN);
  Headless::Pump();
  EXPECT_EQ(hex->GetTitle(), "FF8000");

  // A field press: every part takes the field's colour.
  CRect f = field->GetFieldRect();
  ClickAt(hwnd, CPoint(f.left + 20, f.top + 40));
  COLORREF fromField = field->GetSelectColor();
  EXPECT_EQ(palette->GetSelectColor(), fromField);
  EXPECT_EQ(spins[1]->GetCurValue(), GetGValue(fromField));
  EXPECT_EQ(current->GetColor(), fromField);
}

TEST(ColourCombo, ShowsItsColourAndReportsPressAndClickUnlessDisabled) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 300, 150);
  // Built by the program and added to a panel; the panel passes its reports on.
  auto* host = static_cast<MPanel*>(dlg.CreateControl("CColorSelect", 50, CRect(0, 0, 300, 150), "", 1, 1));
  auto* combo = new CColorCombo(1, 1);
  combo->SetControlID(70);
  combo->SetParent(host);
  combo->SetManager(&dlg.GetPaintManager());
  combo->SetControlRect(CRect(20, 60, 80, 80));
  host->AddControl(combo);
  combo->SetColor(RGB(0x10, 0x80, 0xF0));
  EXPECT_EQ(toolkit_test::Pixel(Headless::Snapshot(hwnd), 30, 70), 0xFF1080F0u);

  ClickAt(hwnd, CPoint(40, 70));
  EXPECT_EQ(dlg.Count(70, NOTIFY_LBUTTONDOWN), 1);
  EXPECT_EQ(dlg.Count(70, NOTIFY_CLICK), 1);
  combo->SetEnabled(0);
  ClickAt(hwnd, CPoint(40, 70));
  EXPECT_EQ(dlg.Count(70, NOTIFY_LBUTTONDOWN), 1);
  EXPECT_EQ(combo->GetState(), 3);
  EXPECT_FALSE(ControlFactory::IsKnown("CColorCombo", FACTORY_WINDOW | FACTORY_PANEL));
}
