// The push-button family: state frames, check and radio groups, switches, icon groups, the
// countdown button, balloon tips and keyboard presses.
#include <string>
#include <vector>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::Pixel;
using toolkit_test::RecordingDialog;

namespace {

// One solid colour per frame, so a pixel tells which frame is on screen.
constexpr uint32_t kFrame[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                0xFFFF00FF, 0xFF00FFFF, 0xFF800000, 0xFF008000};

// Writes a strip of solid frames (colours kFrame[first …]) into the test skin.
void WriteStrip(const char* name, int frames, int first, int frameW, int frameH) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frames * frameW, frameH);
  cairo_t* cr = cairo_create(s);
  for (int k = 0; k < frames; ++k) {
    uint32_t c = kFrame[first + k];
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    cairo_rectangle(cr, k * frameW, 0, frameW, frameH);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(s, (toolkit_test::SkinRoot() + "skins/theme1/" + name).c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

class ButtonsPanel : public MPanel {
 public:
  explicit ButtonsPanel(int visible) : MPanel(visible) {}
};

}  // namespace

LUMO_REGISTER_CONTROL(ButtonsPanel, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new ButtonsPanel(a.visible); })

namespace {

class ButtonsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WriteStrip("t_strip4.png", 4, 0, 40, 40);
    WriteStrip("t_strip8.png", 8, 0, 10, 10);
    WriteStrip("t_off.png", 4, 0, 20, 20);
    WriteStrip("t_on.png", 4, 4, 20, 20);
  }
  void SetUp() override { hwnd = toolkit_test::CreateShown(dlg, 400, 300); }
  void TearDown() override { dlg.DestroyWindow(); }

  template <class T>
  T* Make(const char* cls, UINT id, CRect r, const char* title = "") {
    return static_cast<T*>(dlg.CreateControl(cls, id, r, title, 1, 1));
  }
  std::vector<RecordingDialog::Note> Notes(UINT id) const {
    std::vector<RecordingDialog::Note> out;
    for (const auto& n : dlg.notes) {
      if (n.id == id) out.push_back(n);
    }
    return out;
  }
  std::vector<UINT> Codes(UINT id) const {
    std::vector<UINT> out;
    for (const auto& n : Notes(id)) out.push_back(n.code);
    return out;
  }
  // A click at a distinct time each, so two clicks never make a double click.
  void ClickAt(int x, int y) {
    Headless::MouseMove(hwnd, x, y);
    Headless::MouseDown(hwnd, Headless::kLeft, x, y, 0, m_time);
    Headless::MouseUp(hwnd, Headless::kLeft, x, y, 0, m_time + 10);
    m_time += 5000;
  }

  RecordingDialog dlg;
  HWND hwnd = nullptr;
  uint32_t m_time = 10000;
};

}  // namespace

TEST_F(ButtonsTest, StateFrameFollowsHoverPressDisableAndCheck) {
  enum class Action { None, Hover, Press, Disable };
  struct Case {
    const char* cls;
    int check;
    Action action;
    int frame;  // the colour kFrame[frame] must be on screen
  } cases[] = {
      {"MButton", 0, Action::None, 0},         {"MButton", 0, Action::Hover, 1},
      {"MButton", 0, Action::Press, 2},        {"MButton", 0, Action::Disable, 3},
      {"CTimerButton", 0, Action::Hover, 1},   {"CTimerButton", 0, Action::Press, 2},
      {"CTimerButton", 0, Action::Disable, 3}, {"CIconButton", 0, Action::Hover, 1},
      {"CIconButton", 1, Action::None, 2},     {"CIconButton", 1, Action::Hover, 2},
      {"CIconButton", 1, Action::Disable, 3},  {"CCheckButton", 0, Action::None, 0},
      {"CCheckButton", 0, Action::Hover, 1},   {"CCheckButton", 0, Action::Press, 2},
      {"CCheckButton", 0, Action::Disable, 3}, {"CCheckButton", 1, Action::None, 4},
      {"CCheckButton", 1, Action::Hover, 5},   {"CCheckButton", 1, Action::Press, 6},
      {"CCheckButton", 1, Action::Disable, 7}, {"CRadioButton", 0, Action::Hover, 1},
      {"CRadioButton", 1, Action::Press, 6},   {"CRadioButton", 1, Action::Disable, 7},
      {"CSwitchButton", 0, Action::None, 0},   {"CSwitchButton", 0, Action::Press, 2},
      {"CSwitchButton", 1, Action::Hover, 5},  {"CSwitchButton", 1, Action::Disable, 7},
  };
  const CRect r(20, 20, 100, 60);
  const CPoint inside(60, 40);
  UINT id = 100;
  for (const Case& c : cases) {
    const std::string cls = c.cls;
    MControl* control = dlg.CreateControl(c.cls, ++id, r, "", 1, 1);
    ASSERT_NE(control, nullptr) << cls;
    // Strip images: four 40 x 40 nine-grid frames, eight 10 x 10 unscaled ones, or two switch strips.
    CPoint probe = inside;
    if (cls == "CCheckButton" || cls == "CRadioButton") {
      auto* check = static_cast<CCheckButton*>(control);
      ASSERT_EQ(check->SetImage("t_strip8.png", 8), 1);
      check->SetCheck(c.check);
      probe = CPoint(r.left + 5, inside.y);
    } else if (cls == "CSwitchButton") {
      auto* sw = static_cast<CSwitchButton*>(control);
      ASSERT_EQ(sw->SetImage("t_on.png", "t_off.png", 4), 1);
      sw->SetCheck(c.check);
    } else {
      ASSERT_EQ(static_cast<MControlFont*>(control)->SetImage("t_strip4.png", 4), 1);
      if (cls == "CIconButton") static_cast<CIconButton*>(control)->SetCheck(c.check);
    }
    switch (c.action) {
      case Action::None:
        break;
      case Action::Hover:
        Headless::MouseMove(hwnd, inside.x, inside.y);
        break;
      case Action::Press:
        Headless::MouseMove(hwnd, inside.x, inside.y);
        Headless::MouseDown(hwnd, Headless::kLeft, inside.x, inside.y, 0, m_time);
        break;
      case Action::Disable:
        control->SetEnabled(0);
        break;
    }
    EXPECT_EQ(Pixel(Headless::Snapshot(hwnd), probe.x, probe.y), kFrame[c.frame])
        << cls << " check " << c.check << " action " << static_cast<int>(c.action);
    if (c.action == Action::Press) Headless::MouseUp(hwnd, Headless::kLeft, 350, 250, 0, m_time + 10);
    Headless::MouseMove(hwnd, 350, 250);
    m_time += 5000;
    dlg.GetPaintManager().RemoveControl(control);
  }
}

TEST_F(ButtonsTest, DisabledButtonDrawsItsTitleInGrey) {
  // A white title on a black frame: the disabled frame must hold grey text pixels, no white ones.
  auto* b = Make<MButton>("MButton", 1, CRect(20, 20, 180, 60), "MMMMMM");
  ASSERT_NE(b, nullptr);
  b->SetFont(nullptr, 24, FontStyleBold);
  b->SetEnabled(0);
  cairo_surface_t* shot = Headless::Snapshot(hwnd);
  int grey = 0, white = 0;
  for (int y = 20; y < 60; ++y) {
    for (int x = 20; x < 180; ++x) {
      uint32_t p = Pixel(shot, x, y);
      grey += p == 0xFF808080;
      white += p == 0xFFFFFFFF;
    }
  }
  EXPECT_GT(grey, 20);
  EXPECT_EQ(white, 0);
}

TEST_F(ButtonsTest, CheckBoxTogglesOnClickAndSpaceAndTellsHow) {
  auto* check = Make<CCheckButton>("CCheckButton", 1, CRect(20, 20, 120, 44), "Check");
  ASSERT_NE(check, nullptr);
  ClickAt(30, 30);
  EXPECT_EQ(check->GetCheck(), 1);
  ClickAt(30, 30);
  EXPECT_EQ(check->GetCheck(), 0);
  // Pressing, leaving and releasing outside changes nothing.
  Headless::MouseMove(hwnd, 30, 30);
  Headless::MouseDown(hwnd, Headless::kLeft, 30, 30, 0, m_time);
  Headless::MouseMove(hwnd, 300, 200);
  Headless::MouseUp(hwnd, Headless::kLeft, 300, 200, 0, m_time + 10);
  EXPECT_EQ(check->GetCheck(), 0);
  EXPECT_EQ(Codes(1), (std::vector<UINT>{NOTIFY_CLICK, NOTIFY_CLICK}));
  // The click above left the focus on the box: Space toggles it and reports the new check.
  dlg.notes.clear();
  dlg.GetPaintManager().SetFocusControl(check);
  Headless::KeyDown(hwnd, VK_SPACE);
  EXPECT_EQ(check->GetCheck(), 1);
  Headless::KeyDown(hwnd, VK_SPACE);
  EXPECT_EQ(check->GetCheck(), 0);
  Headless::KeyDown(hwnd, VK_SPACE, Headless::kControl);  // not a plain Space
  EXPECT_EQ(check->GetCheck(), 0);
  auto notes = Notes(1);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].code, NOTIFY_CHECKKEY);
  EXPECT_EQ(notes[0].lParam, 1);
  EXPECT_EQ(notes[1].lParam, 0);
}

TEST_F(ButtonsTest, SetCheckNeverNotifiesAndIsRefusedWhileDisabled) {
  auto* check = Make<CCheckButton>("CCheckButton", 1, CRect(20, 20, 120, 44), "Check");
  auto* sw = Make<CSwitchButton>("CSwitchButton", 2, CRect(20, 60, 64, 82));
  ASSERT_NE(check, nullptr);
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(check->SetCheck(1), 1);
  EXPECT_EQ(check->GetState(), 4);
  EXPECT_EQ(sw->SetCheck(1), 1);
  check->SetCheck(0);
  check->SetEnabled(0);
  EXPECT_EQ(check->SetCheck(1), 0);
  EXPECT_EQ(check->GetCheck(), 0);
  EXPECT_EQ(check->GetState(), 3);
  EXPECT_TRUE(dlg.notes.empty());
}

TEST_F(ButtonsTest, SwitchFlipsOnAClickAndReportsTheNewState) {
  auto* sw = Make<CSwitchButton>("CSwitchButton", 1, CRect(20, 20, 64, 42));
  ASSERT_NE(sw, nullptr);
  ClickAt(30, 30);
  ClickAt(30, 30);
  auto notes = Notes(1);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].code, NOTIFY_CLICK);
  EXPECT_EQ(notes[0].lParam, 1);
  EXPECT_EQ(notes[1].lParam, 0);
  EXPECT_EQ(sw->GetCheck(), 0);
}

TEST_F(ButtonsTest, RadioGroupKeepsOneChecked) {
  CRadioButton* a[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = Make<CRadioButton>("CRadioButton", 10 + i, CRect(20, 20 + 30 * i, 120, 44 + 30 * i), "A");
    ASSERT_NE(a[i], nullptr);
    a[i]->SetGroupName("A");
  }
  auto* other = Make<CRadioButton>("CRadioButton", 20, CRect(200, 20, 300, 44), "B");
  ASSERT_NE(other, nullptr);
  other->SetGroupName("B");
  other->SetCheck(1);
  EXPECT_STREQ(a[0]->GetClassNameW(), "RadioButton");
  auto checks = [&] { return std::vector<int>{a[0]->GetCheck(), a[1]->GetCheck(), a[2]->GetCheck()}; };

  ClickAt(30, 30);
  EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0}));
  ClickAt(30, 60);
  EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(a[0]->GetState(), 0) << "an unchecked member shows its plain frame";
  // Clicking the checked one keeps it checked and still reports the click.
  dlg.notes.clear();
  ClickAt(30, 60);
  EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(Codes(11), (std::vector<UINT>{NOTIFY_CLICK}));
  a[2]->SetCheck(1);
  EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1}));
  // Space on the focused member checks it through the key path.
  dlg.notes.clear();
  dlg.GetPaintManager().SetFocusControl(a[0]);
  Headless::KeyDown(hwnd, VK_SPACE);
  EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0}));
  ASSERT_EQ(Notes(10).size(), 1u);
  EXPECT_EQ(Notes(10)[0].code, NOTIFY_CHECKKEY);
  EXPECT_EQ(Notes(10)[0].lParam, 1);
  EXPECT_EQ(other->GetCheck(), 1) << "another group is left alone";
}

TEST_F(ButtonsTest, RadiosOfOneNameInDifferentPanelsDoNotUncheckEachOther) {
  MPanel* panels[2];
  CRadioButton* radios[2];
  for (int i = 0; i < 2; ++i) {
    CRect pr(20 + 180 * i, 20, 180 + 180 * i, 120);
    panels[i] = Make<MPanel>("ButtonsPanel", 50 + i, pr);
    ASSERT_NE(panels[i], nullptr);
    radios[i] = static_cast<CRadioButton*>(
        panels[i]->CreateControl("CRadioButton", 60 + i, CRect(pr.left + 10, 30, pr.left + 110, 54), "A", 1, 1));
    ASSERT_NE(radios[i], nullptr);
    radios[i]->SetGroupName("A");
  }
  ClickAt(40, 40);
  ClickAt(220, 40);
  EXPECT_EQ(radios[0]->GetCheck(), 1);
  EXPECT_EQ(radios[1]->GetCheck(), 1);
  EXPECT_EQ(dlg.Count(60, NOTIFY_CLICK), 1) << "a panel passes its children's notifications on";
}

TEST_F(ButtonsTest, IconButtonStaysDownAndReleasesItsGroup) {
  CIconButton* icons[3];
  for (int i = 0; i < 3; ++i) {
    icons[i] = Make<CIconButton>("CIconButton", 30 + i, CRect(20 + 50 * i, 20, 60 + 50 * i, 60));
    ASSERT_NE(icons[i], nullptr);
    icons[i]->SetGroupName(i < 2 ? "tools" : "other");
  }
  icons[2]->SetCheck(1);
  EXPECT_STREQ(icons[0]->GetClassNameW(), "IconButton");
  ClickAt(30, 30);
  EXPECT_EQ(icons[0]->GetState(), 2);
  EXPECT_EQ(Codes(30), (std::vector<UINT>{NOTIFY_LBUTTONDOWN, NOTIFY_CLICK}));
  ClickAt(80, 30);
  Headless::MouseMove(hwnd, 350, 250);
  EXPECT_EQ(icons[0]->GetState(), 0);
  EXPECT_EQ(icons[0]->GetCheck(), 0);
  EXPECT_EQ(icons[1]->GetState(), 2);
  EXPECT_EQ(icons[2]->GetCheck(), 1) << "another group is left alone";
  icons[1]->SetCheck(0);
  EXPECT_EQ(icons[1]->GetState(), 0) << "SetCheck clears the down state a click left";
}

TEST_F(ButtonsTest, TimerButtonCountsDownAndClicksWhenItEnds) {
  auto* timer = Make<CTimerButton>("CTimerButton", 1, CRect(20, 20, 140, 52), "Retry");
  ASSERT_NE(timer, nullptr);
  timer->SetRun(1);
  EXPECT_EQ(timer->GetShownTitle(), "Retry(10s)");
  timer->SetRun(0);
  EXPECT_EQ(timer->GetShownTitle(), "Retry");

  dlg.SetMTimer(10);
  timer->SetCountdownLength(300);
  timer->SetRun(1);
  EXPECT_EQ(timer->GetShownTitle(), "Retry(1s)");
  EXPECT_TRUE(Headless::PumpUntil([&] { return dlg.Count(1, NOTIFY_CLICK) > 0; }, 3000));
  EXPECT_EQ(timer->GetRun(), 0);
  EXPECT_EQ(timer->GetShownTitle(), "Retry");
  Headless::PumpFor(50);
  EXPECT_EQ(dlg.Count(1, NOTIFY_CLICK), 1) << "the end is reported once";

  // A click stops a running countdown; a disabled button does not start one.
  dlg.notes.clear();
  timer->SetCountdownLength(60000);
  timer->SetRun(1);
  ClickAt(40, 30);
  EXPECT_EQ(timer->GetRun(), 0);
  EXPECT_EQ(Codes(1), (std::vector<UINT>{NOTIFY_LBUTTONDOWN, NOTIFY_CLICK}));
  timer->SetEnabled(0);
  timer->SetRun(1);
  EXPECT_EQ(timer->GetRun(), 0);
}

TEST_F(ButtonsTest, HoverRaisesTheTipOfImageAndHelpButtons) {
  auto* image = Make<CImageButton>("CImageButton", 1, CRect(20, 20, 60, 60), "Balloon text");
  auto* silent = Make<CImageButton>("CImageButton", 2, CRect(80, 20, 120, 60), "No balloon");
  auto* help = Make<CHelpButton>("CHelpButton", 3, CRect(140, 20, 160, 40), "Help text");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(silent, nullptr);
  ASSERT_NE(help, nullptr);
  image->SetAlrBladderMode(AIRBLADDER_MODE_LEFT);
  PaintManager& pm = dlg.GetPaintManager();
  struct Case {
    const char* name;
    CPoint at;
    UINT owner;  // the control whose tip is pending or up, 0 for none
    CString tip;
  } cases[] = {
      {"image button with a balloon mode", {40, 40}, 1, "Balloon text"},
      {"outside", {350, 250}, 0, ""},
      {"image button without a mode", {100, 40}, 0, ""},
      {"help button", {150, 30}, 3, "Help text"},
      {"outside again", {350, 250}, 0, ""},
  };
  for (const Case& c : cases) {
    Headless::MouseMove(hwnd, c.at.x, c.at.y);
    EXPECT_EQ(pm.GetTooltipOwner(), c.owner) << c.name;
    if (!c.tip.empty()) {
      EXPECT_TRUE(Headless::PumpUntil([&] { return Headless::TooltipText(hwnd) == c.tip; }, 3000)) << c.name;
    }
  }
  EXPECT_FALSE(image->IsBalloonShown());
  EXPECT_FALSE(help->IsTipShown());
}

TEST_F(ButtonsTest, TabMovesTheFocusAndEnterOrSpacePressesTheFocusedButton) {
  auto* button = Make<MButton>("MButton", 1, CRect(20, 20, 120, 52), "OK");
  auto* off = Make<MButton>("MButton", 2, CRect(130, 20, 230, 52), "Off");
  auto* check = Make<CCheckButton>("CCheckButton", 3, CRect(20, 60, 120, 84), "Check");
  auto* text = Make<CTextButton>("CTextButton", 4, CRect(130, 60, 230, 84), "Text");
  ASSERT_TRUE(button && off && check && text);
  button->SetTabStop(1);
  off->SetTabStop(1);
  off->SetEnabled(0);
  text->SetTabStop(1);
  PaintManager& pm = dlg.GetPaintManager();

  Headless::KeyDown(hwnd, VK_TAB);
  ASSERT_EQ(pm.GetFocusControl(), button);
  Headless::KeyDown(hwnd, VK_RETURN);
  Headless::KeyDown(hwnd, VK_SPACE);
  Headless::KeyDown(hwnd, VK_RETURN, Headless::kControl);
  EXPECT_EQ(Codes(1), (std::vector<UINT>{NOTIFY_LBUTTONDOWN, NOTIFY_CLICK, NOTIFY_LBUTTONDOWN, NOTIFY_CLICK}));

  Headless::KeyDown(hwnd, VK_TAB);
  ASSERT_EQ(pm.GetFocusControl(), check) << "the disabled button is skipped; check boxes are tab stops";
  Headless::KeyDown(hwnd, VK_RETURN);
  EXPECT_EQ(check->GetCheck(), 0) << "Enter does not toggle a check box";
  Headless::KeyDown(hwnd, VK_SPACE);
  EXPECT_EQ(check->GetCheck(), 1);

  Headless::KeyDown(hwnd, VK_TAB);
  ASSERT_EQ(pm.GetFocusControl(), text);
  Headless::KeyDown(hwnd, VK_SPACE);
  EXPECT_EQ(Codes(4), (std::vector<UINT>{NOTIFY_LBUTTONDOWN, NOTIFY_CLICK}));

  Headless::KeyDown(hwnd, VK_TAB, Headless::kShift);
  EXPECT_EQ(pm.GetFocusControl(), check);
  EXPECT_TRUE(Codes(2).empty());
  EXPECT_EQ(Codes(1).size(), 4u) << "keys reach only the focused button";
}

TEST_F(ButtonsTest, EveryControlCopesWithAMissingImageAndAnEmptyRectangle) {
  const char* classes[] = {"MButton",      "CImageButton",  "CTextButton",  "CIconButton", "CCheckButton",
                           "CRadioButton", "CSwitchButton", "CTimerButton", "CHelpButton", "MSlider",
                           "MProgress",    "MPicture",      "CGifPicture",  "CPhotoFrame", "CSliderPicture"};
  const CRect rects[] = {CRect(20, 20, 120, 60), CRect(50, 50, 50, 50)};
  UINT id = 100;
  for (const char* cls : classes) {
    for (const CRect& r : rects) {
      auto* c = static_cast<MControlFont*>(dlg.CreateControl(cls, ++id, r, "Title", 1, 1));
      ASSERT_NE(c, nullptr) << cls;
      EXPECT_EQ(c->SetImage("missing.png", 4), 0) << cls;
      EXPECT_EQ(c->GetImageInfo(), nullptr) << cls;
      ClickAt(r.left + 1, r.top + 1);
      Headless::KeyDown(hwnd, VK_SPACE);
      c->OnTimer();
      EXPECT_NE(Headless::Snapshot(hwnd), nullptr) << cls;
      Headless::MouseMove(hwnd, 350, 250);
      dlg.GetPaintManager().RemoveControl(c);
    }
  }
}
