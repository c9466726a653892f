// MComboBox: rows and selection, the drop-down's place and size, picking by mouse and keys, closing.
#include <string>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::Pixel;
using toolkit_test::RecordingDialog;

namespace {

constexpr UINT kComboId = 60;
constexpr UINT kOtherId = 61;
// The combo box in client coordinates of a dialog whose client area starts at the screen point
// given to Open().
constexpr CRect kComboRect(20, 20, 220, 52);

class ComboBoxTest : public ::testing::Test {
 protected:
  void Open(int screenX, int screenY) {
    toolkit_test::SkinRoot();
    hwnd = dlg.Create(nullptr, "combo", 0x96000000, 0, CRect(screenX, screenY, screenX + 400, screenY + 300));
    Headless::Pump();
    combo = static_cast<MComboBox*>(dlg.CreateControl("MComboBox", kComboId, kComboRect, "", 1, 1));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->SetImage("combo_demo.png", 4), 1);
    dlg.CreateControl("MButton", kOtherId, CRect(300, 20, 380, 52), "Other", 1, 1);
  }
  void SetUp() override { Open(100, 100); }
  void TearDown() override { dlg.DestroyWindow(); }

  void Fill(int rows) {
    for (int i = 0; i < rows; ++i) combo->AddItem(("Item " + std::to_string(i)).c_str(), 10 + i);
  }
  void ClickCombo() {
    Headless::MouseMove(hwnd, 60, 36);
    Headless::Click(hwnd, 60, 36);
    Headless::Pump();
  }
  HWND DropHwnd() const {
    CComboBoxWnd* wnd = combo->GetDropDown();
    return wnd ? wnd->GetSafeHwnd() : nullptr;
  }
  CRect DropRect() const {
    CRect r;
    if (CComboBoxWnd* wnd = combo->GetDropDown()) wnd->GetWindowRect(&r);
    return r;
  }
  // Clicks row `row` of the open drop-down (its list starts 6 pixels down, rows are 30 high).
  void ClickDropRow(int row) {
    HWND drop = DropHwnd();
    ASSERT_NE(drop, nullptr);
    int y = 6 + row * 30 + 15;
    Headless::MouseMove(drop, 40, y);
    Headless::Click(drop, 40, y);
    Headless::Pump();
  }
  std::vector<std::pair<UINT, WPARAM>> Notes() const {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (const auto& n : dlg.notes) {
      if (n.id == kComboId) out.emplace_back(n.code, n.wParam);
    }
    return out;
  }

  RecordingDialog dlg;
  HWND hwnd = nullptr;
  MComboBox* combo = nullptr;
};

using NoteList = std::vector<std::pair<UINT, WPARAM>>;

// The same dialog 100 pixels above the bottom of the work area (the headless one ends at 1080).
class ComboBoxAtBottomTest : public ComboBoxTest {
 protected:
  void SetUp() override { Open(100, 1080 - 100); }
};

}  // namespace

TEST_F(ComboBoxTest, TitleAlwaysShowsTheSelectedRow) {
  Fill(3);
  EXPECT_EQ(combo->GetTitle(), "");
  EXPECT_EQ(combo->SetCurSel(1), 1);
  EXPECT_EQ(combo->GetTitle(), "Item 1");
  EXPECT_EQ(combo->SetItemText(1, "Renamed"), 1);
  EXPECT_EQ(combo->GetTitle(), "Renamed");
  EXPECT_EQ(combo->SetItemText(0, "Other"), 1);
  EXPECT_EQ(combo->GetTitle(), "Renamed");
  EXPECT_EQ(combo->SetCurSel(-1), 1);
  EXPECT_EQ(combo->GetTitle(), "");
  combo->SetCurSel(2);
  EXPECT_EQ(combo->DelAllItems(), 1);
  EXPECT_EQ(combo->GetTitle(), "");
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_TRUE(Notes().empty()) << "selection by the program is not reported";
}

TEST_F(ComboBoxTest, OutOfRangeAndUnknownDataChangeNothing) {
  Fill(3);
  combo->SetCurSel(1);
  EXPECT_EQ(combo->InsertItem(3, "x", 0, nullptr, Color()), -1);
  EXPECT_EQ(combo->InsertItem(-2, "x", 0, nullptr, Color()), -1);
  EXPECT_EQ(combo->SetCurSel(3), 0);
  EXPECT_EQ(combo->SelectData(99), 0);
  EXPECT_EQ(combo->FindData(99), -1);
  EXPECT_EQ(combo->SetItemText(5, "x"), 0);
  EXPECT_EQ(combo->SetItemData(-1, 4), 0);
  EXPECT_EQ(combo->GetItemData(7), 0);
  EXPECT_EQ(combo->DeleteItem(3), 0);
  EXPECT_EQ(combo->GetItemCount(), 3);
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->SelectData(12), 1);
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(combo->GetCurData(), 12);
}

TEST_F(ComboBoxTest, RemovingRowsKeepsTheSelectionOnTheSameRowOrNone) {
  Fill(4);
  combo->SetCurSel(2);
  combo->DeleteItem(0);
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetCurData(), 12);
  combo->DeleteItem(1);
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetCurData(), 0);
}

TEST_F(ComboBoxTest, DropDownShowsAtMostFiveRowsBelowTheControl) {
  struct Case {
    int rows;
    int height;
  } cases[] = {{8, 5 * 30 + 12}, {5, 5 * 30 + 12}, {2, 2 * 30 + 12}};
  for (const Case& c : cases) {
    combo->DelAllItems();
    Fill(c.rows);
    ClickCombo();
    ASSERT_NE(DropHwnd(), nullptr) << c.rows << " rows";
    EXPECT_EQ(DropRect(), CRect(100 + 20 + 4, 100 + 52 + 2, 100 + 20 + 200 - 6, 100 + 52 + 2 + c.height))
        << c.rows << " rows";
    EXPECT_EQ(combo->GetDropDown()->GetList()->GetItemCount(), c.rows);
    combo->CloseDropDown();
    Headless::Pump();
  }
}

TEST_F(ComboBoxAtBottomTest, NearTheBottomOfTheScreenTheDropDownOpensAboveAsWideAsTheControl) {
  Fill(8);
  ClickCombo();
  ASSERT_NE(DropHwnd(), nullptr);
  int top = 1080 - 100 + 20;
  EXPECT_EQ(DropRect(), CRect(100 + 20, top - 162, 100 + 220, top));
}

TEST_F(ComboBoxTest, PickingARowSelectsItNotifiesAndClosesTheDropDown) {
  Fill(8);
  combo->SetCurSel(1);
  struct Case {
    int row;
    const char* title;
  } cases[] = {{3, "Item 3"}, {3, "Item 3"}, {0, "Item 0"}};  // the same row again still reports
  for (const Case& c : cases) {
    dlg.notes.clear();
    ClickCombo();
    EXPECT_TRUE(combo->IsDropDownOpen());
    EXPECT_EQ(combo->GetDropDown()->GetList()->GetHoverIndex(), combo->GetCurSel()) << "starts on the selection";
    ClickDropRow(c.row);
    EXPECT_EQ(combo->GetCurSel(), c.row);
    EXPECT_EQ(combo->GetTitle(), c.title);
    EXPECT_EQ(Notes(), (NoteList{{NOTIFY_CLICK, static_cast<WPARAM>(c.row)}}));
    EXPECT_FALSE(combo->IsDropDownOpen());
    EXPECT_EQ(DropHwnd(), nullptr) << "the pop-up window is gone";
  }
}

TEST_F(ComboBoxTest, DropDownKeysMoveTheHighlightAndEnterPicks) {
  Fill(8);
  combo->SetCurSel(2);
  ClickCombo();
  HWND drop = DropHwnd();
  ASSERT_NE(drop, nullptr);
  for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP}) Headless::KeyDown(drop, key);
  EXPECT_EQ(combo->GetDropDown()->GetList()->GetHoverIndex(), 4);
  EXPECT_TRUE(Notes().empty());
  Headless::KeyDown(drop, VK_RETURN);
  Headless::Pump();
  EXPECT_EQ(combo->GetCurSel(), 4);
  EXPECT_EQ(Notes(), (NoteList{{NOTIFY_CLICK, 4}}));
  EXPECT_FALSE(combo->IsDropDownOpen());
}

TEST_F(ComboBoxTest, DropDownClosesWithoutAPick) {
  enum class How { Escape, Deactivated, PressOnOtherControl, ComboDisabled };
  for (How how : {How::Escape, How::Deactivated, How::PressOnOtherControl, How::ComboDisabled}) {
    combo->DelAllItems();
    combo->SetEnabled(1);
    Fill(4);
    combo->SetCurSel(1);
    dlg.notes.clear();
    ClickCombo();
    HWND drop = DropHwnd();
    ASSERT_NE(drop, nullptr);
    switch (how) {
      case How::Escape:
        Headless::KeyDown(drop, VK_ESCAPE);
        break;
      case How::Deactivated:
        SendMessageW(drop, WM_ACTIVATE, 0, 0);
        break;
      case How::PressOnOtherControl:
        Headless::MouseMove(hwnd, 340, 36);
        Headless::Click(hwnd, 340, 36);
        break;
      case How::ComboDisabled:
        combo->SetEnabled(0);
        break;
    }
    Headless::Pump();
    EXPECT_FALSE(IsWindow(drop)) << static_cast<int>(how);
    EXPECT_FALSE(combo->IsDropDownOpen()) << static_cast<int>(how);
    EXPECT_EQ(combo->GetCurSel(), 1) << static_cast<int>(how);
    EXPECT_TRUE(Notes().empty()) << static_cast<int>(how);
  }
}

TEST_F(ComboBoxTest, RowsAddedWhileOpenAppearAtTheNextOpening) {
  Fill(2);
  ClickCombo();
  combo->AddItem("Late", 99);
  EXPECT_EQ(combo->GetDropDown()->GetList()->GetItemCount(), 2);
  combo->CloseDropDown();
  Headless::Pump();
  ClickCombo();
  ASSERT_NE(combo->GetDropDown(), nullptr);
  EXPECT_EQ(combo->GetDropDown()->GetList()->GetItemCount(), 3);
}

TEST_F(ComboBoxTest, FocusedComboSelectsWithUpAndDownAndReportsIt) {
  Fill(3);
  combo->SetCurSel(0);
  ClickCombo();
  combo->CloseDropDown();
  Headless::Pump();
  struct Case {
    UINT key;
    int selected;
    bool reported;
  } cases[] = {{VK_DOWN, 1, true}, {VK_DOWN, 2, true}, {VK_DOWN, 2, false}, {VK_UP, 1, true}};
  for (const Case& c : cases) {
    dlg.notes.clear();
    Headless::KeyDown(hwnd, c.key);
    EXPECT_EQ(combo->GetCurSel(), c.selected);
    EXPECT_EQ(combo->GetTitle(), "Item " + std::to_string(c.selected));
    NoteList expected;
    if (c.reported) expected.emplace_back(NOTIFY_CLICK, static_cast<WPARAM>(c.selected));
    EXPECT_EQ(Notes(), expected);
  }
  Headless::KeyDown(hwnd, VK_F4);
  EXPECT_TRUE(combo->IsDropDownOpen());
}

TEST_F(ComboBoxTest, DisabledComboShowsItsFourthFrameAndIgnoresTheMouse) {
  Fill(3);
  combo->SetCurSel(0);
  combo->SetEnabled(0);
  EXPECT_EQ(combo->GetState(), 3);
  ClickCombo();
  EXPECT_FALSE(combo->IsDropDownOpen());
  EXPECT_EQ(combo->GetState(), 3);
  cairo_surface_t* shot = Headless::Snapshot(hwnd);
  ASSERT_NE(shot, nullptr);
  // The middle of the nine-grid comes from the disabled frame of "combo_demo.png".
  EXPECT_EQ(Pixel(shot, 150, 24), 0xFF3A3A3Au);
  combo->SetEnabled(1);
  shot = Headless::Snapshot(hwnd);
  EXPECT_EQ(Pixel(shot, 150, 24), 0xFF2A3140u);
}
