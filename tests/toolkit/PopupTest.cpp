// Pop-up windows, balloon and key tips, the loading window and the drop shadow: closing, input
// taken from other windows, colour keys, the balloon's timer, shadow settings and following.
#include <glib.h>

#include <functional>

#include "ToolkitFixture.h"

using namespace LumoUI;

namespace {

// Records what a pop-up reports to its parent object.
class ParentObject : public MObject {
 public:
  struct Note {
    UINT id;
    UINT code;
    WPARAM wParam;
  };
  std::vector<Note> notes;
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM) override {
    notes.push_back({id, code, wParam});
    return 5;
  }
};

// A pop-up with one button that reports its clicks to the parent object.
class ButtonPopup : public MPopupWnd {
 public:
  void InitUI(CRect) override { CreateControl("MButton", 1, CRect(10, 10, 90, 40), "Pick", 1, 1); }
  LRESULT OnMessage(UINT id, UINT code, WPARAM, LPARAM) override {
    if (id == 1 && code == NOTIFY_CLICK) SendMessageToParent(NOTIFY_CLICK, 42, 0);
    return 0;
  }
};

HWND ShowPopup(MPopupWnd& popup, HWND owner, CRect rect) {
  HWND h = popup.Create(owner, "popup", WS_POPUP, 0, rect);
  popup.ShowWindow(SW_SHOW);
  Headless::Pump();
  return h;
}

}  // namespace

TEST(PopupWindow, ClosesOnOutsidePressEscapeAndFocusLossButNotOnAPressInside) {
  struct Case {
    const char* name;
    std::function<void(HWND popup, HWND owner)> act;
    bool closes;
  } cases[] = {
      {"press inside on no control", [](HWND p, HWND) { Headless::Click(p, 95, 70); }, false},
      {"press on its button", [](HWND p, HWND) { Headless::Click(p, 20, 20); }, false},
      {"press on the owner", [](HWND, HWND o) { Headless::Click(o, 5, 5); }, true},
      {"Escape", [](HWND p, HWND) { Headless::KeyDown(p, VK_ESCAPE); }, true},
      {"Escape given to the owner", [](HWND, HWND o) { Headless::KeyDown(o, VK_ESCAPE); }, true},
      {"focus lost", [](HWND p, HWND) { Headless::Activate(p, false); }, true},
  };
  for (const Case& c : cases) {
    toolkit_test::RecordingDialog owner;
    HWND o = toolkit_test::CreateShown(owner, 300, 200);
    ButtonPopup popup;
    HWND p = ShowPopup(popup, o, CRect(200, 200, 300, 280));
    CRect before;
    popup.GetWindowRect(&before);
    c.act(p, o);
    Headless::Pump();
    EXPECT_EQ(IsWindow(p) != 0, !c.closes) << c.name;
    if (!c.closes) {
      CRect after;
      popup.GetWindowRect(&after);
      EXPECT_EQ(after, before) << c.name << ": a press on a pop-up never drags it";
    }
    popup.DestroyWindow();
    owner.DestroyWindow();
  }
}

TEST(PopupWindow, ReportsToItsParentObjectWithIdZero) {
  toolkit_test::SkinRoot();
  ParentObject parent;
  ButtonPopup popup;
  popup.SetParent(&parent);
  HWND p = ShowPopup(popup, nullptr, CRect(0, 0, 100, 80));
  Headless::Click(p, 20, 20);
  ASSERT_EQ(parent.notes.size(), 1u);
  EXPECT_EQ(parent.notes[0].id, 0u);
  EXPECT_EQ(parent.notes[0].code, NOTIFY_CLICK);
  EXPECT_EQ(parent.notes[0].wParam, 42u);
  popup.SetParent(nullptr);
  EXPECT_EQ(popup.SendMessageToParent(NOTIFY_CLICK, 0, 0), 0) << "no parent: nothing called";
  popup.DestroyWindow();
}

TEST(PopupWindow, ColourKeyPixelsBecomeTransparentAndAnAlphaBelow255WinsOverTheKey) {
  toolkit_test::SkinRoot();
  struct Case {
    COLORREF key;
    int alpha;
    bool holes;
  } cases[] = {{0xF1F1F1, 255, true}, {RGB(10, 20, 30), 255, false}, {0xF1F1F1, 200, false}, {0xFFFFFF, 255, false}};
  for (const Case& c : cases) {
    MPopupWnd popup;
    HWND p = popup.Create(nullptr, "keyed", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 60, 40));
    ASSERT_NE(p, nullptr);
    popup.GetPaintManager().SetBackColor(RGB(0xF1, 0xF1, 0xF1), RGB(0xF1, 0xF1, 0xF1));
    popup.SetBackTranslucent(c.key, c.alpha);
    popup.InvalidateRect(nullptr, 0);
    cairo_surface_t* shot = Headless::Snapshot(p);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(toolkit_test::Alpha(toolkit_test::Pixel(shot, 30, 20)) == 0, c.holes)
        << "key " << std::hex << c.key << " alpha " << std::dec << c.alpha;
    popup.DestroyWindow();
  }
}

TEST(AirBladder, IdenticalMessageKeepsTheHideTimerAChangedOneRestartsIt) {
  toolkit_test::RecordingDialog owner;
  HWND o = toolkit_test::CreateShown(owner, 300, 200);
  struct Case {
    const char* name;
    CString secondText;
    bool restarted;
  } cases[] = {{"same text", "Saved", false}, {"other text", "Saved again", true}};
  for (const Case& c : cases) {
    MAirBladder balloon;
    ASSERT_EQ(balloon.Create(o), 1);
    balloon.SetHideDelay(800);
    EXPECT_EQ(balloon.SetAirBladderMsg("Saved", CPoint(100, 100), AIRBLADDER_LEFT, AIRBLADDER_MODE_NONE), 1);
    EXPECT_TRUE(balloon.IsWindowVisible());
    Headless::PumpFor(400);
    EXPECT_EQ(balloon.SetAirBladderMsg(c.secondText, CPoint(100, 100), AIRBLADDER_LEFT, AIRBLADDER_MODE_NONE),
              c.restarted ? 1 : 0)
        << c.name;
    // 400 + 550 ms: past the first timer's end (800), before a restarted one's (1200).
    Headless::PumpFor(550);
    EXPECT_EQ(balloon.IsWindowVisible() != 0, c.restarted) << c.name;
    Headless::PumpUntil([&] { return !balloon.IsWindowVisible(); }, 2000);
    EXPECT_FALSE(balloon.IsWindowVisible()) << c.name << ": the balloon hides itself";
    EXPECT_EQ(balloon.SetAirBladderMsg(c.secondText, CPoint(100, 100), AIRBLADDER_LEFT, AIRBLADDER_MODE_NONE), 1)
        << c.name << ": once hidden, the same message shows again";
    EXPECT_TRUE(balloon.IsWindowVisible()) << c.name;
  }
  owner.DestroyWindow();
}

TEST(AirBladder, StaysWithoutTimerCountsLinesAndSitsByItsPoint) {
  toolkit_test::SkinRoot();
  struct Case {
    AIRBLADDER_TYPE type;
    const char* text;
    int lines;
  } cases[] = {{AIRBLADDER_LEFT, "one", 1},      {AIRBLADDER_CENTER, "one\ntwo", 2},
               {AIRBLADDER_RIGHT, "a\nb\nc", 3}, {AIRBLADDER_ABOVE, "up", 1},
               {AIRBLADDER_STAY, "stays", 1},    {static_cast<AIRBLADDER_TYPE>(99), "bad type", 1}};
  for (const Case& c : cases) {
    MAirBladder balloon;
    ASSERT_EQ(balloon.Create(nullptr), 1);
    balloon.SetHideDelay(50);
    const CPoint pt(500, 400);
    balloon.SetAirBladderMsg(c.text, pt, c.type, AIRBLADDER_MODE_NONE);
    EXPECT_EQ(balloon.GetLineCount(), c.lines) << c.text;
    CRect r;
    balloon.GetWindowRect(&r);
    EXPECT_GE(pt.x, r.left) << c.text;
    EXPECT_LE(pt.x, r.right) << c.text;
    EXPECT_EQ(c.type == AIRBLADDER_ABOVE ? r.bottom : r.top, pt.y) << c.text;
    Headless::PumpFor(120);
    EXPECT_EQ(balloon.IsWindowVisible() != 0, c.type == AIRBLADDER_STAY) << c.text;
    cairo_surface_t* shot = Headless::Snapshot(balloon.GetSafeHwnd());
    if (c.type == AIRBLADDER_STAY) {
      ASSERT_NE(shot, nullptr);
      EXPECT_GT(toolkit_test::Alpha(toolkit_test::Pixel(shot, r.Width() / 2, r.Height() / 2)), 200) << c.text;
    }
  }
}

TEST(AirBladder, DialogMakesOneBalloonAndEmptyTextHidesIt) {
  toolkit_test::RecordingDialog dlg;
  toolkit_test::CreateShown(dlg, 300, 200);
  EXPECT_EQ(dlg.SetAirBladderMsg("Hello", CPoint(120, 300), AIRBLADDER_CENTER), 1);
  MAirBladder* first = dlg.GetAirBladder();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsWindowVisible());
  dlg.SetAirBladderMsg("Again", CPoint(120, 300), AIRBLADDER_CENTER);
  EXPECT_EQ(dlg.GetAirBladder(), first);
  dlg.SetAirBladderMsg("", CPoint(), AIRBLADDER_CENTER);
  EXPECT_FALSE(first->IsWindowVisible());
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.SetAirBladderMsg("late", CPoint(), AIRBLADDER_CENTER), 0) << "no window: nothing shown";
}

TEST(Shadow, SettersRejectOutOfRangeValuesAndKeepThePreviousOnes) {
  toolkit_test::SkinRoot();
  MShadow shadow;
  struct Case {
    const char* name;
    std::function<int(MShadow&)> set;
    int accepted;
  } cases[] = {
      {"size 40", [](MShadow& s) { return s.SetSize(40); }, 0},
      {"size -36", [](MShadow& s) { return s.SetSize(-36); }, 0},
      {"size 35", [](MShadow& s) { return s.SetSize(35); }, 1},
      {"sharpness -1", [](MShadow& s) { return s.SetSharpness(-1); }, 0},
      {"sharpness 36", [](MShadow& s) { return s.SetSharpness(36); }, 0},
      {"sharpness 0", [](MShadow& s) { return s.SetSharpness(0); }, 1},
      {"darkness 256", [](MShadow& s) { return s.SetDarkness(256); }, 0},
      {"darkness -1", [](MShadow& s) { return s.SetDarkness(-1); }, 0},
      {"darkness 255", [](MShadow& s) { return s.SetDarkness(255); }, 1},
      {"offset x 36", [](MShadow& s) { return s.SetPosition(36, 0); }, 0},
      {"offset y -36", [](MShadow& s) { return s.SetPosition(0, -36); }, 0},
      {"offset -35, 35", [](MShadow& s) { return s.SetPosition(-35, 35); }, 1},
  };
  for (const Case& c : cases) {
    int size = shadow.GetSize(), sharp = shadow.GetSharpness(), dark = shadow.GetDarkness();
    CPoint off = shadow.GetOffset();
    EXPECT_EQ(c.set(shadow), c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_EQ(shadow.GetSize(), size) << c.name;
      EXPECT_EQ(shadow.GetSharpness(), sharp) << c.name;
      EXPECT_EQ(shadow.GetDarkness(), dark) << c.name;
      EXPECT_EQ(shadow.GetOffset(), off) << c.name;
    }
  }
  EXPECT_EQ(shadow.GetSize(), 35);
  EXPECT_EQ(shadow.GetDarkness(), 255);
}

TEST(Shadow, FollowsItsDialogAndFadesOutwards) {
  toolkit_test::RecordingDialog dlg;
  HWND d = toolkit_test::CreateShown(dlg, 200, 100);
  MShadow* shadow = dlg.CreateShadow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(dlg.CreateShadow(), shadow) << "one shadow per dialog";
  EXPECT_FALSE(shadow->IsWindowVisible()) << "hidden until shown";
  shadow->ShowShadow(1);
  EXPECT_TRUE(shadow->IsWindowVisible());
  CRect r;
  shadow->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(100 + 5 - 5, 100 + 5 - 5, 300 + 5 + 5, 200 + 5 + 5)) << "offset 5,5, sharpness 5";
  dlg.MoveWindow(300, 250, 240, 120);
  shadow->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(300, 250, 550, 380));
  cairo_surface_t* shot = Headless::Snapshot(shadow->GetSafeHwnd());
  ASSERT_NE(shot, nullptr);
  // In shadow coordinates the dialog covers (0, 0, 240, 120); the shadow's core is (5, 5, 245, 125).
  int underDialog = toolkit_test::Alpha(toolkit_test::Pixel(shot, 120, 60));
  int core = toolkit_test::Alpha(toolkit_test::Pixel(shot, 242, 60));
  int fading = toolkit_test::Alpha(toolkit_test::Pixel(shot, 247, 60));
  int outside = toolkit_test::Alpha(toolkit_test::Pixel(shot, 249, 129));
  EXPECT_EQ(underDialog, 0) << "the shadow never covers its dialog";
  EXPECT_EQ(core, 150) << "the default darkness";
  EXPECT_LT(fading, core);
  EXPECT_GT(fading, outside);
  dlg.ShowWindow(SW_HIDE);
  EXPECT_FALSE(shadow->IsWindowVisible()) << "hidden with its dialog";
  dlg.ShowWindow(SW_SHOW);
  EXPECT_TRUE(shadow->IsWindowVisible());
  shadow->DisableShadow(1);
  EXPECT_FALSE(shadow->IsWindowVisible());
  dlg.DestroyWindow();
  EXPECT_FALSE(IsWindow(d));
}

TEST(KeyboardTips, SitAboveTheAnchorAndDrawTheirLines) {
  toolkit_test::SkinRoot();
  CKeyboardTips tips;
  ASSERT_EQ(tips.Create(nullptr), 1);
  EXPECT_FALSE(tips.IsWindowVisible());
  tips.ShowTips("Key", "A", "Macro 1", CPoint(600, 500));
  EXPECT_TRUE(tips.IsWindowVisible());
  CRect r;
  tips.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(600 - 95, 400, 600 + 95, 500));
  cairo_surface_t* shot = Headless::Snapshot(tips.GetSafeHwnd());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(toolkit_test::Alpha(toolkit_test::Pixel(shot, 0, 0)), 0) << "rounded corner";
  EXPECT_GT(toolkit_test::Alpha(toolkit_test::Pixel(shot, 95, 50)), 200);
  tips.HideTips();
  EXPECT_FALSE(tips.IsWindowVisible());
}

TEST(LoadingWindow, AnimatesAndClosesFromItsCloseButton) {
  toolkit_test::SkinRoot();
  LoadingWnd loading;
  EXPECT_EQ(loading.LoadAnimateImage("no-such-strip.png", 8), 0);
  ASSERT_EQ(loading.CreateDlg(nullptr, CRect(100, 100, 340, 260)), 1);
  HWND h = loading.GetSafeHwnd();
  EXPECT_TRUE(loading.IsWindowVisible());
  int first = loading.GetFrame();
  EXPECT_TRUE(Headless::PumpUntil([&] { return loading.GetFrame() != first; }, 1000)) << "the spinner turns";
  CPoint close = loading.GetCloseRect().CenterPoint();
  Headless::Click(h, 120, 80);
  Headless::Pump();
  EXPECT_TRUE(IsWindow(h)) << "a press elsewhere does not close it";
  Headless::Click(h, close.x, close.y);
  Headless::Pump();
  EXPECT_FALSE(IsWindow(h));
}

TEST(PopupWindow, ANewDialogTakesTheActivationFromAnOpenPopup) {
  toolkit_test::RecordingDialog owner;
  HWND o = toolkit_test::CreateShown(owner, 300, 200);
  ButtonPopup popup;
  HWND p = ShowPopup(popup, o, CRect(200, 200, 300, 280));
  toolkit_test::RecordingDialog dialog;
  HWND d = toolkit_test::CreateShown(dialog, 200, 100, "opened from the pop-up");
  ASSERT_NE(dialog.CreateControl("MButton", 9, CRect(0, 0, 60, 30), "OK", 1, 1), nullptr);
  Headless::Pump();
  EXPECT_FALSE(IsWindow(p)) << "the pop-up closed";
  Headless::Click(d, 10, 10);
  EXPECT_EQ(dialog.Count(9, NOTIFY_CLICK), 1) << "the new dialog gets its input";
  dialog.DestroyWindow();
  owner.DestroyWindow();
}

TEST(PopupWindow, PopupOpenedFromAPopupTakesTheInputAndGivesItBack) {
  toolkit_test::RecordingDialog owner;
  HWND o = toolkit_test::CreateShown(owner, 300, 200);
  ButtonPopup outer;
  HWND a = ShowPopup(outer, o, CRect(200, 200, 300, 280));
  ButtonPopup inner;
  HWND b = ShowPopup(inner, a, CRect(300, 200, 400, 280));
  EXPECT_TRUE(IsWindow(a)) << "opening the inner pop-up leaves the outer one open";
  Headless::KeyDown(o, VK_ESCAPE);
  Headless::Pump();
  EXPECT_FALSE(IsWindow(b)) << "Escape goes to the innermost pop-up";
  EXPECT_TRUE(IsWindow(a));
  Headless::KeyDown(o, VK_ESCAPE);
  Headless::Pump();
  EXPECT_FALSE(IsWindow(a)) << "then to the outer one";
  owner.DestroyWindow();
}
