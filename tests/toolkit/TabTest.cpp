// MTabCtrl and MTabLayout: layout of the strip, selection by mouse, page switching and reports.
#include <string>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::RecordingDialog;

namespace {

constexpr UINT kTabsId = 70;
constexpr UINT kPageFirst = 71;
constexpr UINT kPageButtonId = 90;
// The tab control covers the strip (30 high, tabs 100 wide) and the page area below it.
constexpr CRect kTabsRect(20, 20, 320, 260);
constexpr CRect kPageRect(20, 60, 320, 260);

// Records, for each selection report, whether each page was visible at that moment.
class PageWatchingDialog : public RecordingDialog {
 public:
  std::vector<MControl*> pages;
  std::vector<std::vector<int>> visibleAtReport;
  LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override {
    if (id == kTabsId && code == NOTIFY_CLICK) {
      std::vector<int> v;
      for (MControl* p : pages) v.push_back(p->IsVisible());
      visibleAtReport.push_back(v);
    }
    return RecordingDialog::OnMessage(id, code, w, l);
  }
};

class TabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd = toolkit_test::CreateShown(dlg, 400, 300);
    tabs = static_cast<MTabCtrl*>(dlg.CreateControl("MTabCtrl", kTabsId, kTabsRect, "", 1, 1));
    ASSERT_NE(tabs, nullptr);
    tabs->SetTabCtrlHeight(30);
    tabs->SetItemWidth(100, 0, 0);
    const char* captions[] = {"Keys", "Light", "Macro"};
    for (int i = 0; i < 3; ++i) {
      MControl* page = tabs->CreatePanel("MTabLayout", kPageFirst + i, kPageRect);
      ASSERT_NE(page, nullptr);
      dlg.pages.push_back(page);
      tabs->InsertItem(kPageFirst + i, captions[i], nullptr, page, -1, 0);
    }
    auto* panel = static_cast<MPanel*>(dlg.pages[1]);
    ASSERT_NE(panel->CreateControl("MButton", kPageButtonId, CRect(40, 80, 140, 112), "In page", 1, 1), nullptr);
    tabs->SetSelectItem(0);
    dlg.notes.clear();
    dlg.visibleAtReport.clear();
  }
  void TearDown() override { dlg.DestroyWindow(); }

  void ClickTab(int index) {
    CRect r = tabs->GetItemInfo(index)->rect;
    Headless::MouseMove(hwnd, r.left + 10, r.top + 10);
    Headless::Click(hwnd, r.left + 10, r.top + 10);
  }
  std::vector<int> Visible() const {
    std::vector<int> v;
    for (MControl* p : dlg.pages) v.push_back(p->IsVisible());
    return v;
  }

  PageWatchingDialog dlg;
  HWND hwnd = nullptr;
  MTabCtrl* tabs = nullptr;
};

}  // namespace

TEST_F(TabTest, ClickingATabShowsItsPageAndReportsBeforeTheSwitch) {
  struct Case {
    int tab;
    std::vector<int> visible;
  } cases[] = {{1, {0, 1, 0}}, {2, {0, 0, 1}}, {0, {1, 0, 0}}};
  for (const Case& c : cases) {
    std::vector<int> before = Visible();
    dlg.notes.clear();
    dlg.visibleAtReport.clear();
    ClickTab(c.tab);
    EXPECT_EQ(tabs->GetSelectItem(), c.tab);
    EXPECT_EQ(Visible(), c.visible) << "tab " << c.tab;
    ASSERT_EQ(dlg.notes.size(), 1u) << "tab " << c.tab;
    EXPECT_EQ(dlg.notes[0].id, kTabsId);
    EXPECT_EQ(dlg.notes[0].code, NOTIFY_CLICK);
    EXPECT_EQ(dlg.notes[0].wParam, static_cast<WPARAM>(c.tab));
    EXPECT_EQ(dlg.visibleAtReport[0], before) << "the parent sees the old page while it is told";
  }
}

TEST_F(TabTest, SelectingTheCurrentOrAMissingTabDoesNothing) {
  Headless::Pump();
  int paints = Headless::PaintCount(hwnd);
  for (int index : {0, 3, -1}) {
    EXPECT_EQ(tabs->SetSelectItem(index), 0) << index;
    EXPECT_EQ(tabs->GetSelectItem(), 0) << index;
  }
  Headless::Pump();
  EXPECT_EQ(Headless::PaintCount(hwnd), paints) << "no repaint";
  EXPECT_TRUE(dlg.notes.empty());
  EXPECT_EQ(tabs->SetSelectItem(2), 0) << "returns the tab selected before";
  EXPECT_EQ(dlg.notes.size(), 1u) << "a selection by the program is reported too";
}

TEST_F(TabTest, OutOfRangeIndicesAreIgnored) {
  tabs->SetItemVisible(7, 0);
  EXPECT_EQ(tabs->GetItemInfo(3), nullptr);
  EXPECT_EQ(tabs->GetItemID(3), 0);
  EXPECT_EQ(tabs->GetItemVisible(-1), 0);
  EXPECT_EQ(tabs->SetItemText(5, "x"), 0);
  tabs->DeleteItem(3);
  EXPECT_EQ(tabs->GetItemCount(), 3);
  EXPECT_EQ(tabs->GetItemID(2), static_cast<int>(kPageFirst + 2));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs->GetItemVisible(i), 1);
}

TEST_F(TabTest, HorizontalTabsSitSideBySideAndAHiddenTabTakesNoRoom) {
  EXPECT_EQ(tabs->GetItemInfo(0)->rect, CRect(20, 20, 120, 50));
  EXPECT_EQ(tabs->GetItemInfo(1)->rect, CRect(120, 20, 220, 50));
  tabs->SetItemVisible(1, 0);
  EXPECT_TRUE(tabs->GetItemInfo(1)->rect.IsRectEmpty());
  EXPECT_EQ(tabs->GetItemInfo(2)->rect, CRect(120, 20, 220, 50));
  // A click where the hidden tab was selects the tab that moved there.
  ClickTab(2);
  EXPECT_EQ(tabs->GetSelectItem(), 2);
}

TEST_F(TabTest, VerticalStripPlacesEachVisibleTabOneRowBelowThePrevious) {
  tabs->m_tabType = TAB_TYPE_VERTICAL;
  tabs->SetTabCtrlWidth(90);
  tabs->SetTabCtrlHeight(80);
  tabs->SetTopBottomPading(5, 0);
  struct Case {
    int hidden;  // -1: none
    int first;
    int second;
  } cases[] = {{-1, 0, 1}, {0, 1, 2}, {1, 0, 2}};
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) tabs->SetItemVisible(i, i != c.hidden);
    CRect a = tabs->GetItemInfo(c.first)->rect, b = tabs->GetItemInfo(c.second)->rect;
    EXPECT_EQ(a, CRect(20, 25, 110, 105)) << "hidden " << c.hidden;
    EXPECT_EQ(b.top - a.top, 81) << "hidden " << c.hidden;
    EXPECT_EQ(b.left, a.left);
  }
}

TEST_F(TabTest, ItemWidthFollowsTheRoomOfTheStrip) {
  struct Case {
    int preferred;
    int minimum;
    int width;
  } cases[] = {
      {90, 50, 90},     // room for the preferred width (300 / 3 = 100)
      {120, 60, 100},   // less room than preferred: the room
      {200, 110, 110},  // less room than the minimum: the minimum
      {150, 0, 150},    // no minimum: the preferred width
  };
  for (const Case& c : cases) {
    tabs->SetItemWidth(c.preferred, c.minimum, 1);
    EXPECT_EQ(tabs->GetItemWidth(), c.width) << c.preferred << "/" << c.minimum;
    EXPECT_EQ(tabs->GetItemInfo(1)->rect.left, kTabsRect.left + c.width);
  }
}

TEST_F(TabTest, PageNotificationsReachTheParentUnchanged) {
  ClickTab(1);
  dlg.notes.clear();
  Headless::MouseMove(hwnd, 60, 90);
  Headless::Click(hwnd, 60, 90);
  ASSERT_EQ(dlg.notes.size(), 2u);
  EXPECT_EQ(dlg.notes[0].id, kPageButtonId);
  EXPECT_EQ(dlg.notes[0].code, NOTIFY_LBUTTONDOWN);
  EXPECT_EQ(dlg.notes[1].id, kPageButtonId);
  EXPECT_EQ(dlg.notes[1].code, NOTIFY_CLICK);
}

TEST_F(TabTest, HiddenPageButtonIsNotReachable) {
  // The button lives on page 1; page 0 is shown.
  Headless::MouseMove(hwnd, 60, 90);
  Headless::Click(hwnd, 60, 90);
  EXPECT_TRUE(dlg.notes.empty());
}

TEST_F(TabTest, DeletingATabDeletesOnlyAPageItMadeAndKeepsTheSelectedTab) {
  auto* outside = dlg.CreateControl("MTabLayout", 99, kPageRect, "", 1, 1);
  ASSERT_NE(outside, nullptr);
  tabs->InsertItem(99, "Outside", nullptr, outside, -1, 0);
  tabs->SetSelectItem(2);
  tabs->DeleteItem(0);
  EXPECT_EQ(tabs->GetItemCount(), 3);
  EXPECT_EQ(tabs->GetSelectItem(), 1);
  EXPECT_EQ(tabs->GetItemID(1), static_cast<int>(kPageFirst + 2));
  EXPECT_EQ(tabs->GetControl(kPageFirst), nullptr) << "its own page went with the tab";
  tabs->DeleteItem(2);
  EXPECT_EQ(dlg.GetControl(99), outside) << "a page of the window stays";
  tabs->DeleteItem(1);
  EXPECT_EQ(tabs->GetSelectItem(), 0) << "beyond the last tab: the last visible tab";
}

TEST_F(TabTest, OnlyPageContainersAreMadeByTheTabControl) {
  EXPECT_EQ(tabs->CreatePanel("MButton", 200, kPageRect), nullptr);
  EXPECT_EQ(tabs->CreatePanel(nullptr, 200, kPageRect), nullptr);
  EXPECT_EQ(tabs->GetControl(200), nullptr);
}

TEST_F(TabTest, HidingTheTabControlHidesEveryPage) {
  tabs->SetVisible(0);
  EXPECT_EQ(Visible(), (std::vector<int>{0, 0, 0}));
  tabs->SetVisible(1);
  EXPECT_EQ(Visible(), (std::vector<int>{1, 0, 0}));
}

TEST_F(TabTest, TheHoveredTabShowsItsCaptionAsTooltip) {
  CRect r = tabs->GetItemInfo(2)->rect;
  Headless::MouseMove(hwnd, r.left + 10, r.top + 10);
  Headless::MouseMove(hwnd, r.left + 12, r.top + 10);
  EXPECT_EQ(tabs->GetHoverItem(), 2);
  EXPECT_TRUE(Headless::PumpUntil([&] { return Headless::TooltipText(hwnd) == "Macro"; }, 3000))
      << "tooltip: '" << Headless::TooltipText(hwnd) << "'";
}

// A page container lets presses on its empty parts fall through to the window.
TEST(TabLayout, EmptyPartsOfAPageMoveTheWindow) {
  RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 300, 200);
  auto* page = static_cast<MPanel*>(dlg.CreateControl("MTabLayout", 5, CRect(0, 0, 300, 200), "", 1, 1));
  ASSERT_NE(page, nullptr);
  page->CreateControl("MButton", 6, CRect(10, 10, 110, 42), "B", 1, 1);
  Headless::MouseMove(hwnd, 200, 150);
  Headless::MouseDown(hwnd, Headless::kLeft, 200, 150);
  EXPECT_TRUE(Headless::IsMoveDragActive(hwnd));
  Headless::MouseUp(hwnd, Headless::kLeft, 200, 150);
  Headless::MouseMove(hwnd, 20, 20);
  Headless::Click(hwnd, 20, 20);
  EXPECT_EQ(dlg.Count(6, NOTIFY_CLICK), 1);
  dlg.DestroyWindow();
}

TEST_F(TabTest, AnimatedChangeSlidesTheNewPageInAndEnds) {
  tabs->EnableAnimateChangeTab(1);
  auto* text = static_cast<MPanel*>(dlg.pages[2])->CreateControl("MButton", 91, CRect(30, 70, 70, 102), "", 1, 1);
  ASSERT_NE(text, nullptr);
  static_cast<MButton*>(text)->SetImage("btn_demo.png", 4);
  Headless::MouseMove(hwnd, 390, 290);
  tabs->SetSelectItem(2);
  EXPECT_TRUE(tabs->IsAnimating());
  EXPECT_EQ(Visible(), (std::vector<int>{0, 0, 1})) << "the pages switch at once; only the picture slides";
  // One tick (a tenth of the 300-pixel width): the new page's button is 270 pixels right of its
  // place, cut at the control's right edge.
  tabs->OnControlTimer();
  cairo_surface_t* shot = Headless::Snapshot(hwnd);
  ASSERT_NE(shot, nullptr);
  EXPECT_NE(toolkit_test::Pixel(shot, 50, 86), LumoDemo::kButtonFrameColors[0]) << "not yet in place";
  EXPECT_EQ(toolkit_test::Pixel(shot, 310, 86), LumoDemo::kButtonFrameColors[0]) << "sliding in from the right";
  EXPECT_TRUE(Headless::PumpUntil([&] { return !tabs->IsAnimating(); }, 2000)) << "the slide never ends";
  shot = Headless::Snapshot(hwnd);
  EXPECT_EQ(toolkit_test::Pixel(shot, 50, 86), LumoDemo::kButtonFrameColors[0]) << "in place at the end";
  // Pages the tab control did not make switch without a slide.
  auto* outside = dlg.CreateControl("MTabLayout", 99, kPageRect, "", 1, 1);
  tabs->InsertItem(99, "Outside", nullptr, outside, -1, 0);
  tabs->SetSelectItem(3);
  EXPECT_FALSE(tabs->IsAnimating());
}

TEST_F(TabTest, StripAnswersThePointerOnlyOverItsTabs) {
  tabs->SetItemWidth(80, 0, 1);  // the tabs end at x = 260; the strip goes on to 320
  Headless::MouseMove(hwnd, 290, 30);
  Headless::MouseDown(hwnd, Headless::kLeft, 290, 30);
  EXPECT_TRUE(Headless::IsMoveDragActive(hwnd)) << "a press beside the tabs moves the window";
  Headless::MouseUp(hwnd, Headless::kLeft, 290, 30);
  ClickTab(2);
  EXPECT_EQ(tabs->GetSelectItem(), 2);
}
