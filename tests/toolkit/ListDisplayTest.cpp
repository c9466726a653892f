// In-place rename under an X server: keys typed with XTest go through the native entry over the
// row; Enter and a press elsewhere commit, Escape cancels.
#include <cairo.h>
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <cstdlib>

#include "DemoSkin.h"

// Xlib last: its macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace LumoUI;

namespace {

constexpr UINT kListId = 2;
constexpr UINT kOtherId = 3;

class EditEnds : public MDialog {
 public:
  int ends = 0;
  LRESULT OnMessage(UINT id, UINT code, WPARAM, LPARAM) override {
    if (id == kListId && code == NOTIFY_EDITEND) ++ends;
    return 0;
  }
};

void Key(Display* x, KeySym sym) {
  KeyCode code = XKeysymToKeycode(x, sym);
  XTestFakeKeyEvent(x, code, True, 0);
  XTestFakeKeyEvent(x, code, False, 0);
  XFlush(x);
  Headless::PumpFor(30);
}

void ClickAt(Display* x, CPoint screen) {
  XTestFakeMotionEvent(x, -1, screen.x, screen.y, 0);
  XFlush(x);
  Headless::PumpFor(30);
  XTestFakeButtonEvent(x, 1, True, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
  Headless::PumpFor(50);
}

}  // namespace

TEST(ListDisplay, NativeEntryRenamesTheRow) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk)) << "GTK cannot open " << display;
  std::string root = LumoDemo::MakeTempFolder("lumoui-display");
  ASSERT_TRUE(LumoDemo::WriteDemoSkin(root));
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();

  EditEnds dlg;
  HWND hwnd = dlg.Create(nullptr, "LumoUI list display test", 0x96000000, 0, CRect(60, 60, 460, 360));
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000)) << "never painted";
  CRect listRect(20, 20, 220, 280);
  auto* holder = static_cast<MPanel*>(dlg.CreateControl("MTabLayout", 1, listRect, "", 1, 1));
  ASSERT_NE(holder, nullptr);
  auto* list = static_cast<DListBox*>(holder->CreateControl("DListBox", kListId, listRect, "", 1, 1));
  ASSERT_NE(list, nullptr);
  dlg.CreateControl("MButton", kOtherId, CRect(260, 20, 360, 52), "Other", 1, 1);
  list->m_enableShowEdit = 1;
  for (const char* name : {"Alpha", "Beta", "Gamma"}) list->AddString(name, 0);

  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  int event, error, major, minor;
  ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor)) << "no XTest";
  CRect wr;
  dlg.GetWindowRect(&wr);
  struct Case {
    const char* name;
    KeySym end;  // 0: a press on the other button
    const char* stored;
    int ends;
  } cases[] = {
      {"enter", XK_Return, "Betaxy", 1},
      {"escape", XK_Escape, "Betaxy", 1},
      {"press elsewhere", 0, "Betaxyxy", 2},
  };
  for (const Case& c : cases) {
    list->SetCurSel(1);
    list->ShowEdit();
    ASSERT_EQ(list->GetEditIndex(), 1) << c.name;
    // Keys go to the window under the pointer when no window manager gives the focus.
    CRect edit = list->GetEditRect();
    XTestFakeMotionEvent(x, -1, wr.left + edit.left + 5, wr.top + edit.top + 5, 0);
    XFlush(x);
    Headless::PumpFor(50);
    Key(x, XK_x);
    Key(x, XK_y);
    EXPECT_TRUE(Headless::PumpUntil([&] { return list->GetTitle() == CString(list->GetItemText(1)) + "xy"; }, 2000))
        << c.name << ": typed text did not reach the entry (title '" << list->GetTitle() << "')";
    if (c.end) {
      Key(x, c.end);
    } else {
      ClickAt(x, CPoint(wr.left + 300, wr.top + 36));
    }
    EXPECT_TRUE(Headless::PumpUntil([&] { return list->GetEditIndex() == -1; }, 2000)) << c.name << ": still open";
    EXPECT_EQ(list->GetItemText(1), c.stored) << c.name;
    EXPECT_EQ(dlg.ends, c.ends) << c.name;
  }
  XCloseDisplay(x);
  dlg.DestroyWindow();
}
