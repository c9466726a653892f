// The context menu: what its owner is told for each item, check marks, disabled items, item
// changes made before or after the items exist, layout, keys and the ways it closes.
#include <glib.h>

#include <functional>
#include <string>

#include "ToolkitFixture.h"

using namespace LumoUI;

namespace {

constexpr UINT kMenuMessage = WM_USER + 77;

// A dialog that records the menu message posted to it.
class OwnerDialog : public MDialog {
 public:
  struct Post {
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Post> posts;
  int presses = 0;
  LRESULT OnLButtonDown(UINT, CPoint) override {
    ++presses;
    return 0;
  }
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kMenuMessage) posts.push_back({wParam, lParam});
    return MDialog::OnWindowMessage(msg, wParam, lParam);
  }
};

// An owner dialog and a menu opened at (150, 150) over it.
class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_hwnd = toolkit_test::CreateShown(owner, 400, 300, "owner");
    ASSERT_NE(owner_hwnd, nullptr);
    menu = new MenuWnd();
    ASSERT_EQ(menu->Create(owner_hwnd, CPoint(150, 150), kMenuMessage), 1);
    hwnd = menu->GetSafeHwnd();
  }
  void TearDown() override {
    if (IsWindow(hwnd)) menu->DestroyWindow();  // deletes the menu
    Headless::Pump();
    owner.DestroyWindow();
  }
  void Show() {
    menu->ShowWindow(SW_SHOW);
    Headless::Pump();
  }
  CPoint Centre(UINT id) { return menu->GetControl(id)->GetRect().CenterPoint(); }
  void ClickItemWithoutPump(UINT id) {
    CPoint p = Centre(id);
    Headless::Click(hwnd, p.x, p.y);
  }
  void ClickItem(UINT id) {
    CPoint p = Centre(id);
    Headless::Click(hwnd, p.x, p.y);
    Headless::Pump();
  }
  MenuItem* Item(UINT id) { return static_cast<MenuItem*>(menu->GetControl(id)); }
  bool Open() const { return IsWindow(hwnd) != 0; }

  OwnerDialog owner;
  HWND owner_hwnd = nullptr;
  MenuWnd* menu = nullptr;
  HWND hwnd = nullptr;
};

}  // namespace

TEST_F(MenuFixture, ClickOnAPlainItemPostsItsIdOnceAndClosesTheMenu) {
  menu->AddMenu("Copy", 11);
  menu->AddMenu("Paste", 12);
  Show();
  ClickItem(12);
  ASSERT_EQ(owner.posts.size(), 1u);
  EXPECT_EQ(owner.posts[0].wParam, 0u);
  EXPECT_EQ(owner.posts[0].lParam, 12);
  EXPECT_FALSE(Open()) << "the menu closes after a click";
}

TEST_F(MenuFixture, InputBeforeTheCloseIsHandledChoosesNothingMore) {
  menu->AddMenu("Copy", 11);
  menu->AddMenu("Delete", 12);
  Show();
  ClickItemWithoutPump(11);
  // The close is still queued: a Return on the item now highlighted must not choose it too.
  Headless::KeyDown(hwnd, VK_DOWN);
  Headless::KeyDown(hwnd, VK_RETURN);
  ClickItemWithoutPump(12);
  Headless::Pump();
  ASSERT_EQ(owner.posts.size(), 1u);
  EXPECT_EQ(owner.posts[0].lParam, 11);
  EXPECT_FALSE(Open());
}

TEST_F(MenuFixture, PressAndReleaseOnDifferentItemsChooseNothing) {
  menu->AddMenu("Copy", 11);
  menu->AddMenu("Paste", 12);
  Show();
  CPoint a = Centre(11), b = Centre(12);
  Headless::MouseMove(hwnd, a.x, a.y);
  Headless::MouseDown(hwnd, Headless::kLeft, a.x, a.y);
  Headless::MouseMove(hwnd, b.x, b.y);
  Headless::MouseUp(hwnd, Headless::kLeft, b.x, b.y);
  Headless::Pump();
  EXPECT_TRUE(owner.posts.empty());
  EXPECT_TRUE(Open());
}

TEST_F(MenuFixture, DisabledItemsAndSeparatorsNeitherNotifyNorClose) {
  menu->AddMenu("Copy", 11);
  menu->AddSeparator(13);
  menu->AddMenu("Delete", 14);
  menu->SetItemEnable(14, 0);
  Show();
  ClickItem(14);
  ClickItem(13);
  EXPECT_TRUE(owner.posts.empty());
  EXPECT_TRUE(Open());
  EXPECT_EQ(Item(14)->GetState(), MENUITEM_DISABLED);
}

TEST_F(MenuFixture, CheckItemReportsItsStateOnPressFlipsOnReleaseAndStaysOpen) {
  menu->AddMenu("Show grid", 21);
  menu->SetItemCheck(21, 1);
  Show();
  ClickItem(21);
  ASSERT_EQ(owner.posts.size(), 1u);
  EXPECT_EQ(owner.posts[0].wParam, 1u) << "the check the item had when pressed";
  EXPECT_EQ(owner.posts[0].lParam, 21);
  EXPECT_EQ(Item(21)->GetCheck(), 0);
  EXPECT_TRUE(Open());
  ClickItem(21);
  ASSERT_EQ(owner.posts.size(), 2u);
  EXPECT_EQ(owner.posts[1].wParam, 0u);
  EXPECT_EQ(Item(21)->GetCheck(), 1);
  EXPECT_EQ(Item(21)->GetState(), MENUITEM_CHECKED_HOVER);
}

TEST_F(MenuFixture, CheckedItemOfAGroupStaysChecked) {
  menu->AddMenu("Profile 1", 31);
  menu->SetItemCheck(31, 1);
  Item(31)->SetGroup("profiles", 1);
  Show();
  ClickItem(31);
  EXPECT_EQ(Item(31)->GetCheck(), 1);
}

// Each change is made before the menu window exists, after it but before the item is added, or
// after the item exists; in every order the item ends up changed.
TEST(MenuPendingChanges, ApplyWhateverTheOrderOfCallsAndItems) {
  enum When { BeforeCreate, BeforeAdd, AfterAdd };
  struct Case {
    const char* name;
    std::function<void(MenuWnd&)> change;
    std::function<bool(MenuItem&)> holds;
  } cases[] = {
      {"title", [](MenuWnd& m) { m.SetItemTitle(5, "Renamed"); },
       [](MenuItem& i) { return i.GetTitle() == "Renamed"; }},
      {"hidden", [](MenuWnd& m) { m.SetItemVisible(5, 0); }, [](MenuItem& i) { return !i.IsVisible(); }},
      {"disabled", [](MenuWnd& m) { m.SetItemEnable(5, 0); },
       [](MenuItem& i) { return !i.IsEnabled() && i.GetState() == MENUITEM_DISABLED; }},
      {"checked", [](MenuWnd& m) { m.SetItemCheck(5, 1); },
       [](MenuItem& i) { return i.IsCheckable() && i.GetCheck() == 1; }},
  };
  toolkit_test::SkinRoot();
  for (const Case& c : cases) {
    for (When when : {BeforeCreate, BeforeAdd, AfterAdd}) {
      auto* menu = new MenuWnd();
      if (when == BeforeCreate) c.change(*menu);
      ASSERT_EQ(menu->Create(nullptr, CPoint(10, 10), kMenuMessage), 1);
      if (when == BeforeAdd) c.change(*menu);
      menu->AddMenu("Original", 5);
      if (when == AfterAdd) c.change(*menu);
      auto* item = static_cast<MenuItem*>(menu->GetControl(5));
      ASSERT_NE(item, nullptr);
      EXPECT_TRUE(c.holds(*item)) << c.name << " made at step " << when;
      menu->DestroyWindow();
    }
  }
}

TEST(MenuLayout, HeightCountsVisibleItemsAndSeparatorsOnly) {
  struct Case {
    const char* name;
    std::vector<int> items;  // 1 visible item, 0 hidden item, 2 separator
    int height;
  } cases[] = {
      {"three visible, one hidden", {1, 1, 0, 1}, 6 + 3 * 35 + 6},
      {"a separator between", {1, 2, 1}, 6 + 2 * 35 + 4 + 6},
      {"empty menu", {}, 6 + 6},
      {"all hidden", {0, 0}, 6 + 6},
  };
  toolkit_test::SkinRoot();
  for (const Case& c : cases) {
    auto* menu = new MenuWnd();
    ASSERT_EQ(menu->Create(nullptr, CPoint(10, 10), kMenuMessage), 1);
    UINT id = 1;
    for (int kind : c.items) {
      if (kind == 2) {
        menu->AddSeparator(id++);
      } else {
        menu->AddMenu("Item", id);
        if (kind == 0) menu->SetItemVisible(id, 0);
        ++id;
      }
    }
    CRect r;
    menu->GetWindowRect(&r);
    EXPECT_EQ(r.Height(), c.height) << c.name;
    EXPECT_EQ(r.left, 10) << c.name << ": the menu stays where it was opened";
    menu->DestroyWindow();
  }
}

TEST(MenuLayout, WidthGrowsToTheLongestTitlePlusIndentAndMargin) {
  toolkit_test::SkinRoot();
  const CString longText = "A rather long menu entry that cannot fit in two hundred pixels";
  auto* menu = new MenuWnd();
  ASSERT_EQ(menu->Create(nullptr, CPoint(10, 10), kMenuMessage, "", 6, 200, BACK_MODE_NORMAL), 1);
  menu->AddMenu("Short", 1);
  EXPECT_EQ(menu->GetMenuWidth(), 200) << "a short title keeps the width asked for";
  menu->AddMenu(longText, 2);
  FontSpec font{menu->GetPaintManager().FindTempFont(nullptr), Manager::GetFontWidth(), 0};
  int textWidth = MRender::GetTextBounds(font, longText).cx;
  ASSERT_GT(textWidth, 200);
  EXPECT_EQ(menu->GetMenuWidth(), textWidth + 5 + 4);
  CRect r;
  menu->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), textWidth + 9);
  EXPECT_EQ(menu->GetControl(2)->GetRect(), CRect(2, 6 + 35, textWidth + 7, 6 + 70));
  menu->DestroyWindow();
}

TEST_F(MenuFixture, KeysMoveOverEnabledItemsAndReturnChooses) {
  menu->AddMenu("One", 1);
  menu->AddSeparator(2);
  menu->AddMenu("Two (disabled)", 3);
  menu->AddMenu("Three", 4);
  menu->SetItemEnable(3, 0);
  Show();
  struct Step {
    UINT key;
    UINT hot;  // the item highlighted afterwards
  } steps[] = {{VK_DOWN, 1}, {VK_DOWN, 4}, {VK_DOWN, 1}, {VK_UP, 4}, {VK_HOME, 1}, {VK_END, 4}};
  for (const Step& s : steps) {
    Headless::KeyDown(hwnd, s.key);
    for (UINT id : {1u, 4u}) EXPECT_EQ(Item(id)->IsHot() != 0, id == s.hot) << "key " << s.key << " item " << id;
  }
  EXPECT_TRUE(owner.posts.empty());
  Headless::KeyDown(hwnd, VK_RETURN);
  Headless::Pump();
  ASSERT_EQ(owner.posts.size(), 1u);
  EXPECT_EQ(owner.posts[0].lParam, 4);
  EXPECT_FALSE(Open());
}

TEST_F(MenuFixture, KeysGivenToTheOwnerGoToTheOpenMenu) {
  menu->AddMenu("One", 1);
  Show();
  Headless::KeyDown(owner_hwnd, VK_DOWN);
  Headless::KeyDown(owner_hwnd, VK_SPACE);
  Headless::Pump();
  ASSERT_EQ(owner.posts.size(), 1u);
  EXPECT_EQ(owner.posts[0].lParam, 1);
}

TEST(MenuClosing, ClosesWithoutNotifyingOnEscapeOutsidePressOrFocusLoss) {
  struct Case {
    const char* name;
    std::function<void(HWND menu, HWND owner)> act;
  } cases[] = {
      {"Escape", [](HWND m, HWND) { Headless::KeyDown(m, VK_ESCAPE); }},
      {"press on the owner", [](HWND, HWND o) { Headless::Click(o, 20, 20); }},
      {"press outside, seen by the menu", [](HWND m, HWND) { Headless::Click(m, -30, 400); }},
      {"focus lost", [](HWND m, HWND) { Headless::Activate(m, false); }},
  };
  for (const Case& c : cases) {
    OwnerDialog owner;
    HWND ownerHwnd = toolkit_test::CreateShown(owner, 400, 300, "owner");
    auto* menu = new MenuWnd();
    ASSERT_EQ(menu->Create(ownerHwnd, CPoint(150, 150), kMenuMessage), 1);
    HWND hwnd = menu->GetSafeHwnd();
    menu->AddMenu("One", 1);
    menu->ShowWindow(SW_SHOW);
    Headless::Pump();
    c.act(hwnd, ownerHwnd);
    Headless::Pump();
    EXPECT_FALSE(IsWindow(hwnd)) << c.name;
    EXPECT_TRUE(owner.posts.empty()) << c.name;
    EXPECT_EQ(owner.presses, 0) << c.name << ": the press that closed the menu is not the owner's";
    // Once the menu is gone the owner gets its input again.
    Headless::Click(ownerHwnd, 20, 20);
    EXPECT_EQ(owner.presses, 1) << c.name;
    owner.DestroyWindow();
  }
}

TEST_F(MenuFixture, MenuShownModallyReturnsAfterTheClick) {
  menu->AddMenu("One", 1);
  menu->AddMenu("Two", 2);
  CPoint p = Centre(2);
  HWND m = hwnd;
  auto* click = new std::function<void()>([m, p] { Headless::Click(m, p.x, p.y); });
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 10,
      [](gpointer f) -> gboolean {
        (*static_cast<std::function<void()>*>(f))();
        return G_SOURCE_REMOVE;
      },
      click, [](gpointer f) { delete static_cast<std::function<void()>*>(f); });
  menu->ShowModal();  // the menu is deleted when this returns
  EXPECT_FALSE(IsWindow(hwnd));
  Headless::Pump();
  ASSERT_EQ(owner.posts.size(), 1u);
  EXPECT_EQ(owner.posts[0].lParam, 2);
  EXPECT_TRUE(IsWindowEnabled(owner_hwnd)) << "the owner is enabled again";
}

TEST(MenuLifetime, DeletingAnOpenMenuDestroysItsWindowOnce) {
  toolkit_test::SkinRoot();
  auto* menu = new MenuWnd();
  ASSERT_EQ(menu->Create(nullptr, CPoint(10, 10), kMenuMessage), 1);
  menu->AddMenu("One", 1);
  menu->ShowWindow(SW_SHOW);
  HWND hwnd = menu->GetSafeHwnd();
  delete menu;
  EXPECT_FALSE(IsWindow(hwnd));
  // No pop-up holds the input any more: a key to a fresh dialog reaches that dialog.
  toolkit_test::RecordingDialog dlg;
  HWND d = toolkit_test::CreateShown(dlg, 100, 100);
  auto* button = dlg.CreateControl("MButton", 7, CRect(0, 0, 50, 50), "b", 1, 1);
  ASSERT_NE(button, nullptr);
  Headless::Click(d, 10, 10);
  EXPECT_EQ(dlg.Count(7, NOTIFY_CLICK), 1);
  dlg.DestroyWindow();
}

TEST(MenuItemControl, IsMadeByTheFactoryUnderItsClassName) {
  toolkit_test::RecordingDialog dlg;
  toolkit_test::CreateShown(dlg, 200, 100);
  MControl* c = dlg.CreateControl("MenuItem", 3, CRect(0, 0, 200, 35), "Item", 1, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->GetClassNameW(), "MenuItem");
  Headless::Click(dlg.GetSafeHwnd(), 50, 10);
  EXPECT_EQ(dlg.Count(3, NOTIFY_CLICK), 1);
  dlg.DestroyWindow();
}
