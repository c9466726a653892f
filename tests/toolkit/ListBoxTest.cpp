// DListBox and MListBox: rows, selection by mouse and keys, scrolling, in-place rename and drawing.
#include <string>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::Pixel;
using toolkit_test::RecordingDialog;

namespace {

constexpr UINT kHolderId = 50;
constexpr UINT kListId = 51;
constexpr UINT kOtherId = 52;
constexpr UINT kPlainId = 53;
// The profile list: 200 x 320 at (20, 20); rows of 32 pixels, so ten rows fit.
constexpr CRect kListRect(20, 20, 220, 340);
constexpr int kRow = 32;

class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd = toolkit_test::CreateShown(dlg, 500, 400);
    auto* holder = static_cast<MPanel*>(dlg.CreateControl("MTabLayout", kHolderId, kListRect, "", 1, 1));
    ASSERT_NE(holder, nullptr);
    list = static_cast<DListBox*>(holder->CreateControl("DListBox", kListId, kListRect, "", 1, 1));
    ASSERT_NE(list, nullptr);
    other = dlg.CreateControl("MButton", kOtherId, CRect(300, 20, 400, 52), "Other", 1, 1);
    ASSERT_NE(other, nullptr);
  }
  void TearDown() override { dlg.DestroyWindow(); }

  void Fill(int rows) {
    for (int i = 0; i < rows; ++i) list->AddString(("Row " + std::to_string(i)).c_str(), 100 + i, 0);
    Headless::Pump();
  }
  // The client point in the middle of visible slot `slot` (0 = the top of the list).
  static CPoint Slot(int slot) { return {kListRect.left + 100, kListRect.top + slot * kRow + kRow / 2}; }
  void ClickSlot(int slot) {
    CPoint p = Slot(slot);
    Headless::MouseMove(hwnd, p.x, p.y);
    Headless::Click(hwnd, p.x, p.y);
  }
  std::vector<std::pair<UINT, WPARAM>> Notes(UINT id) const {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (const auto& n : dlg.notes) {
      if (n.id == id) out.emplace_back(n.code, n.wParam);
    }
    return out;
  }

  RecordingDialog dlg;
  HWND hwnd = nullptr;
  DListBox* list = nullptr;
  MControl* other = nullptr;
};

}  // namespace

TEST_F(ListBoxTest, InsertStringAcceptsOnlyIndicesOfExistingRowsOrAppend) {
  struct Case {
    int rows;
    int index;
    int result;
    int countAfter;
  } cases[] = {
      {0, -1, 0, 1},   // appends to an empty list
      {0, 0, -1, 0},   // no row 0 yet
      {3, 5, -1, 3},   // past the end: nothing added
      {3, -2, -1, 3},  //
      {3, 1, 3, 4},    // inserted before row 1; returns the last index
  };
  for (const Case& c : cases) {
    list->DeleteAllItems();
    Fill(c.rows);
    EXPECT_EQ(list->InsertString(c.index, "new", 0, 7), c.result) << c.rows << " rows, index " << c.index;
    EXPECT_EQ(list->GetItemCount(), c.countAfter) << c.rows << " rows, index " << c.index;
    if (c.result >= 0 && c.index >= 0) {
      EXPECT_EQ(list->GetItemText(c.index), "new");
    }
  }
}

TEST_F(ListBoxTest, InsertingBeforeTheSelectionKeepsTheSameRowSelected) {
  Fill(3);
  list->SetCurSel(1);
  list->InsertString(0, "first", 0, 0);
  EXPECT_EQ(list->GetItemText(list->GetCurSel()), "Row 1");
}

TEST_F(ListBoxTest, OutOfRangeCallsChangeNothing) {
  Fill(3);
  list->SetCurSel(1);
  EXPECT_EQ(list->DeleteItem(3), 0);
  EXPECT_EQ(list->SetCurSel(3), 0);
  EXPECT_EQ(list->SetCurSel(-2), 0);
  EXPECT_EQ(list->SetCurData(999), -1);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(list->GetItemText(-1), "");
  EXPECT_EQ(list->GetItemData(9), 0);
  EXPECT_EQ(list->ModifyItemString(3, "x"), 0);
  list->SwapItem(2, 2);
  list->SwapItem(-1, 0);
  EXPECT_EQ(list->GetItemText(0), "Row 0");
  EXPECT_EQ(list->GetItemText(2), "Row 2");
  EXPECT_EQ(list->GetItemCount(), 3);
}

TEST_F(ListBoxTest, DataLookupsFindTheFirstMatchingRow) {
  Fill(4);
  list->SetItemData(3, 101);
  EXPECT_EQ(list->FindItemData(101), 1);
  EXPECT_EQ(list->SetCurData(102), 2);
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_EQ(list->GetCurData(), 102);
  EXPECT_EQ(list->FindString("Row 3"), 3);
  EXPECT_EQ(list->FindString("row 3"), -1) << "case-sensitive";
}

TEST_F(ListBoxTest, DeletingTheSelectedRowLeavesNoSelection) {
  Fill(4);
  list->SetCurSel(2);
  EXPECT_EQ(list->DeleteItem(2), 1);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_EQ(list->GetCurData(), 0);
  EXPECT_EQ(list->GetItemText(2), "Row 3");
}

TEST_F(ListBoxTest, PressAndReleaseOnARowSelectItAndNotify) {
  Fill(5);
  ClickSlot(3);
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_EQ(Notes(kListId), (std::vector<std::pair<UINT, WPARAM>>{{NOTIFY_LBUTTONDOWN, 3}, {NOTIFY_CLICK, 3}}));
}

TEST_F(ListBoxTest, PressBelowTheLastRowKeepsTheSelection) {
  Fill(3);
  list->SetCurSel(1);
  ClickSlot(6);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_TRUE(Notes(kListId).empty());
}

TEST_F(ListBoxTest, RightReleaseSelectsTheRowUnderThePointerOrNone) {
  Fill(3);
  struct Case {
    int slot;
    int selected;
  } cases[] = {{2, 2}, {5, -1}};
  for (const Case& c : cases) {
    dlg.notes.clear();
    CPoint p = Slot(c.slot);
    Headless::MouseMove(hwnd, p.x, p.y);
    Headless::MouseDown(hwnd, Headless::kRight, p.x, p.y);
    Headless::MouseUp(hwnd, Headless::kRight, p.x, p.y);
    EXPECT_EQ(list->GetCurSel(), c.selected) << "slot " << c.slot;
    EXPECT_EQ(Notes(kListId),
              (std::vector<std::pair<UINT, WPARAM>>{{NOTIFY_RBUTTONUP, static_cast<WPARAM>(c.selected)}}))
        << "slot " << c.slot;
  }
}

TEST_F(ListBoxTest, DisabledListSwallowsPresses) {
  Fill(3);
  list->SetEnabled(0);
  ClickSlot(1);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_TRUE(Notes(kListId).empty());
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndReportItLikeAClick) {
  Fill(20);
  struct Case {
    int from;
    UINT key;
    int to;
  } cases[] = {
      {-1, VK_DOWN, 0},  {-1, VK_UP, 19}, {5, VK_DOWN, 6},  {5, VK_UP, 4},    {0, VK_UP, 0},
      {19, VK_DOWN, 19}, {3, VK_END, 19}, {15, VK_HOME, 0}, {0, VK_NEXT, 10}, {15, VK_PRIOR, 5},
  };
  ClickSlot(0);  // the list takes the keyboard focus
  for (const Case& c : cases) {
    list->SetCurSel(c.from);
    dlg.notes.clear();
    Headless::KeyDown(hwnd, c.key);
    EXPECT_EQ(list->GetCurSel(), c.to) << "from " << c.from << " key " << c.key;
    auto notes = Notes(kListId);
    if (c.from == c.to) {
      EXPECT_TRUE(notes.empty()) << "from " << c.from << " key " << c.key;
    } else {
      EXPECT_EQ(notes, (std::vector<std::pair<UINT, WPARAM>>{{NOTIFY_CLICK, static_cast<WPARAM>(c.to)}}))
          << "from " << c.from << " key " << c.key;
    }
    // The selected row is scrolled into view: a click on its place finds it.
    CPoint p;
    bool found = false;
    Headless::MouseMove(hwnd, 450, 380);
    for (int slot = 0; slot < 10 && !found; ++slot) {
      p = Slot(slot);
      Headless::MouseMove(hwnd, p.x, p.y);
      found = list->GetHoverIndex() == c.to;
    }
    EXPECT_TRUE(found) << "row " << c.to << " is not visible";
  }
}

TEST_F(ListBoxTest, ScrollBarAndWheelOnlyWhenTheRowsDoNotFit) {
  struct Case {
    int rows;
    bool scrolls;
  } cases[] = {{10, false}, {11, true}, {20, true}};
  for (const Case& c : cases) {
    list->DeleteAllItems();
    Fill(c.rows);
    EXPECT_EQ(list->GetScrollVertical()->IsVisible() != 0, c.scrolls) << c.rows << " rows";
    // Added rows scroll the list to its end: the bottom slot holds the last row.
    CPoint bottom(kListRect.left + 100, kListRect.bottom - 4);
    Headless::MouseMove(hwnd, bottom.x, bottom.y);
    EXPECT_EQ(list->GetHoverIndex(), c.rows - 1) << c.rows << " rows";
    int before = list->GetScrollVertical()->GetScrollCurrentPos();
    for (int i = 0; i < 40; ++i) Headless::Wheel(hwnd, WHEEL_DELTA, bottom.x, bottom.y);
    EXPECT_EQ(list->GetScrollVertical()->GetScrollCurrentPos() < before, c.scrolls) << c.rows << " rows";
    // Scrolled to the top (or never scrolled), the top slot holds row 0.
    Headless::MouseMove(hwnd, Slot(0).x, Slot(0).y);
    EXPECT_EQ(list->GetHoverIndex(), 0) << c.rows << " rows";
  }
}

TEST_F(ListBoxTest, LastRowOfTwentyRowsOfFortyOneIsVisibleInThreeHundredPixels) {
  list->SetRect(CRect(kListRect.left, kListRect.top, kListRect.right, kListRect.top + 300));
  list->SetItemHeight(41);
  Fill(20);
  EXPECT_TRUE(list->GetScrollVertical()->IsVisible());
  Headless::MouseMove(hwnd, kListRect.left + 100, kListRect.top + 298);
  EXPECT_EQ(list->GetHoverIndex(), 19);
}

TEST_F(ListBoxTest, SelectedRowIsFilledWithTheSelectionColour) {
  Fill(3);
  list->SetCurSel(1);
  Headless::MouseMove(hwnd, 450, 380);  // nothing hovered
  cairo_surface_t* shot = Headless::Snapshot(hwnd);
  ASSERT_NE(shot, nullptr);
  Color select = Manager::GetSelectColor();
  EXPECT_EQ(Pixel(shot, kListRect.left + 30, Slot(1).y), select.GetValue());
  EXPECT_NE(Pixel(shot, kListRect.left + 30, Slot(0).y), select.GetValue());
  EXPECT_NE(Pixel(shot, kListRect.left + 30, Slot(2).y), select.GetValue());
}

// In-place rename. On the headless backend the list keeps the editor's text itself.
TEST_F(ListBoxTest, RenameIsCommittedByEnterOrFocusLossAndCancelledByEscape) {
  enum class End { Enter, PressOnOtherControl, PressOnOtherRow, Escape };
  struct Case {
    const char* name;
    const char* typed;
    End end;
    const char* stored;
    bool reported;
  } cases[] = {
      {"enter", "Gaming", End::Enter, "Gaming", true},
      {"focus loss", "Work", End::PressOnOtherControl, "Work", true},
      {"another row", "Office", End::PressOnOtherRow, "Office", true},
      {"escape", "Gaming", End::Escape, "Row 1", false},
      {"same text", "Row 1", End::Enter, "Row 1", false},
      {"empty text", "", End::Enter, "", true},
  };
  for (const Case& c : cases) {
    list->DeleteAllItems();
    Fill(3);
    list->m_enableShowEdit = 1;
    ClickSlot(1);
    dlg.notes.clear();
    list->ShowEdit();
    ASSERT_EQ(list->GetEditIndex(), 1) << c.name;
    EXPECT_EQ(list->GetEditText(), "Row 1") << c.name;
    list->SetEditText(c.typed);
    EXPECT_EQ(list->GetTitle(), c.typed) << c.name << ": the title follows the editor";
    switch (c.end) {
      case End::Enter:
        Headless::KeyDown(hwnd, VK_RETURN);
        break;
      case End::Escape:
        Headless::KeyDown(hwnd, VK_ESCAPE);
        break;
      case End::PressOnOtherControl:
        Headless::MouseMove(hwnd, 350, 30);
        Headless::Click(hwnd, 350, 30);
        break;
      case End::PressOnOtherRow:
        ClickSlot(2);
        break;
    }
    EXPECT_EQ(list->GetEditIndex(), -1) << c.name << ": the editor is closed";
    EXPECT_EQ(list->GetItemText(1), c.stored) << c.name;
    int ends = 0;
    for (const auto& n : dlg.notes) {
      if (n.id == kListId && n.code == NOTIFY_EDITEND) {
        ++ends;
        EXPECT_EQ(n.lParam, 1) << c.name;
      }
    }
    EXPECT_EQ(ends, c.reported ? 1 : 0) << c.name;
    EXPECT_GE(Notes(kListId).size(), 1u) << c.name << ": typing reported NOTIFY_TEXTCHANGE";
  }
}

TEST_F(ListBoxTest, RenameNeedsEditingEnabledAndASelection) {
  Fill(3);
  list->ShowEdit();
  EXPECT_EQ(list->GetEditIndex(), -1) << "editing not enabled";
  list->m_enableShowEdit = 1;
  list->ShowEdit();
  EXPECT_EQ(list->GetEditIndex(), -1) << "no selection";
  list->SetCurSel(0);
  list->SetEnabled(0);
  list->ShowEdit();
  EXPECT_EQ(list->GetEditIndex(), -1) << "disabled";
}

TEST_F(ListBoxTest, EditorKeepsTenCharactersAndDeletingTheRowClosesIt) {
  Fill(3);
  list->m_enableShowEdit = 1;
  list->SetCurSel(2);
  list->ShowEdit();
  list->SetEditText("Überlange Namen");
  EXPECT_EQ(list->GetEditText(), "Überlange ");
  list->DeleteItem(2);
  EXPECT_EQ(list->GetEditIndex(), -1);
  Headless::KeyDown(hwnd, VK_RETURN);
  EXPECT_EQ(list->GetItemCount(), 2);
  for (const auto& n : dlg.notes) EXPECT_NE(n.code, NOTIFY_EDITEND);
}

// MListBox reports presses, double clicks and right releases differently.
TEST_F(ListBoxTest, OlderListReportsThePressedRowAndDoubleClicks) {
  auto* plain = static_cast<MListBox*>(dlg.CreateControl("MListBox", kPlainId, CRect(260, 100, 460, 280), "", 1, 1));
  ASSERT_NE(plain, nullptr);
  for (int i = 0; i < 3; ++i) plain->AddString(("Item " + std::to_string(i)).c_str(), 0);
  EXPECT_EQ(plain->GetItemHeight(), 30);
  auto pressAt = [&](int y, uint32_t t) {
    Headless::MouseMove(hwnd, 300, y);
    Headless::MouseDown(hwnd, Headless::kLeft, 300, y, 0, t);
    Headless::MouseUp(hwnd, Headless::kLeft, 300, y, 0, t + 10);
  };
  pressAt(100 + 45, 1000);   // row 1
  pressAt(100 + 45, 1100);   // the second press of a double click
  pressAt(100 + 150, 5000);  // below the rows
  Headless::MouseDown(hwnd, Headless::kRight, 300, 100 + 75);
  Headless::MouseUp(hwnd, Headless::kRight, 300, 100 + 75);
  EXPECT_EQ(Notes(kPlainId), (std::vector<std::pair<UINT, WPARAM>>{{NOTIFY_LBUTTONDOWN, 1},
                                                                   {NOTIFY_LBUTTONDOWN, 1},
                                                                   {NOTIFY_DBLCLK, 1},
                                                                   {NOTIFY_LBUTTONDOWN, static_cast<WPARAM>(-1)},
                                                                   {NOTIFY_RBUTTONUP, 2}}));
  EXPECT_EQ(plain->GetCurSel(), 2);
}

TEST(ListBoxFactory, ProfileListOnlyInsidePanels) {
  EXPECT_FALSE(ControlFactory::IsKnown("DListBox", FACTORY_WINDOW));
  EXPECT_TRUE(ControlFactory::IsKnown("DListBox", FACTORY_PANEL));
  EXPECT_TRUE(ControlFactory::IsKnown("MListBox", FACTORY_WINDOW));
  EXPECT_TRUE(ControlFactory::IsKnown("CComboBoxList", FACTORY_WINDOW));
  EXPECT_FALSE(ControlFactory::IsKnown("CComboBoxList", FACTORY_PANEL));
}

TEST_F(ListBoxTest, TypedCharactersAndBackspaceEditTheKeptText) {
  Fill(2);
  list->m_enableShowEdit = 1;
  ClickSlot(0);
  list->ShowEdit();
  for (UINT key : {VK_BACK, VK_BACK, UINT('X')}) Headless::KeyDown(hwnd, key);
  EXPECT_EQ(list->GetEditText(), "Rowx");
  for (int i = 0; i < 8; ++i) Headless::KeyDown(hwnd, 'Z');
  EXPECT_EQ(list->GetEditText(), "Rowxzzzzzz") << "at most ten characters";
  Headless::KeyDown(hwnd, VK_RETURN);
  EXPECT_EQ(list->GetItemText(0), "Rowxzzzzzz");
  list->ShowEdit();
  list->SetEditText("Café");
  Headless::KeyDown(hwnd, VK_BACK);
  EXPECT_EQ(list->GetEditText(), "Caf") << "a whole character goes, not one byte of it";
}
