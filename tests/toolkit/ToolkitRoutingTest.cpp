// Input routing, notifications, focus, factory, repaint areas and timers of LumoUI windows.
#include <algorithm>
#include <functional>
#include <string>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::RecordingDialog;

namespace {

// A control that records what reaches it.
class Probe : public MControlFont {
 public:
  Probe() : MControlFont("") {}
  void DrawControl(MCanvas&, CRect) override {}
  int OnControlMouseMove(UINT, CPoint p) override {
    lastMove = p;
    ++moves;
    return m_rect.PtInRect(p) ? 1 : 0;
  }
  int OnControlLButtonDown(UINT, CPoint p) override {
    lastDown = p;
    ++downs;
    return 1;
  }
  int OnControlLButtonDblClk(UINT, CPoint) override {
    ++doubles;
    return 1;
  }
  int OnControlScroll(int, UINT direction, CPoint) override {
    scrolls.push_back(direction);
    return 1;
  }
  int OnControlTimer() override {
    ++ticks;
    return 1;
  }
  CPoint lastMove{-100, -100};
  CPoint lastDown{-100, -100};
  int moves = 0, downs = 0, doubles = 0, ticks = 0;
  std::vector<UINT> scrolls;
};

// Counts each button hook that is reached.
class ButtonProbe : public MControlFont {
 public:
  ButtonProbe() : MControlFont("") {}
  void DrawControl(MCanvas&, CRect) override {}
  int OnControlMouseMove(UINT, CPoint p) override { return m_rect.PtInRect(p) ? 1 : 0; }
  int OnControlLButtonDown(UINT, CPoint) override { return Hit("L down"); }
  int OnControlLButtonUp(UINT, CPoint) override { return Hit("L up"); }
  int OnControlLButtonDblClk(UINT, CPoint) override { return Hit("L double"); }
  int OnControlRButtonDown(UINT, CPoint) override { return Hit("R down"); }
  int OnControlRButtonUp(UINT, CPoint) override { return Hit("R up"); }
  int OnControlRButtonDblClk(UINT, CPoint) override { return Hit("R double"); }
  std::vector<std::string> hooks;

 private:
  int Hit(const char* hook) {
    hooks.push_back(hook);
    return 1;
  }
};

// Created only inside panels.
class PanelOnlyProbe : public Probe {};

class TestPanel : public MPanel {
 public:
  explicit TestPanel(int visible) : MPanel(visible) {}
};

}  // namespace

// A test-only control joins the factory exactly as a library control does.
LUMO_REGISTER_CONTROL(Probe, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs&) -> MControl* { return new Probe(); })
LUMO_REGISTER_CONTROL(ButtonProbe, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs&) -> MControl* { return new ButtonProbe(); })
LUMO_REGISTER_CONTROL(PanelOnlyProbe, FACTORY_PANEL,
                      [](const ControlArgs&) -> MControl* { return new PanelOnlyProbe(); })
LUMO_REGISTER_CONTROL(TestPanel, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new TestPanel(a.visible); })

namespace {

class ToolkitRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd = toolkit_test::CreateShown(dlg, 400, 300);
    button = MakeButton(1001, CRect(20, 20, 120, 52));
    ASSERT_NE(button, nullptr);
  }
  void TearDown() override { dlg.DestroyWindow(); }
  MButton* MakeButton(UINT id, CRect r) {
    auto* b = static_cast<MButton*>(dlg.CreateControl("MButton", id, r, "Button", 1, 1));
    if (b) b->SetImage("btn_demo.png", 4);
    return b;
  }
  std::vector<UINT> Codes(UINT id) const {
    std::vector<UINT> out;
    for (const auto& n : dlg.notes) {
      if (n.id == id) out.push_back(n.code);
    }
    return out;
  }
  RecordingDialog dlg;
  HWND hwnd = nullptr;
  MButton* button = nullptr;
};

}  // namespace

TEST_F(ToolkitRoutingTest, PressAndReleaseInsideAButtonNotifiesPressThenClick) {
  Headless::Click(hwnd, 50, 30);
  EXPECT_EQ(Codes(1001), (std::vector<UINT>{NOTIFY_LBUTTONDOWN, NOTIFY_CLICK}));
}

TEST_F(ToolkitRoutingTest, ReleaseCountsOnlyWhereThePointerEnds) {
  struct Case {
    const char* name;
    std::vector<CPoint> path;  // moves between press at (50,30) and release at the last point
    std::vector<UINT> codes;
  } cases[] = {
      {"out and released outside", {{200, 200}}, {NOTIFY_LBUTTONDOWN}},
      {"out and back in", {{200, 200}, {60, 40}}, {NOTIFY_LBUTTONDOWN, NOTIFY_CLICK}},
  };
  for (const Case& c : cases) {
    dlg.notes.clear();
    Headless::MouseMove(hwnd, 50, 30);
    Headless::MouseDown(hwnd, Headless::kLeft, 50, 30);
    for (CPoint p : c.path) {
      Headless::MouseMove(hwnd, p.x, p.y, 0);
      // The press is captured by the button: it stays pressed while the pointer is away.
      EXPECT_EQ(button->GetState(), 2) << c.name;
    }
    Headless::MouseUp(hwnd, Headless::kLeft, c.path.back().x, c.path.back().y, 0, 0);
    EXPECT_EQ(Codes(1001), c.codes) << c.name;
    Headless::MouseMove(hwnd, 300, 250);
  }
}

TEST_F(ToolkitRoutingTest, DisabledButtonShowsItsDisabledFrameAndSendsNothing) {
  button->SetEnabled(0);
  Headless::Click(hwnd, 50, 30);
  EXPECT_TRUE(dlg.notes.empty());
  cairo_surface_t* shot = Headless::Snapshot(hwnd);
  EXPECT_EQ(toolkit_test::Pixel(shot, 30, 45), LumoDemo::kButtonFrameColors[3]);
}

TEST_F(ToolkitRoutingTest, DoubleClickWithoutTheFlagIsASecondPress) {
  Headless::MouseMove(hwnd, 50, 30);
  Headless::MouseDown(hwnd, Headless::kLeft, 50, 30, 0, 1000);
  Headless::MouseUp(hwnd, Headless::kLeft, 50, 30, 0, 1050);
  Headless::MouseDown(hwnd, Headless::kLeft, 50, 30, 0, 1150);
  Headless::MouseUp(hwnd, Headless::kLeft, 50, 30, 0, 1200);
  EXPECT_EQ(dlg.Count(1001, NOTIFY_CLICK), 2);
  EXPECT_EQ(dlg.Count(1001, NOTIFY_LBUTTONDOWN), 2);
}

TEST_F(ToolkitRoutingTest, DoubleClickReachesControlsThatAskForIt) {
  auto* probe = static_cast<Probe*>(dlg.CreateControl("Probe", 7, CRect(200, 100, 300, 200), "", 1, 1));
  ASSERT_NE(probe, nullptr);
  probe->SetDblClk(1);
  probe->SetDblClkNotify(1);
  struct Case {
    uint32_t gapMs;
    int doubles;
  } cases[] = {{120, 1}, {900, 0}};
  uint32_t t = 5000;
  for (const Case& c : cases) {
    probe->doubles = 0;
    probe->downs = 0;
    dlg.notes.clear();
    Headless::MouseMove(hwnd, 250, 150);
    Headless::MouseDown(hwnd, Headless::kLeft, 250, 150, 0, t);
    Headless::MouseUp(hwnd, Headless::kLeft, 250, 150, 0, t + 10);
    Headless::MouseDown(hwnd, Headless::kLeft, 250, 150, 0, t + c.gapMs);
    Headless::MouseUp(hwnd, Headless::kLeft, 250, 150, 0, t + c.gapMs + 10);
    t += 10000;
    EXPECT_EQ(probe->doubles, c.doubles) << "gap " << c.gapMs;
    EXPECT_EQ(probe->downs, 2 - c.doubles) << "gap " << c.gapMs;
    EXPECT_EQ(dlg.Count(7, NOTIFY_DBLCLK), c.doubles) << "gap " << c.gapMs;
  }
}

TEST_F(ToolkitRoutingTest, EachButtonReachesItsOwnHooksOnTheWindowAndInsideAPanel) {
  auto* direct = static_cast<ButtonProbe*>(dlg.CreateControl("ButtonProbe", 90, CRect(200, 20, 260, 60), "", 1, 1));
  auto* panel = static_cast<TestPanel*>(dlg.CreateControl("TestPanel", 91, CRect(200, 100, 380, 200), "", 1, 1));
  ASSERT_NE(direct, nullptr);
  ASSERT_NE(panel, nullptr);
  auto* nested =
      static_cast<ButtonProbe*>(panel->CreateControl("ButtonProbe", 92, CRect(220, 120, 280, 160), "", 1, 1));
  ASSERT_NE(nested, nullptr);
  struct Target {
    const char* name;
    ButtonProbe* probe;
    CPoint at;
  } targets[] = {{"on the window", direct, {230, 40}}, {"inside a panel", nested, {250, 140}}};
  struct Case {
    int button;
    int dblClk;  // the control asks for double clicks
    std::vector<std::string> hooks;
  } cases[] = {
      {Headless::kLeft, 0, {"L down", "L up", "L down", "L up"}},
      {Headless::kRight, 0, {"R down", "R up", "R down", "R up"}},
      {Headless::kLeft, 1, {"L down", "L up", "L double", "L up"}},
      {Headless::kRight, 1, {"R down", "R up", "R double", "R up"}},
  };
  uint32_t t = 20000;
  for (const Target& target : targets) {
    for (const Case& c : cases) {
      target.probe->hooks.clear();
      target.probe->SetDblClk(c.dblClk);
      Headless::MouseMove(hwnd, target.at.x, target.at.y);
      Headless::MouseDown(hwnd, c.button, target.at.x, target.at.y, 0, t);
      Headless::MouseUp(hwnd, c.button, target.at.x, target.at.y, 0, t + 10);
      Headless::MouseDown(hwnd, c.button, target.at.x, target.at.y, 0, t + 100);
      Headless::MouseUp(hwnd, c.button, target.at.x, target.at.y, 0, t + 110);
      t += 10000;
      EXPECT_EQ(target.probe->hooks, c.hooks)
          << target.name << ", button " << c.button << ", double clicks " << (c.dblClk ? "on" : "off");
    }
  }
}

TEST_F(ToolkitRoutingTest, TabVisitsVisibleEnabledTabStopsInCreationOrderAndWraps) {
  MButton* b[5];
  for (int i = 0; i < 5; ++i) {
    b[i] = MakeButton(2000 + i, CRect(20 + 70 * i, 100, 80 + 70 * i, 130));
    ASSERT_NE(b[i], nullptr);
  }
  b[0]->SetTabStop(1);
  b[1]->SetTabStop(1);
  b[1]->SetVisible(0);
  b[2]->SetTabStop(1);
  b[2]->SetEnabled(0);
  b[3]->SetTabStop(1);
  // b[4] is no tab stop.
  PaintManager& pm = dlg.GetPaintManager();
  std::vector<MControl*> order;
  for (int i = 0; i < 3; ++i) {
    Headless::KeyDown(hwnd, VK_TAB);
    order.push_back(pm.GetFocusControl());
  }
  EXPECT_EQ(order, (std::vector<MControl*>{b[0], b[3], b[0]}));
  Headless::KeyDown(hwnd, VK_TAB, Headless::kShift);
  EXPECT_EQ(pm.GetFocusControl(), b[3]);
  EXPECT_TRUE(b[3]->IsFocused());
  EXPECT_FALSE(b[0]->IsFocused());
}

TEST_F(ToolkitRoutingTest, AcceleratorKeyIsTakenAndReported) {
  auto* probe = static_cast<Probe*>(dlg.CreateControl("Probe", 8, CRect(200, 100, 300, 200), "", 1, 1));
  ASSERT_NE(probe, nullptr);
  probe->SetAccelerator('K', VK_CONTROL);
  probe->SetKeyNotify(1);
  Headless::KeyDown(hwnd, 'K');
  EXPECT_EQ(dlg.Count(8, NOTIFY_KEYDOWN), 1) << "not taken: reported once as unhandled";
  dlg.notes.clear();
  Headless::KeyDown(hwnd, 'K', Headless::kControl);
  ASSERT_EQ(dlg.Count(8, NOTIFY_KEYDOWN), 1);
  EXPECT_EQ(dlg.notes.back().wParam, WPARAM('K'));
  EXPECT_EQ(dlg.notes.back().lParam, LPARAM(VK_CONTROL));
}

TEST_F(ToolkitRoutingTest, ScrolledPanelShiftsPointsExceptForItsScrollBars) {
  auto* panel = static_cast<TestPanel*>(dlg.CreateControl("TestPanel", 50, CRect(0, 100, 200, 200), "", 1, 1));
  ASSERT_NE(panel, nullptr);
  auto* content = static_cast<Probe*>(panel->CreateControl("Probe", 51, CRect(0, 250, 150, 300), "", 1, 1));
  auto* bar = static_cast<Probe*>(panel->CreateControl("Probe", 2, CRect(150, 100, 190, 200), "", 1, 1));
  ASSERT_NE(content, nullptr);
  ASSERT_NE(bar, nullptr);
  panel->SetVirtualHeight(300);  // 200 pixels more than the panel
  MScroll* vbar = panel->GetScrollVertical();
  EXPECT_TRUE(vbar->IsVisible());
  vbar->SetScrollCurrentPos(vbar->GetScrollMaxRange() / 2);  // scrolled by 100
  EXPECT_EQ(panel->GetScrollOffset(), CPoint(0, 100));
  Headless::MouseMove(hwnd, 50, 160);
  EXPECT_EQ(content->lastMove, CPoint(50, 260));
  Headless::MouseMove(hwnd, 160, 160);
  EXPECT_EQ(bar->lastMove, CPoint(160, 160)) << "id 2 gets the untranslated point";
  EXPECT_EQ(dlg.GetControl(51), content) << "children of panels are found from the window";
}

TEST_F(ToolkitRoutingTest, RemovalTakesAChildOutOfEitherListAndForgetsThePointerOnIt) {
  auto* panel = static_cast<TestPanel*>(dlg.CreateControl("TestPanel", 70, CRect(200, 100, 380, 280), "", 1, 1));
  ASSERT_NE(panel, nullptr);
  MControl* panelChild = panel->CreateControl("Probe", 71, CRect(330, 200, 370, 240), "", 1, 1);
  ASSERT_NE(panelChild, nullptr);
  struct Owner {
    const char* name;
    std::function<MControl*(bool area, UINT id, CRect r)> create;
    std::function<int(MControl*)> remove;
    UINT firstId;
    CRect at;
    MControl* foreign;  // a control of the other owner
  } owners[] = {
      {"window",
       [&](bool area, UINT id, CRect r) {
         return area ? dlg.CreateArea("Probe", id, r, "", 1, 1) : dlg.CreateControl("Probe", id, r, "", 1, 1);
       },
       [&](MControl* c) { return dlg.GetPaintManager().RemoveControl(c); }, 300, CRect(20, 120, 120, 180), panelChild},
      {"panel",
       [&](bool area, UINT id, CRect r) {
         return area ? panel->CreateArea("Probe", id, r, "", 1, 1) : panel->CreateControl("Probe", id, r, "", 1, 1);
       },
       [&](MControl* c) { return panel->RemoveControl(c); }, 400, CRect(220, 120, 320, 180), button},
  };
  for (const Owner& owner : owners) {
    MControl* area = owner.create(true, owner.firstId, owner.at);
    MControl* control = owner.create(false, owner.firstId + 1, owner.at);
    ASSERT_NE(area, nullptr) << owner.name;
    ASSERT_NE(control, nullptr) << owner.name;
    EXPECT_EQ(owner.remove(owner.foreign), 0) << owner.name << ": not its child";
    EXPECT_EQ(dlg.GetControl(owner.foreign->GetControlID()), owner.foreign) << owner.name;
    EXPECT_EQ(owner.remove(nullptr), 0) << owner.name;

    EXPECT_EQ(owner.remove(area), 1) << owner.name << ": an area";
    EXPECT_EQ(dlg.GetControl(owner.firstId), nullptr) << owner.name;
    EXPECT_EQ(dlg.GetControl(owner.firstId + 1), control) << owner.name << ": the control stays";

    // The pointer rests on the control with the left button down: the window (hover) or the panel
    // (hot child) holds a pointer to it when it goes.
    CPoint p(owner.at.left + 10, owner.at.top + 10);
    Headless::MouseMove(hwnd, p.x, p.y);
    Headless::MouseDown(hwnd, Headless::kLeft, p.x, p.y);
    EXPECT_EQ(owner.remove(control), 1) << owner.name << ": a control";
    EXPECT_EQ(dlg.GetControl(owner.firstId + 1), nullptr) << owner.name;
    Headless::MouseMove(hwnd, p.x + 5, p.y + 5);
    Headless::MouseUp(hwnd, Headless::kLeft, p.x + 5, p.y + 5);
    Headless::MouseMove(hwnd, 5, 5);
  }
}

TEST_F(ToolkitRoutingTest, PanelWhoseChildrenOverflowShowsNoScrollBar) {
  auto* panel = static_cast<TestPanel*>(dlg.CreateControl("TestPanel", 60, CRect(0, 100, 200, 200), "", 1, 1));
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->CreateControl("Probe", 61, CRect(0, 100, 500, 900), "", 1, 1), nullptr);
  EXPECT_FALSE(panel->GetScrollVertical()->IsVisible());
  EXPECT_FALSE(panel->GetScrollHorizontal()->IsVisible());
  EXPECT_EQ(panel->GetScrollOffset(), CPoint(0, 0));
}

TEST_F(ToolkitRoutingTest, FactoryCreatesKnownClassesOnlyWhereTheyBelong) {
  struct Case {
    const char* cls;
    bool window;
    bool panel;
  } cases[] = {{"MButton", true, true},      {"mbutton", false, false},       {"", false, false},
               {"NoSuchCtrl", false, false}, {"PanelOnlyProbe", false, true}, {"CArea", true, true}};
  auto* panel = static_cast<TestPanel*>(dlg.CreateControl("TestPanel", 70, CRect(0, 0, 10, 10), "", 1, 1));
  ASSERT_NE(panel, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(dlg.CreateControl(c.cls, 71, CRect(0, 0, 5, 5), "", 1, 1) != nullptr, c.window) << c.cls;
    EXPECT_EQ(panel->CreateControl(c.cls, 72, CRect(0, 0, 5, 5), "", 1, 1) != nullptr, c.panel) << c.cls;
  }
  EXPECT_FALSE(dlg.CreateControl("MText", 73, CRect(0, 0, 5, 5), "t", 1, 1)->IsEnabled()) << "MText is always disabled";
}

TEST_F(ToolkitRoutingTest, HoverRepaintsOnlyTheControlConcerned) {
  Headless::Snapshot(hwnd);
  int before = Headless::PaintCount(hwnd);
  Headless::MouseMove(hwnd, 50, 30);
  Headless::Pump();
  EXPECT_EQ(Headless::PaintCount(hwnd), before + 1);
  EXPECT_EQ(Headless::LastPaintRect(hwnd), button->GetRect());
}

TEST_F(ToolkitRoutingTest, VisibilityChangesRepaintOnlyWhenTheyChangeSomething) {
  Headless::Snapshot(hwnd);
  int before = Headless::PaintCount(hwnd);
  button->SetVisible(1);
  Headless::Pump();
  EXPECT_EQ(Headless::PaintCount(hwnd), before) << "same value: nothing happens";
  button->SetVisible(0);
  Headless::Pump();
  EXPECT_EQ(Headless::PaintCount(hwnd), before + 1);
  EXPECT_EQ(Headless::LastPaintRect(hwnd), button->GetRect()) << "hiding repaints what the control covered";
}

TEST_F(ToolkitRoutingTest, UnknownCursorNameLeavesTheCursorAlone) {
  EXPECT_EQ(button->SetCursorEx("hand"), 1);
  EXPECT_EQ(button->GetCursorId(), IDC_HAND);
  EXPECT_EQ(button->SetCursorEx("pointer-of-doom"), 0);
  EXPECT_EQ(button->GetCursorId(), IDC_HAND);
}

TEST_F(ToolkitRoutingTest, WheelStepsAreWholeNotches) {
  auto* probe = static_cast<Probe*>(dlg.CreateControl("Probe", 9, CRect(200, 100, 300, 200), "", 1, 1));
  ASSERT_NE(probe, nullptr);
  struct Case {
    int delta;
    std::vector<UINT> directions;
  } cases[] = {{60, {}}, {119, {}}, {120, {0}}, {-240, {1, 1}}};
  for (const Case& c : cases) {
    probe->scrolls.clear();
    Headless::MouseMove(hwnd, 250, 150);
    Headless::Wheel(hwnd, c.delta, 250, 150);
    EXPECT_EQ(probe->scrolls, c.directions) << "delta " << c.delta;
  }
}

TEST_F(ToolkitRoutingTest, DisabledWindowTakesNoInput) {
  EnableWindow(hwnd, 0);
  Headless::Click(hwnd, 50, 30);
  EXPECT_TRUE(dlg.notes.empty());
  EnableWindow(hwnd, 1);
  Headless::Click(hwnd, 50, 30);
  EXPECT_EQ(dlg.Count(1001, NOTIFY_CLICK), 1);
}

TEST_F(ToolkitRoutingTest, PressOnAnEmptyAreaDragsTheWindowWhenAllowed) {
  struct Case {
    int drag;
    CPoint expectedTopLeft;
  } cases[] = {{0, {100, 100}}, {1, {130, 120}}};
  uint32_t t = 1000;
  for (const Case& c : cases) {
    dlg.MoveWindow(100, 100, 400, 300);
    dlg.EnableWndDrag(c.drag);
    Headless::MouseMove(hwnd, 300, 250);
    Headless::MouseDown(hwnd, Headless::kLeft, 300, 250, 0, t += 5000);  // far apart: no double click
    Headless::MouseMove(hwnd, 330, 270);
    Headless::MouseUp(hwnd, Headless::kLeft, 300, 250);
    CRect r;
    dlg.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), c.expectedTopLeft) << "drag " << c.drag;
  }
  // A press on a control never drags.
  dlg.MoveWindow(100, 100, 400, 300);
  Headless::Click(hwnd, 50, 30);
  EXPECT_FALSE(Headless::IsMoveDragActive(hwnd));
}

TEST_F(ToolkitRoutingTest, ControlTimersStartAt17AndAvoidTheManagersIds) {
  PaintManager& pm = dlg.GetPaintManager();
  EXPECT_EQ(pm.SetTimer(button, 1, 1000), 17u);
  EXPECT_EQ(pm.SetTimer(button, 2, 1000), 18u);
  EXPECT_EQ(pm.SetTimer(button, 1, 1000), 0u) << "a running key is not re-armed";
  pm.KillTimer(button, 1);
  EXPECT_EQ(pm.SetTimer(button, 1, 1000), 17u) << "a killed key comes back with its id";
  std::vector<UINT> ids;
  for (UINT key = 10; key < 300; ++key) {
    UINT id = pm.SetTimer(button, key, 1000);
    if (id) ids.push_back(id);
  }
  for (UINT reserved : {0u, 66u, 88u, 99u}) {
    EXPECT_EQ(std::count(ids.begin(), ids.end(), reserved), 0) << reserved;
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "no id handed out twice";
  EXPECT_EQ(ids.size(), 239u - 3u - 2u) << "every free id below 240 is used once";
}

TEST_F(ToolkitRoutingTest, ControlTimerTicksReachTheControl) {
  auto* probe = static_cast<Probe*>(dlg.CreateControl("Probe", 10, CRect(200, 100, 300, 200), "", 1, 1));
  ASSERT_NE(probe, nullptr);
  dlg.GetPaintManager().SetTimer(probe, 1, 5);
  EXPECT_TRUE(Headless::PumpUntil([&] { return probe->ticks >= 2; }, 2000));
}

TEST_F(ToolkitRoutingTest, AnimationTimerSleepsWhileNothingAnimates) {
  PaintManager& pm = dlg.GetPaintManager();
  dlg.SetMTimer(10);
  EXPECT_TRUE(Headless::PumpUntil([&] { return pm.IsMTimerParked(); }, 1000)) << "no animated control";
  auto* probe = static_cast<Probe*>(dlg.CreateControl("Probe", 11, CRect(200, 100, 300, 200), "", 1, 1));
  ASSERT_NE(probe, nullptr);
  probe->AddMTimer();
  probe->SetRunTimer(1);
  EXPECT_FALSE(pm.IsMTimerParked());
  EXPECT_TRUE(Headless::PumpUntil([&] { return probe->ticks >= 3; }, 2000));
  probe->SetVisible(0);
  EXPECT_TRUE(Headless::PumpUntil([&] { return pm.IsMTimerParked(); }, 1000)) << "hidden: no ticks";
  int ticks = probe->ticks;
  probe->SetVisible(1);
  EXPECT_TRUE(Headless::PumpUntil([&] { return probe->ticks > ticks; }, 2000)) << "shown again: ticks resume";
}

TEST_F(ToolkitRoutingTest, TooltipAppearsAfterTheHoverTime) {
  button->SetTooltip("Tip text");
  Headless::MouseMove(hwnd, 50, 30);
  Headless::Pump();
  EXPECT_EQ(Headless::TooltipText(hwnd), "");
  EXPECT_TRUE(Headless::PumpUntil([&] { return Headless::TooltipText(hwnd) == "Tip text"; }, 2000));
  Headless::MouseMove(hwnd, 300, 250);
  EXPECT_EQ(Headless::TooltipText(hwnd), "");
}

TEST_F(ToolkitRoutingTest, CaretIsDrawnAndBlinks) {
  PaintManager& pm = dlg.GetPaintManager();
  const uint32_t kCaret = 0xFFFF00FF;
  pm.CreateCaret(button, CRect(200, 200, 202, 216), Color(kCaret));
  EXPECT_EQ(pm.GetCurrentCaretObject(), button);
  EXPECT_EQ(toolkit_test::Pixel(Headless::Snapshot(hwnd), 200, 205), kCaret);
  EXPECT_TRUE(
      Headless::PumpUntil([&] { return toolkit_test::Pixel(Headless::Snapshot(hwnd), 200, 205) != kCaret; }, 2000))
      << "the blink turns it off";
  EXPECT_TRUE(
      Headless::PumpUntil([&] { return toolkit_test::Pixel(Headless::Snapshot(hwnd), 200, 205) == kCaret; }, 2000))
      << "and on again";
  pm.DestroyCaret();
  EXPECT_NE(toolkit_test::Pixel(Headless::Snapshot(hwnd), 200, 205), kCaret);
  EXPECT_EQ(pm.GetCurrentCaretObject(), nullptr);
}

TEST_F(ToolkitRoutingTest, WheelOverATallPanelScrollsItWithinItsRange) {
  auto* panel = static_cast<TestPanel*>(dlg.CreateControl("TestPanel", 80, CRect(0, 100, 200, 200), "", 1, 1));
  ASSERT_NE(panel, nullptr);
  panel->SetVirtualHeight(300);
  MScroll* bar = panel->GetScrollVertical();
  Headless::MouseMove(hwnd, 50, 150);
  Headless::Wheel(hwnd, -3 * WHEEL_DELTA, 50, 150);  // towards the user: down
  EXPECT_EQ(bar->GetScrollCurrentPos(), 3 * bar->GetScrollStep());
  Headless::Wheel(hwnd, 10 * WHEEL_DELTA, 50, 150);
  EXPECT_EQ(bar->GetScrollCurrentPos(), 0) << "clamped at the top";
  panel->SetEnableScroll(0);
  Headless::Wheel(hwnd, -WHEEL_DELTA, 50, 150);
  EXPECT_EQ(bar->GetScrollCurrentPos(), 0) << "scrolling disabled";
}
