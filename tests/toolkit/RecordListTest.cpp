// The macro record list: rows and columns, scrolling to the newest step, selection and deletion, reordering, and the
// in-place delay editor with its committed values.
#include <lumoui/CRecordList.h>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::RecordingDialog;

namespace {

class RecordHostPanel : public MPanel {
 public:
  explicit RecordHostPanel(int visible) : MPanel(visible) {}
};

const bool kHostRegistered =
    ControlFactory::Register("RecordHostPanel", FACTORY_WINDOW,
                             [](const ControlArgs& a) -> MControl* { return new RecordHostPanel(a.visible); });

constexpr UINT kId = 60;

// A list of 460 x 300 at (20, 20) inside a panel that fills the dialog.
class RecordListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kHostRegistered);
    hwnd = toolkit_test::CreateShown(dlg, 500, 400);
    auto* panel = static_cast<MPanel*>(dlg.CreateControl("RecordHostPanel", 5, CRect(0, 0, 500, 400), "", 1, 1));
    ASSERT_NE(panel, nullptr);
    list = static_cast<CRecordList*>(panel->CreateControl("CRecordList", kId, CRect(20, 20, 480, 320), "", 1, 1));
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override { dlg.DestroyWindow(); }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) list->AddString("K" + std::to_string(i), i % 2 ? 3 : 2, 4 + i, 100 + i);
  }
  // Presses (and releases) at a point of row `row` of the view, `x` from the list's left.
  void PressRow(int row, int x) {
    int y = 20 + row * 41 + 20;
    Headless::MouseMove(hwnd, 20 + x, y);
    Headless::Click(hwnd, 20 + x, y);
    Headless::Pump();
  }
  std::vector<int> Delays() {
    std::vector<int> d;
    for (RecordItem* item : list->GetRecordItems()) d.push_back(item->delay);
    return d;
  }

  RecordingDialog dlg;
  HWND hwnd = nullptr;
  CRecordList* list = nullptr;
};

TEST_F(RecordListTest, NewStepsScrollIntoViewAndTheBarShowsOnlyWhenNeeded) {
  Fill(7);  // 287 px fit in 300
  EXPECT_FALSE(list->GetScrollVertical()->IsVisible());
  int first = -1, last = -1;
  list->GetVisibleRange(first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 6);
  Fill(13);  // 20 steps
  EXPECT_TRUE(list->GetScrollVertical()->IsVisible());
  list->GetVisibleRange(first, last);
  EXPECT_EQ(last, 19);
  EXPECT_EQ(first, (20 * 41 - 300) / 41);
  Headless::Snapshot(hwnd);  // draws at the end of the content without faults
  list->DeleteAllItems();
  EXPECT_FALSE(list->GetScrollVertical()->IsVisible());
  list->GetVisibleRange(first, last);
  EXPECT_EQ(first, -1);
}

TEST_F(RecordListTest, KindColumnAndLastStepDelay) {
  struct Case {
    int kind;
    const char* text;
  };
  for (Case c : {Case{2, "Key Down"}, Case{3, "Key Up"}, Case{0, ""}, Case{1, ""}, Case{99, ""}})
    EXPECT_STREQ(RecordKindText(c.kind), c.text) << c.kind;
  EXPECT_FALSE(list->UpdateDelayTime(50));  // empty list
  Fill(3);
  EXPECT_TRUE(list->UpdateDelayTime(55));
  EXPECT_EQ(Delays(), (std::vector<int>{100, 101, 55}));
}

TEST_F(RecordListTest, SelectionSwapAndDeletion) {
  Fill(4);
  PressRow(1, 50);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(static_cast<int>(dlg.notes.back().wParam), 1);
  PressRow(6, 50);  // below the rows
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_EQ(static_cast<int>(dlg.notes.back().wParam), -1);

  list->SwapItem(2, 2);
  list->SwapItem(-1, 0);
  list->SwapItem(0, 4);
  EXPECT_EQ(Delays(), (std::vector<int>{100, 101, 102, 103}));
  list->SwapItem(0, 3);
  EXPECT_EQ(Delays(), (std::vector<int>{103, 101, 102, 100}));

  EXPECT_EQ(list->SetCurSel(4), 0);
  EXPECT_EQ(list->SetCurSel(-2), 0);
  EXPECT_EQ(list->SetCurSel(2), 1);
  EXPECT_EQ(list->DeleteItem(2), 1);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_EQ(list->DeleteItem(3), 0);
  EXPECT_EQ(Delays(), (std::vector<int>{103, 101, 100}));
}

TEST_F(RecordListTest, DelayEditorCommitsChangedValuesOnly) {
  Fill(3);
  struct Case {
    const char* name;
    std::vector<UINT> erase;  // Backspaces before typing
    const char* typed;
    bool byEnter;  // else by a press on another row's text column
    int stored;
    bool reported;
  };
  const Case cases[] = {
      {"a new value by Enter", {VK_BACK, VK_BACK, VK_BACK}, "250", true, 250, true},
      {"letters are refused", {}, "x", true, 250, false},
      {"an emptied editor stores 10", {VK_BACK, VK_BACK, VK_BACK}, "", false, 10, true},
      {"digits beyond five are cut", {VK_BACK, VK_BACK}, "1234567", true, 12345, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dlg.notes.clear();
    PressRow(1, CRecordList::kDelayLeft + 20);
    ASSERT_TRUE(list->IsEditing());
    EXPECT_EQ(list->GetEditIndex(), 1);
    for (UINT vk : c.erase) Headless::KeyDown(hwnd, vk);
    Headless::TypeText(hwnd, c.typed);
    if (c.byEnter) {
      Headless::KeyDown(hwnd, VK_RETURN);
    } else {
      PressRow(2, 50);
    }
    Headless::Pump();
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->GetRecordItems()[1]->delay, c.stored);
    EXPECT_EQ(dlg.Count(kId, NOTIFY_EDITEND), c.reported ? 1 : 0);
    if (c.reported) {
      for (const auto& n : dlg.notes) {
        if (n.code == NOTIFY_EDITEND) {
          EXPECT_EQ(n.lParam, 1);
        }
      }
    }
  }
}

TEST_F(RecordListTest, DeletingTheEditedStepClosesTheEditorWithoutStoring) {
  Fill(3);
  PressRow(2, CRecordList::kDelayLeft + 20);
  ASSERT_TRUE(list->IsEditing());
  Headless::TypeText(hwnd, "9");
  list->DeleteItem(2);
  EXPECT_FALSE(list->IsEditing());
  Headless::KeyDown(hwnd, VK_RETURN);
  Headless::Pump();
  EXPECT_EQ(dlg.Count(kId, NOTIFY_EDITEND), 0);
  EXPECT_EQ(Delays(), (std::vector<int>{100, 101}));
}

}  // namespace
