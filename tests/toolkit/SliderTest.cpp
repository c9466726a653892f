// Value controls: the slider's pointer and wheel input, progress clamping and running, and the
// scroll bars' ranges and dragging.
#include <string>
#include <vector>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::RecordingDialog;

namespace {

// A slider 0–4, 243 pixels wide, with the default 36-pixel thumb, at x = kLeft.
constexpr int kLeft = 40;
constexpr int kTop = 40;

class SliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd = toolkit_test::CreateShown(dlg, 400, 300);
    slider =
        static_cast<MSlider*>(dlg.CreateControl("MSlider", 1, CRect(kLeft, kTop, kLeft + 243, kTop + 56), "", 1, 1));
    ASSERT_NE(slider, nullptr);
    slider->SetMaxProgress(4);
  }
  void TearDown() override { dlg.DestroyWindow(); }
  // The values the slider reported with NOTIFY_SCROLL.
  std::vector<int> Scrolls() const {
    std::vector<int> out;
    for (const auto& n : dlg.notes) {
      if (n.id == 1 && n.code == NOTIFY_SCROLL) out.push_back(static_cast<int>(n.wParam));
    }
    return out;
  }

  RecordingDialog dlg;
  HWND hwnd = nullptr;
  MSlider* slider = nullptr;
  uint32_t time = 10000;
};

// Reports to its own list what a control sends its parent.
class Recorder : public MObject {
 public:
  LRESULT OnBaseMessage(UINT, UINT code, WPARAM wParam, LPARAM) override {
    if (code == NOTIFY_SCROLL) positions.push_back(static_cast<int>(wParam));
    return 0;
  }
  std::vector<int> positions;
};

}  // namespace

TEST_F(SliderTest, ValueFollowsAClickAndADragToBothEndsAndPastThem) {
  const int y = kTop + 10;
  struct Case {
    const char* name;
    int pressX;               // from the slider's left edge
    std::vector<int> moveXs;  // moves before the release, from the left edge
    int value;
    std::vector<int> scrolls;
  } cases[] = {
      {"click at 100 px", 100, {}, 2, {2}},
      {"click at the left edge", 0, {}, 0, {0}},
      {"click at the right edge", 242, {}, 4, {4}},
      // The thumb of value 2 spans 103 … 138.
      {"drag past the right end", 120, {160, 400, 600}, 4, {3, 4}},
      {"drag past the left end", 120, {60, -50, -300}, 0, {1, 0}},
      {"drag to one end and back to the other", 120, {242, 0}, 0, {4, 0}},
      {"press beside where the thumb lands does not drag", 100, {400}, 2, {2}},
  };
  for (const Case& c : cases) {
    slider->SetProgress(c.pressX == 100 ? 0 : 2);
    dlg.notes.clear();
    Headless::MouseMove(hwnd, kLeft + c.pressX, y);
    Headless::MouseDown(hwnd, Headless::kLeft, kLeft + c.pressX, y, 0, time);
    for (int x : c.moveXs) Headless::MouseMove(hwnd, kLeft + x, y);
    int lastX = c.moveXs.empty() ? c.pressX : c.moveXs.back();
    Headless::MouseUp(hwnd, Headless::kLeft, kLeft + lastX, y, 0, time + 10);
    time += 5000;
    EXPECT_EQ(slider->GetProgress(), c.value) << c.name;
    EXPECT_EQ(Scrolls(), c.scrolls) << c.name;
    ASSERT_FALSE(dlg.notes.empty()) << c.name;
    EXPECT_EQ(dlg.notes.back().code, NOTIFY_CLICK) << c.name << ": every release reports a click";
    EXPECT_EQ(dlg.Count(1, NOTIFY_CLICK), 1) << c.name;
    Headless::MouseMove(hwnd, 380, 280);
  }
}

TEST_F(SliderTest, ReleaseWithoutAChangeStillReportsAClick) {
  slider->SetProgress(2);
  Headless::MouseMove(hwnd, kLeft + 120, kTop + 10);
  Headless::Click(hwnd, kLeft + 120, kTop + 10);
  EXPECT_TRUE(Scrolls().empty());
  EXPECT_EQ(dlg.Count(1, NOTIFY_CLICK), 1);
}

TEST_F(SliderTest, SetProgressStaysInTheRangeAndNeverNotifies) {
  struct Case {
    int set;
    int stored;
  } cases[] = {{3, 3}, {7, 4}, {4, 4}, {-1, 4}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(slider->SetProgress(c.set), c.stored) << "set " << c.set;
  slider->SetMinProgress(2);
  EXPECT_EQ(slider->GetProgress(), 2) << "raising the minimum lifts the value";
  EXPECT_EQ(slider->SetProgress(1), 2);
  EXPECT_TRUE(dlg.notes.empty());
}

TEST_F(SliderTest, ThumbFollowsTheValue) {
  struct Case {
    int value;
    int offset;  // 207 × value ÷ 4
  } cases[] = {{0, 0}, {1, 51}, {2, 103}, {4, 207}};
  for (const Case& c : cases) {
    slider->SetProgress(c.value);
    EXPECT_EQ(slider->GetThumbRect(), CRect(kLeft + c.offset, kTop, kLeft + c.offset + 36, kTop + 36))
        << "value " << c.value;
  }
}

TEST_F(SliderTest, WheelStepsByOneWithinTheRange) {
  slider->SetProgress(3);
  const int x = kLeft + 50, y = kTop + 10;
  Headless::MouseMove(hwnd, x, y);
  Headless::Wheel(hwnd, WHEEL_DELTA, x, y);
  EXPECT_EQ(slider->GetProgress(), 4);
  Headless::Wheel(hwnd, WHEEL_DELTA, x, y);  // already at the maximum: nothing to report
  EXPECT_EQ(slider->GetProgress(), 4);
  Headless::Wheel(hwnd, -WHEEL_DELTA, x, y);
  EXPECT_EQ(slider->GetProgress(), 3);
  EXPECT_EQ(dlg.Count(1, NOTIFY_CLICK), 2);
  EXPECT_TRUE(Scrolls().empty());
}

TEST_F(SliderTest, DegenerateSlidersTakeInputWithoutMovingOrCrashing) {
  struct Case {
    const char* name;
    int width;
    int minimum;
    int maximum;
  } cases[] = {
      {"narrower than its thumb", 30, 0, 4},
      {"as wide as its thumb", 36, 0, 4},
      {"minimum equal to the maximum", 243, 3, 3},
      {"minimum above the maximum", 243, 5, 2},
  };
  UINT id = 10;
  for (const Case& c : cases) {
    auto* s = static_cast<MSlider*>(dlg.CreateControl("MSlider", ++id, CRect(20, 150, 20 + c.width, 206), "", 1, 1));
    ASSERT_NE(s, nullptr);
    s->SetThumbImage("slider_thumb.png");
    s->SetImage("slider_track.png", 1);
    s->SetMinProgress(c.minimum);
    s->SetMaxProgress(c.maximum);
    int before = s->GetProgress();
    Headless::MouseMove(hwnd, 25, 160);
    Headless::MouseDown(hwnd, Headless::kLeft, 25, 160, 0, time);
    Headless::MouseMove(hwnd, 300, 160);
    Headless::MouseUp(hwnd, Headless::kLeft, 300, 160, 0, time + 10);
    time += 5000;
    EXPECT_NE(Headless::Snapshot(hwnd), nullptr) << c.name;
    EXPECT_EQ(dlg.Count(id, NOTIFY_SCROLL), 0) << c.name;
    EXPECT_EQ(s->GetProgress(), before) << c.name;
    dlg.GetPaintManager().RemoveControl(s);
  }
}

TEST(ProgressTest, ValueIsClampedAndTheBarFollowsIt) {
  MProgress bar("", 1, 1);
  bar.SetControlRect(CRect(0, 0, 200, 10));
  struct Case {
    int set;
    int stored;
    int barWidth;
  } cases[] = {{50, 50, 100}, {150, 100, 200}, {-5, 0, 0}, {1, 1, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(bar.SetProgress(c.set), c.stored) << "set " << c.set;
    EXPECT_EQ(bar.GetBarWidth(), c.barWidth) << "set " << c.set;
  }
  bar.SetProgress(80);
  bar.SetMaxProgress(40);
  EXPECT_EQ(bar.GetProgress(), 40) << "a lower maximum pulls the value down";
  bar.SetMaxProgress(0);
  EXPECT_EQ(bar.GetMaxProgress(), 1) << "a zero maximum would divide by zero";
  EXPECT_EQ(bar.GetBarWidth(), 200);
}

TEST(ProgressTest, RunningBarGrowsEveryThirdTickAndWrapsAtTheMaximum) {
  MProgress bar("", 1, 1);
  bar.SetControlRect(CRect(0, 0, 100, 10));
  bar.SetRun(1, 98);
  std::vector<int> seen;
  for (int i = 0; i < 9; ++i) {
    bar.OnTimer();
    seen.push_back(bar.GetProgress());
  }
  EXPECT_EQ(seen, (std::vector<int>{98, 98, 99, 99, 99, 0, 0, 0, 1}));
  bar.SetRun(0, 5);
  for (int i = 0; i < 6; ++i) bar.OnTimer();
  EXPECT_EQ(bar.GetProgress(), 5);
}

TEST(ScrollBarTest, ThumbAndVisibilityFollowTheRangeAgainstTheView) {
  struct Case {
    const char* name;
    int range;
    int shown;
    int thumb;  // length along a 300-pixel bar
  } cases[] = {
      {"content smaller than the view", 200, 0, 300},
      {"content as large as the view", 300, 0, 300},
      {"content twice the view", 600, 1, 150},
      {"long content: the thumb keeps 100 px", 4100, 1, 100},
  };
  for (const Case& c : cases) {
    CScrollVertical bar;
    bar.SetControlRect(CRect(0, 0, 10, 300));
    bar.SetScrollInfo(c.range, 0, 0, 10);
    EXPECT_EQ(bar.IsShown(), c.shown) << c.name;
    EXPECT_EQ(bar.GetThumbRect().Height(), c.thumb) << c.name;
    EXPECT_EQ(bar.GetThumbRect().top, 0) << c.name;
  }
}

TEST(ScrollBarTest, PositionStaysInTheRangeAndTheThumbReachesTheEnd) {
  for (bool vertical : {true, false}) {
    CScrollVertical v;
    CScrollHorizontal h;
    MScroll& bar = vertical ? static_cast<MScroll&>(v) : static_cast<MScroll&>(h);
    const char* name = vertical ? "vertical" : "horizontal";
    bar.SetControlRect(vertical ? CRect(0, 0, 10, 300) : CRect(0, 0, 300, 10));
    bar.SetScrollInfo(1000, 0, 0, 100);
    EXPECT_FALSE(bar.ScrollRow(-1)) << name;
    EXPECT_TRUE(bar.ScrollRow(3)) << name;
    EXPECT_EQ(bar.GetScrollCurrentPos(), 300) << name;
    EXPECT_TRUE(bar.ScrollRow(50)) << name;
    EXPECT_EQ(bar.GetScrollCurrentPos(), 1000) << name;
    EXPECT_FALSE(bar.ScrollRow(1)) << name;
    CRect thumb = bar.GetThumbRect();
    EXPECT_EQ(vertical ? thumb.bottom : thumb.right, 300) << name << ": the thumb ends at the far edge";
    bar.SetScrollCurrentPos(-20);
    EXPECT_EQ(bar.GetScrollCurrentPos(), 0) << name;
    bar.SetScrollFinalPos();
    EXPECT_EQ(bar.GetScrollCurrentPos(), 1000) << name;
  }
}

TEST(ScrollBarTest, DraggingTheThumbReportsPositionsAndStopsAtTheEnds) {
  Recorder parent;
  CScrollVertical bar;
  bar.SetParent(&parent);
  bar.SetControlRect(CRect(0, 0, 10, 300));
  bar.SetScrollInfo(1000, 0, 0, 10);
  // Thumb 100 px: 200 px of travel for 1000.
  bar.OnLButtonDown(0, CPoint(5, 50));
  bar.OnMouseMove(0, CPoint(5, 150));
  bar.OnMouseMove(0, CPoint(5, 900));
  bar.OnMouseMove(0, CPoint(5, 10));
  bar.OnMouseMove(0, CPoint(5, -400));
  bar.OnLButtonUp(0, CPoint(5, -400));
  EXPECT_EQ(parent.positions, (std::vector<int>{500, 1000, 0}));
  EXPECT_EQ(bar.IsChangeing(), 0);
  // A press beside the thumb moves it by a page towards the pointer.
  parent.positions.clear();
  bar.OnLButtonDown(0, CPoint(5, 250));
  bar.OnLButtonUp(0, CPoint(5, 250));
  ASSERT_EQ(parent.positions.size(), 1u);
  EXPECT_GT(parent.positions[0], 0);
}
