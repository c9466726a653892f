// Profiles that follow the focused application, on a desktop of the test's own (Xvfb with a window manager): the
// main window runs on the simulated keyboard, two test windows of different applications take the focus through
// XTest clicks, and the current profile, the host remapping table and the profiles list follow. The application
// is chosen from the profile's context menu.
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Language.h"
#include "host/VHidev.h"
#include "model/LanguageKeys.h"
#include "model/Records.h"
#include "store/ProfileStore.h"
#include "ui/CustomKeyPage.h"
#include "ui/KeyboardDlg.h"
#include "ui/ProfilePanel.h"

// Xlib last (in the fixture and the private desktop): its macros would break the headers above.
#include "MainWindowFixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "../host/PrivateDesktop.h"

using namespace LumoUI;
namespace kui = keltrane::ui;

namespace {

constexpr int kKeyA = 0x04;
constexpr const char* kAlpha = "keltrane-test-alpha";
constexpr const char* kBeta = "keltrane-test-beta";

class AppProfilesDisplay : public ui_test::MainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    s_desktop = new test_desktop::PrivateDesktop();
    if (!s_desktop->Start(&s_why)) return;
    ::setenv("DISPLAY", s_desktop->DisplayName().c_str(), 1);
    MainWindowFixture::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    MainWindowFixture::TearDownTestSuite();
    // The virtual device's XTest output talks to the private X server; when that is gone, its last flush at exit
    // would end the process through GDK's X error handler with a failure code. It closes while the server runs.
    keltrane::host::VHidev::Instance().Close();
    delete s_desktop;
    s_desktop = nullptr;
  }
  void SetUp() override {
    if (!s_why.empty()) GTEST_SKIP() << s_why;
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    for (Window w : m_windows) XDestroyWindow(m_x, w);
    if (m_x) XSync(m_x, False);
    MainWindowFixture::TearDown();
  }

  void AdjustOptions(keltrane::ui::KeyboardDlgOptions& options) override {
    options.services.followApplications = m_followApplications;
  }

  keltrane::ProfileStore& Store() { return m_window->Store(); }
  kui::ProfilePanel& Panel() { return dynamic_cast<kui::CustomKeyPage*>(m_window->PageAt(1))->Profiles(); }
  std::vector<keltrane::ProfileRecord> Profiles() {
    std::vector<keltrane::ProfileRecord> profiles;
    Store().ListProfiles(profiles);
    return profiles;
  }
  std::string AppOf(int profileId) {
    for (const auto& p : Profiles())
      if (p.profileId == profileId) return p.app;
    return "<no profile>";
  }

  // A mapped top-level window of application `cls` at (0, `y`) on the screen: left of the centred main window, which
  // it must not cover.
  Window MakeWindow(const char* cls, int y) {
    Window w = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, y, 250, 150, 0, 0, 0x3366CC);
    XClassHint hint{const_cast<char*>(cls), const_cast<char*>(cls)};
    XSetClassHint(m_x, w, &hint);
    XSizeHints place{};
    place.flags = USPosition | PPosition;
    place.x = 0;
    place.y = y;
    XSetWMNormalHints(m_x, w, &place);
    XMapWindow(m_x, w);
    XSync(m_x, False);
    m_windows.push_back(w);
    return w;
  }
  // The root position of the first window named `name` under `w` (window managers put client windows in frames).
  CPoint XOriginOf(Window w, const char* name) {
    char* title = nullptr;
    if (XFetchName(m_x, w, &title) && title) {
      const bool match = std::string(title) == name;
      XFree(title);
      XWindowAttributes at;
      if (match && XGetWindowAttributes(m_x, w, &at) && at.map_state == IsViewable) {
        Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(m_x, w, DefaultRootWindow(m_x), 0, 0, &x, &y, &child);
        return CPoint(x, y);
      }
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    CPoint found(-1, -1);
    if (XQueryTree(m_x, w, &root, &parent, &children, &count))
      for (unsigned i = 0; i < count && found.x < 0; ++i) found = XOriginOf(children[i], name);
    if (children) XFree(children);
    return found;
  }
  // Where ClickWindow clicks: inside `w`, away from its edges.
  CPoint ClickPoint(Window w) {
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(m_x, w, DefaultRootWindow(m_x), 120, 70, &x, &y, &child);
    return CPoint(x, y);
  }
  void ClickWindow(Window w) { Click(ClickPoint(w)); }
  // The classes of the windows under the root point `p`, top-level first (what a click there reaches), and the
  // window that has the keyboard focus: said when a click did not do what it should.
  std::string WindowsAt(CPoint p) {
    std::string path;
    Window w = DefaultRootWindow(m_x);
    for (int depth = 0; depth < 8; ++depth) {
      Window root = 0, child = 0;
      int rx = 0, ry = 0, wx = 0, wy = 0;
      unsigned mask = 0;
      if (!XQueryPointer(m_x, w, &root, &child, &rx, &ry, &wx, &wy, &mask) || child == None) break;
      XClassHint hint{};
      path += " > " + std::to_string(child);
      if (XGetClassHint(m_x, child, &hint)) {
        path += std::string("(") + (hint.res_class ? hint.res_class : "") + ")";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
      }
      w = child;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_x, &focus, &revert);
    const CPoint origin = XOriginOf(DefaultRootWindow(m_x), "Keltrane");
    CPoint believed(0, 0);
    m_window->ClientToScreen(&believed);
    return "windows at (" + std::to_string(p.x) + "," + std::to_string(p.y) + "):" + path + "; focus " +
           std::to_string(focus) + "; the main window at (" + std::to_string(origin.x) + "," +
           std::to_string(origin.y) + "), the toolkit says (" + std::to_string(believed.x) + "," +
           std::to_string(believed.y) + ")";
  }
  // The class of the window the window manager says is active (_NET_ACTIVE_WINDOW).
  std::string ActiveClass() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string cls = "<none>";
    if (XGetWindowProperty(m_x, DefaultRootWindow(m_x), XInternAtom(m_x, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && count == 1) {
      const Window active = *reinterpret_cast<Window*>(data);
      XClassHint hint{};
      cls = std::to_string(active);
      if (XGetClassHint(m_x, active, &hint)) {
        cls += std::string("(") + (hint.res_class ? hint.res_class : "") + ")";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
      }
    }
    if (data) XFree(data);
    return cls;
  }
  // Both test windows, managed by the window manager.
  void MakeBothWindows() {
    m_alpha = MakeWindow(kAlpha, 0);
    m_beta = MakeWindow(kBeta, 700);
    ASSERT_TRUE(Pump([&] { return m_window->RunningApplications().size() >= 2; })) << "the windows were not managed";
    Headless::PumpFor(300);
  }

  static inline test_desktop::PrivateDesktop* s_desktop = nullptr;
  static inline std::string s_why;
  std::vector<Window> m_windows;
  Window m_alpha = 0;
  Window m_beta = 0;
  bool m_followApplications = true;
};

TEST_F(AppProfilesDisplay, TheProfileOfTheFocusedApplicationIsCurrentAndThePreviousOneReturns) {
  OpenConnected();
  ASSERT_TRUE(m_window->FollowsApplications()) << "the window manager's active window is not watched";
  const auto profiles = Profiles();
  ASSERT_GE(profiles.size(), 2u);
  const int before = m_window->CurrentProfile();
  const int named = profiles[0].profileId == before ? profiles[1].profileId : profiles[0].profileId;
  ASSERT_TRUE(Store().SetProfileApp(named, kAlpha));
  keltrane::KeyMapping mapping;
  mapping.profile = named;
  mapping.keyCode = kKeyA;
  mapping.macroType = 2;
  mapping.macroValue = 0x05;
  ASSERT_GT(Store().SaveKeyMapping(mapping), 0);
  MakeBothWindows();

  // The focus change travels through the window manager, the active-window watch and the store: under the
  // sanitizers with other window tests beside it that takes more than a few seconds.
  const std::string activeBefore = ActiveClass();
  ClickWindow(m_alpha);
  ASSERT_TRUE(Pump([&] { return m_window->CurrentProfile() == named; }, 10000))
      << "the alpha window's profile (active before the click " << activeBefore << ", now " << ActiveClass() << "; "
      << WindowsAt(ClickPoint(m_alpha)) << ")";
  EXPECT_TRUE(m_window->Session().KeyFilter()->LookUpMapping(kKeyA, nullptr))
      << "the host table holds the named profile";
  EXPECT_EQ(Panel().List()->GetCurData(), named) << "the profiles list shows it";

  ClickWindow(m_beta);
  ASSERT_TRUE(Pump([&] { return m_window->CurrentProfile() == before; }, 10000)) << "the previous profile returns";
  EXPECT_FALSE(m_window->Session().KeyFilter()->LookUpMapping(kKeyA, nullptr));
  EXPECT_EQ(Panel().List()->GetCurData(), before);
  EXPECT_EQ(Store().GetActiveProfile(), before);
}

TEST_F(AppProfilesDisplay, TheApplicationIsChosenFromTheProfileMenu) {
  OpenConnected();
  MakeBothWindows();
  const int profile = m_window->CurrentProfile();
  const int row = Panel().List()->FindItemData(profile);
  ASSERT_GE(row, 0);
  const int height = Panel().List()->GetItemHeight();
  const CPoint rowPoint = ScreenOf(kui::kIdProfileList, CPoint(60, row * height + height / 2));

  // Right click on the row, "Use with application", then an entry of the second menu.
  auto choose = [&](const std::string& entry) {
    bool first = false, second = false;
    ui_test::OnWindow("Menu Window", [&](HWND menu) {
      first = menu != nullptr;
      if (!menu) return;
      ui_test::OnWindow("Menu Window", [&](HWND apps) {
        MDialog* dialog = ui_test::DialogOf(apps);
        second = dialog != nullptr;
        if (!dialog) return;
        for (UINT id = kui::kAppMenuNone; id < kui::kAppMenuFirst + 8; ++id)
          if (ui_test::TitleOf(apps, id) == entry) {
            ui_test::ClickControl("Menu Window", id);
            return;
          }
        PostMessageW(apps, WM_CLOSE, 0, 0);
        ADD_FAILURE() << "no entry '" << entry << "' in the application menu";
      });
      ui_test::ClickControl("Menu Window", kui::kProfileMenuApplication);
    });
    // Whether a menu showed at all, looked for more often than the steps above (a menu that closes at once).
    bool menuSeen = false;
    const guint seen = g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
          if (Manager::FindWindowW("LumoClient", "Menu Window")) *static_cast<bool*>(data) = true;
          return G_SOURCE_CONTINUE;
        },
        &menuSeen);
    XTestFakeMotionEvent(m_x, -1, rowPoint.x, rowPoint.y, CurrentTime);
    XFlush(m_x);
    Headless::PumpFor(80);  // the list sees the pointer over the row before the press
    const std::string under = WindowsAt(rowPoint);
    XTestFakeButtonEvent(m_x, 3, True, CurrentTime);
    XTestFakeButtonEvent(m_x, 3, False, CurrentTime);
    XFlush(m_x);
    EXPECT_TRUE(Pump([&] { return second && !Manager::FindWindowW("LumoClient", "Menu Window"); }, 8000))
        << "the menus did not open and close (first " << first << ", a menu seen " << menuSeen << "; " << under << ")";
    g_source_remove(seen);
    Headless::PumpFor(150);
  };

  choose(kBeta);
  EXPECT_EQ(AppOf(profile), kBeta);
  choose(keltrane::LanguageText(keltrane::lang::kNoApplication));
  EXPECT_EQ(AppOf(profile), "");
}

// A desktop that does not tell which application has the focus (here: the window does not watch it): the profile
// menu keeps the item, disabled, with the text that says so.
TEST_F(AppProfilesDisplay, WithoutTheFocusedApplicationTheProfileMenuSaysTheDesktopDoesNotTellIt) {
  m_followApplications = false;
  OpenConnected();
  ASSERT_FALSE(m_window->FollowsApplications());
  Headless::PumpFor(1000);  // the window manager places the window
  const int row = Panel().List()->FindItemData(m_window->CurrentProfile());
  ASSERT_GE(row, 0);
  const int height = Panel().List()->GetItemHeight();
  const CPoint rowPoint = ScreenOf(kui::kIdProfileList, CPoint(60, row * height + height / 2));
  std::string text = "<no menu>";
  bool enabled = true;
  ui_test::OnWindow("Menu Window", [&](HWND menu) {
    MDialog* dialog = ui_test::DialogOf(menu);
    if (!dialog) return;
    text = ui_test::TitleOf(menu, kui::kProfileMenuApplication);
    if (MControl* item = dialog->GetControl(kui::kProfileMenuApplication)) enabled = item->IsEnabled();
    PostMessageW(menu, WM_CLOSE, 0, 0);
  });
  // The pointer comes from elsewhere (an earlier test may have left it on the row, and then no motion arrives).
  XTestFakeMotionEvent(m_x, -1, rowPoint.x + 200, rowPoint.y + 200, CurrentTime);
  XFlush(m_x);
  Headless::PumpFor(80);
  XTestFakeMotionEvent(m_x, -1, rowPoint.x, rowPoint.y, CurrentTime);
  XFlush(m_x);
  Headless::PumpFor(80);
  XTestFakeButtonEvent(m_x, 3, True, CurrentTime);
  XTestFakeButtonEvent(m_x, 3, False, CurrentTime);
  XFlush(m_x);
  EXPECT_TRUE(Pump([&] { return text != "<no menu>" && !Manager::FindWindowW("LumoClient", "Menu Window"); }, 8000));
  EXPECT_EQ(text, keltrane::LanguageText(keltrane::lang::kProfileApplicationUnavailable));
  EXPECT_FALSE(enabled) << "the item cannot be chosen";
}

}  // namespace
