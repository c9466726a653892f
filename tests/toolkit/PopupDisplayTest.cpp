// Pop-ups on a real X server, driven by XTest: a context menu of the demo gallery clicked (its
// owner is told), another closed by a click outside it that reaches nothing else, and a
// screenshot of the section with its menu, balloon and key tips open.
#include <cairo.h>
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DemoDialog.h"
#include "DemoPopups.h"
#include "DemoSkin.h"
#include "TestPaths.h"

// Xlib last: its macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace LumoUI;

namespace {

// The demo gallery, recording the menu message posted to it.
class Gallery : public LumoDemo::DemoDialog {
 public:
  Gallery() : DemoDialog(0, true) {}
  std::vector<LPARAM> chosen;
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == LumoDemo::kMsgPopupsMenu) chosen.push_back(lParam);
    return DemoDialog::OnWindowMessage(msg, wParam, lParam);
  }
};

class XScreen {
 public:
  XScreen() : x(XOpenDisplay(nullptr)) {}
  ~XScreen() {
    if (x) XCloseDisplay(x);
  }
  void Click(CPoint screen) {
    XTestFakeMotionEvent(x, -1, screen.x, screen.y, 0);
    XFlush(x);
    Headless::PumpFor(40);
    XTestFakeButtonEvent(x, 1, True, 0);
    XFlush(x);
    Headless::PumpFor(20);
    XTestFakeButtonEvent(x, 1, False, 0);
    XFlush(x);
    Headless::PumpFor(60);
  }
  void Key(KeySym sym) {
    KeyCode code = XKeysymToKeycode(x, sym);
    XTestFakeKeyEvent(x, code, True, 0);
    XTestFakeKeyEvent(x, code, False, 0);
    XFlush(x);
    Headless::PumpFor(40);
  }
  // Saves part of the screen as a PNG; false when it cannot.
  bool Save(CRect r, const std::string& path) {
    XSync(x, False);
    XImage* shot = XGetImage(x, DefaultRootWindow(x), r.left, r.top, r.Width(), r.Height(), AllPlanes, ZPixmap);
    if (!shot) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.Width(), r.Height());
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int yy = 0; yy < r.Height(); ++yy) {
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(yy) * stride);
      for (int xx = 0; xx < r.Width(); ++xx) row[xx] = static_cast<uint32_t>(XGetPixel(shot, xx, yy) & 0xFFFFFF);
    }
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    XDestroyImage(shot);
    return ok;
  }
  Display* x;
};

HWND FindMenu() { return Manager::FindWindowW(nullptr, "Menu Window"); }

CPoint OnScreen(MWindow& w, CPoint client) {
  w.ClientToScreen(&client);
  return client;
}

}  // namespace

TEST(PopupDisplay, ContextMenuClickNotifiesTheOwnerAndAClickOutsideClosesAnotherWithoutReachingTheDialog) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk)) << "GTK cannot open " << display;
  std::string root = LumoDemo::MakeTempFolder("lumoui-popups");
  ASSERT_TRUE(LumoDemo::WriteDemoSkin(root));
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();
  XScreen screen;
  ASSERT_NE(screen.x, nullptr);
  int event, error, major, minor;
  ASSERT_TRUE(XTestQueryExtension(screen.x, &event, &error, &major, &minor)) << "no XTest";

  Gallery dlg;
  HWND hwnd = dlg.Create(nullptr, "LumoUI popups display test", 0x96000000, 0,
                         CRect(20, 20, 20 + LumoDemo::kGalleryWidth, 20 + LumoDemo::kGalleryHeight));
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000)) << "never painted";
  Headless::PumpFor(200);
  const UINT first = LumoDemo::kIdPopupsFirst;
  auto buttonCentre = [&](UINT offset) {
    return OnScreen(dlg, dlg.GetControl(first + offset)->GetRect().CenterPoint());
  };

  // Balloon and key tips first: they take no input, so the menu opened next still gets the click.
  screen.Click(buttonCentre(LumoDemo::kPopupsBalloonButton));
  screen.Click(buttonCentre(LumoDemo::kPopupsKeyTipsButton));
  screen.Click(buttonCentre(LumoDemo::kPopupsMenuButton));
  ASSERT_TRUE(Headless::PumpUntil([] { return FindMenu() != nullptr && Headless::PaintCount(FindMenu()) > 0; }, 3000))
      << "the menu did not open";
  HWND menuHwnd = FindMenu();
  auto* menu = static_cast<MenuWnd*>(GetWindowObject(menuHwnd));
  ASSERT_NE(menu, nullptr);
  // The pointer over the check item, so that the picture shows a highlighted row.
  CPoint grid = OnScreen(*menu, menu->GetControl(LumoDemo::kMenuGrid)->GetRect().CenterPoint());
  XTestFakeMotionEvent(screen.x, -1, grid.x, grid.y, 0);
  XFlush(screen.x);
  Headless::PumpFor(300);
  std::filesystem::create_directories(KELTRANE_SCREENSHOT_DIR);
  EXPECT_TRUE(screen.Save(CRect(640, 380, 1300, 840), std::string(KELTRANE_SCREENSHOT_DIR) + "/popups_menu.png"));

  screen.Click(OnScreen(*menu, menu->GetControl(LumoDemo::kMenuPaste)->GetRect().CenterPoint()));
  EXPECT_TRUE(Headless::PumpUntil([&] { return !IsWindow(menuHwnd); }, 3000)) << "a click closes the menu";
  ASSERT_EQ(dlg.chosen.size(), 1u) << "the owner is told once";
  EXPECT_EQ(dlg.chosen[0], static_cast<LPARAM>(LumoDemo::kMenuPaste));
  auto* status = static_cast<MText*>(dlg.GetControl(first + LumoDemo::kPopupsStatus));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetTitle(), "Menu: Paste profile");

  // A second menu; the click outside it lands on the "Loading window" button, which must not act.
  screen.Click(buttonCentre(LumoDemo::kPopupsMenuButton));
  ASSERT_TRUE(Headless::PumpUntil([] { return FindMenu() != nullptr; }, 3000));
  HWND second = FindMenu();
  screen.Click(buttonCentre(LumoDemo::kPopupsLoadingButton));
  EXPECT_TRUE(Headless::PumpUntil([&] { return !IsWindow(second); }, 3000)) << "a click outside closes the menu";
  Headless::PumpFor(200);
  EXPECT_EQ(dlg.chosen.size(), 1u) << "nothing posted for the closed menu";
  EXPECT_EQ(Manager::FindWindowW(nullptr, "Loading Window"), nullptr) << "the outside click went to the menu only";

  // The dialog has its input back: now the same click opens the loading window.
  screen.Click(buttonCentre(LumoDemo::kPopupsLoadingButton));
  EXPECT_TRUE(Headless::PumpUntil([] { return Manager::FindWindowW(nullptr, "Loading Window") != nullptr; }, 3000));
  Headless::PumpFor(300);
  EXPECT_TRUE(screen.Save(CRect(20, 20, 20 + LumoDemo::kGalleryWidth, 20 + LumoDemo::kGalleryHeight),
                          std::string(KELTRANE_SCREENSHOT_DIR) + "/popups_gallery.png"));
  dlg.DestroyWindow();
}

TEST(PopupDisplay, MenuTakesTheKeyboardArrowsAndReturnChooseEscapeCloses) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk)) << "GTK cannot open " << display;
  std::string root = LumoDemo::MakeTempFolder("lumoui-popups");
  ASSERT_TRUE(LumoDemo::WriteDemoSkin(root));
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();
  XScreen screen;
  ASSERT_NE(screen.x, nullptr);
  Gallery dlg;
  HWND hwnd = dlg.Create(nullptr, "LumoUI popups keys", 0x96000000, 0,
                         CRect(20, 20, 20 + LumoDemo::kGalleryWidth, 20 + LumoDemo::kGalleryHeight));
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000));
  // The pointer well away from the menu, so only the keys pick.
  XTestFakeMotionEvent(screen.x, -1, 100, 700, 0);
  XFlush(screen.x);
  HWND menu = LumoDemo::OpenPopupsMenu(dlg, CPoint(900, 300));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(menu) > 0; }, 3000));
  Headless::PumpFor(100);
  for (KeySym k : {XK_Down, XK_Down, XK_Return}) screen.Key(k);
  EXPECT_TRUE(Headless::PumpUntil([&] { return !IsWindow(menu); }, 3000));
  ASSERT_EQ(dlg.chosen.size(), 1u);
  EXPECT_EQ(dlg.chosen[0], static_cast<LPARAM>(LumoDemo::kMenuPaste));

  menu = LumoDemo::OpenPopupsMenu(dlg, CPoint(900, 300));
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(menu) > 0; }, 3000));
  screen.Key(XK_Escape);
  EXPECT_TRUE(Headless::PumpUntil([&] { return !IsWindow(menu); }, 3000)) << "Escape closes the menu";
  EXPECT_EQ(dlg.chosen.size(), 1u);
  dlg.DestroyWindow();
}

namespace {

// The X window of a top-level with this title, 0 when none.
Window FindTopLevel(Display* x, const char* title) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(x, children[i], &name) && name && std::string(name) == title) found = children[i];
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

TEST(PopupDisplay, PopupOpenedFromAPopupKeepsItOpenAndGivesTheKeyboardBack) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk)) << "GTK cannot open " << display;
  std::string root = LumoDemo::MakeTempFolder("lumoui-popups");
  ASSERT_TRUE(LumoDemo::WriteDemoSkin(root));
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();
  XScreen screen;
  ASSERT_NE(screen.x, nullptr);
  MDialog owner;
  HWND o = owner.Create(nullptr, "LumoUI nested pop-ups", 0x96000000, 0, CRect(100, 100, 500, 400));
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(o) > 0; }, 5000));
  MPopupWnd outer, inner;
  HWND a = outer.Create(o, "outer", WS_POPUP | WS_VISIBLE, 0, CRect(150, 150, 300, 250));
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(a) > 0; }, 3000));
  HWND b = inner.Create(a, "inner", WS_POPUP | WS_VISIBLE, 0, CRect(300, 150, 450, 250));
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(b) > 0; }, 3000))
      << "outer open " << IsWindow(a) << ", inner open " << IsWindow(b);
  Headless::PumpFor(100);
  EXPECT_TRUE(IsWindow(a)) << "the inner pop-up's grab does not close the outer one";
  screen.Key(XK_Escape);
  EXPECT_TRUE(Headless::PumpUntil([&] { return !IsWindow(b); }, 3000)) << "Escape closes the inner pop-up";
  Headless::PumpFor(100);
  ASSERT_TRUE(IsWindow(a));
  screen.Key(XK_Escape);
  EXPECT_TRUE(Headless::PumpUntil([&] { return !IsWindow(a); }, 3000)) << "the outer pop-up has the keyboard again";
  owner.DestroyWindow();
}

TEST(PopupDisplay, WindowSizeLimitsReachTheWindowManagerHints) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk)) << "GTK cannot open " << display;
  std::string root = LumoDemo::MakeTempFolder("lumoui-popups");
  ASSERT_TRUE(LumoDemo::WriteDemoSkin(root));
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();
  XScreen screen;
  ASSERT_NE(screen.x, nullptr);
  MDialog dlg;
  HWND hwnd = dlg.Create(nullptr, "LumoUI size limits", 0x96000000, 0, CRect(100, 100, 500, 400));
  ASSERT_NE(hwnd, nullptr);
  dlg.GetPaintManager().SetWindowMixSize(300, 200);
  dlg.GetPaintManager().SetWindowMaxSize(800, 600);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000));
  Headless::PumpFor(100);
  XSync(screen.x, False);
  Window w = FindTopLevel(screen.x, "LumoUI size limits");
  ASSERT_NE(w, 0u);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(screen.x, w, &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_TRUE(hints.flags & PMaxSize);
  EXPECT_EQ(hints.min_width, 300);
  EXPECT_EQ(hints.min_height, 200);
  EXPECT_EQ(hints.max_width, 800);
  EXPECT_EQ(hints.max_height, 600);
  dlg.DestroyWindow();
}
