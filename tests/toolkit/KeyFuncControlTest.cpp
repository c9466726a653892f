// The key function list: every function of the table reachable by a press, the checked item, tooltips of the
// special functions only, and the selection that outlives the pointer.
#include <lumoui/KeyFuncControl.h>

#include <set>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::RecordingDialog;

namespace {

class HostPanel : public MPanel {
 public:
  explicit HostPanel(int visible) : MPanel(visible) {}
};

}  // namespace

LUMO_REGISTER_CONTROL(HostPanel, FACTORY_WINDOW,
                      [](const ControlArgs& a) -> MControl* { return new HostPanel(a.visible); })

namespace {

constexpr UINT kId = 77;

class KeyFuncControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd = toolkit_test::CreateShown(dlg, 960, 300);
    auto* panel = static_cast<MPanel*>(dlg.CreateControl("HostPanel", 5, CRect(0, 0, 960, 300), "", 1, 1));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dlg.CreateControl("KeyFuncControl", kId, CRect(20, 20, 940, 270), "", 1, 1), nullptr)
        << "the list lives inside panels only";
    list = static_cast<KeyFuncControl*>(panel->CreateControl("KeyFuncControl", kId, CRect(20, 20, 940, 270), "", 1, 1));
    ASSERT_NE(list, nullptr);
    list->SetImage("img_customkey.png", 4);
    list->InitItemInfo();
  }
  void TearDown() override { dlg.DestroyWindow(); }

  CPoint Centre(int index) { return list->ItemScreenRect(index).CenterPoint(); }
  void Press(CPoint p) {
    Headless::MouseMove(hwnd, p.x, p.y);
    Headless::MouseDown(hwnd, Headless::kLeft, p.x, p.y);
    Headless::MouseUp(hwnd, Headless::kLeft, p.x, p.y);
    Headless::Pump();
  }
  int IndexOf(int code) {
    const auto& table = KeyFuncTable();
    for (std::size_t i = 0; i < table.size(); ++i)
      if (table[i].code == code) return static_cast<int>(i);
    return -1;
  }

  RecordingDialog dlg;
  HWND hwnd = nullptr;
  KeyFuncControl* list = nullptr;
};

TEST_F(KeyFuncControlTest, TableHoldsEighteenFunctionsAndAFullKeyboard) {
  const auto& table = KeyFuncTable();
  ASSERT_EQ(table.size(), 122u);
  EXPECT_EQ(list->GetItemCount(), 122);
  std::set<int> specials;
  for (std::size_t i = 0; i < 18; ++i) {
    EXPECT_NE(table[i].icon, nullptr);
    specials.insert(table[i].code);
  }
  EXPECT_EQ(specials.size(), 18u);
  EXPECT_EQ(*specials.begin(), 232);
  EXPECT_EQ(*specials.rbegin(), 249);
  for (std::size_t i = 18; i < table.size(); ++i) EXPECT_LE(table[i].code, kLastKeyboardFuncCode) << table[i].label;
  // No two items overlap, so every item has a point that only it covers.
  for (std::size_t a = 0; a < table.size(); ++a)
    for (std::size_t b = a + 1; b < table.size(); ++b) {
      CRect meet;
      EXPECT_FALSE(meet.IntersectRect(table[a].rect, table[b].rect)) << table[a].label << " / " << table[b].label;
    }
}

TEST_F(KeyFuncControlTest, EveryFunctionIsReachedByPressingItsButton) {
  const auto& table = KeyFuncTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    dlg.notes.clear();
    Press(Centre(static_cast<int>(i)));
    ASSERT_EQ(dlg.Count(kId, NOTIFY_LBUTTONDOWN), 1);
    EXPECT_EQ(static_cast<int>(dlg.notes.back().wParam), static_cast<int>(i));
    int reserved = -7, code = 0, v1 = -1, v2 = -1;
    CString text;
    ASSERT_TRUE(list->GetCurItemData(reserved, code, v1, v2, text));
    EXPECT_EQ(code, table[i].code) << table[i].label;
    EXPECT_EQ(reserved, -7);
    EXPECT_EQ(v1, 0);
    EXPECT_EQ(v2, 0);
  }
}

TEST_F(KeyFuncControlTest, PressBetweenKeysSelectsNothingAndTheSelectionOutlivesThePointer) {
  Press(CPoint(20 + 37, 20 + 50));  // between Esc and F1 rows' gap
  EXPECT_EQ(static_cast<int>(dlg.notes.back().wParam), -1);
  int r = 0, code = 0, v1 = 0, v2 = 0;
  CString text;
  EXPECT_FALSE(list->GetCurItemData(r, code, v1, v2, text));

  Press(Centre(IndexOf(88)));  // Enter of the number pad
  Headless::MouseMove(hwnd, 950, 290);
  Headless::MouseMove(hwnd, 5, 5);
  ASSERT_TRUE(list->GetCurItemData(r, code, v1, v2, text));
  EXPECT_EQ(code, 88);
  EXPECT_EQ(text, "Enter");
}

TEST_F(KeyFuncControlTest, CheckedItemFollowsTheCodeAndBothValuesAndClearsTheSelection) {
  struct Case {
    int code, value1, value2;
    int checked;  // index, -1 for none
  };
  const Case cases[] = {
      {44, 0, 0, IndexOf(44)},   {44, 1, 0, -1}, {44, 0, 1, -1}, {0, 0, 0, -1}, {249, 0, 0, 0}, {250, 0, 0, -1},
      {225, 0, 0, IndexOf(225)},
  };
  for (const Case& c : cases) {
    Press(Centre(IndexOf(4)));
    ASSERT_EQ(list->GetSelectedIndex(), IndexOf(4));
    list->SetItemCheckByItemData(c.code, c.value1, c.value2);
    EXPECT_EQ(list->GetCheckedIndex(), c.checked) << c.code << "," << c.value1 << "," << c.value2;
    EXPECT_EQ(list->GetSelectedIndex(), -1);
  }
  list->SetItemCheckByItemData(44, 0, 0);
  Headless::MouseMove(hwnd, Centre(IndexOf(4)).x, Centre(IndexOf(4)).y);
  EXPECT_EQ(list->ItemState(IndexOf(44)), 2);
  EXPECT_EQ(list->ItemState(IndexOf(4)), 1);
  EXPECT_EQ(list->ItemState(IndexOf(5)), 0);
}

TEST_F(KeyFuncControlTest, OnlySpecialFunctionsShowTheirTextAsATooltip) {
  list->SetItemDesc(249, "My computer");
  auto hoverTip = [&](int index) {
    CPoint p = Centre(index);
    Headless::MouseMove(hwnd, p.x, p.y);
    Headless::MouseMove(hwnd, p.x + 1, p.y);
    Headless::PumpFor(900);
    return Headless::TooltipText(hwnd);
  };
  EXPECT_EQ(hoverTip(0), "My computer");
  EXPECT_EQ(hoverTip(IndexOf(41)), "");  // Esc
  EXPECT_EQ(hoverTip(1), "");            // a special function without a text
}

}  // namespace
