// Shared set-up of the tests that drive the main window on the X server: private folders, the toolkit on GTK,
// one simulated keyboard for the process, XTest input and screen-against-render screenshots.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "UiFixture.h"
#include "app/AppState.h"
#include "model/LanguageIds.h"
#include "platform/Paths.h"
#include "sim/Simulation.h"
#include "ui/KeyboardDlg.h"
#include "ui/MessageBox.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include "../toolkit/ScreenCompare.h"

namespace ui_test {

using namespace LumoUI;
using keltrane::ui::KeyboardDlg;
using keltrane::ui::KeyboardDlgOptions;

inline const std::string kShots = KELTRANE_SCREENSHOT_DIR;

// Acts on the window titled `title` once it is open (from inside whatever modal loop is running), or with null when
// it has not opened within `ms` milliseconds.
inline void OnWindow(const char* title, std::function<void(HWND)> act, int ms = 3000) {
  struct Wait {
    const char* title;
    std::function<void(HWND)> act;
    int ticksLeft;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 100,
      [](gpointer data) -> gboolean {
        auto* wait = static_cast<Wait*>(data);
        HWND hwnd = Manager::FindWindowW("LumoClient", wait->title);
        if (!hwnd && --wait->ticksLeft > 0) return G_SOURCE_CONTINUE;
        if (hwnd) Headless::PumpFor(150);  // let it finish showing
        wait->act(hwnd);
        return G_SOURCE_REMOVE;
      },
      new Wait{title, std::move(act), ms / 100}, [](gpointer data) { delete static_cast<Wait*>(data); });
}

inline MDialog* DialogOf(HWND hwnd) { return hwnd ? dynamic_cast<MDialog*>(GetWindowObject(hwnd)) : nullptr; }

// The title of control `id` of the window `hwnd`.
inline std::string TitleOf(HWND hwnd, UINT id) {
  MDialog* dialog = DialogOf(hwnd);
  auto* control = dialog ? dynamic_cast<MControlFont*>(dialog->GetControl(id)) : nullptr;
  return control ? std::string(control->GetTitle()) : std::string("<no control>");
}

// What a message box said; it is answered with button 33 (confirm) or 34 (cancel).
struct Notice {
  bool done = false;
  bool shown = false;
  std::string title;
  std::string body;
};

// One simulated keyboard and private folders for the whole process; the settings file is removed before each
// test so every test starts with nothing stored.
class MainWindowFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    s_root = std::filesystem::temp_directory_path() / ("keltrane-main-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(s_root / "config");
    std::filesystem::create_directories(s_root / "data");
    ::setenv("XDG_CONFIG_HOME", (s_root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (s_root / "data").c_str(), 1);
    const std::string data = std::string(KELTRANE_DATA_DIR) + "/";
    keltrane::platform::SetModuleFolderForTesting(data);
    keltrane::SetDeviceName("Keltrane");
    s_gtk = Manager::SetBackend(BackendKind::Gtk);
    Manager::SetResourcePath(data);
    Manager::InitGdiplus();
    s_sim = std::make_unique<keltrane::Simulation>(keltrane::InstallSimulation());
  }
  static void TearDownTestSuite() {
    if (!s_root.empty()) std::filesystem::remove_all(s_root);
  }

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
    ASSERT_TRUE(s_gtk) << "GTK cannot open " << display;
    std::filesystem::remove_all(s_root / "config" / "Keltrane");
    keltrane::SetCurrentLanguageId(keltrane::kLanguageEnglish);
    s_sim->bus->Plug(s_sim->keyboard);
    m_x = XOpenDisplay(nullptr);
    ASSERT_NE(m_x, nullptr);
  }
  void TearDown() override {
    if (m_extra) s_sim->bus->Unplug(m_extra);
    if (m_window && m_window->GetSafeHwnd()) m_window->DestroyWindow();
    m_window.reset();
    if (m_x) XCloseDisplay(m_x);
  }

  // Opens the main window and waits until the simulated keyboard's connection shows.
  void OpenConnected(bool useTray = false) {
    KeyboardDlgOptions options;
    options.services.checkForUpdates = false;  // tests stay off the network
    options.services.simulate = true;
    options.installDriver = false;
    options.useTray = useTray;
    options.services.onTaskPushed = [this](int code) { m_tasks.push_back(code); };
    AdjustOptions(options);
    m_window = std::make_unique<KeyboardDlg>(options);
    ASSERT_TRUE(m_window->Open());
    ASSERT_TRUE(Pump([&] { return m_window->Connected() && m_window->InKeyboardView(); }))
        << "the simulated keyboard never showed as connected";
    Headless::PumpFor(200);
  }

  // What a test changes of the window's options before it opens.
  virtual void AdjustOptions(KeyboardDlgOptions& /*options*/) {}

  static bool Pump(const std::function<bool()>& until, int ms = 5000) { return Headless::PumpUntil(until, ms); }

  // Screen point of a control's centre (or of `offset` inside it).
  CPoint ScreenOf(UINT id, CPoint offset = CPoint(-1, -1)) {
    MControl* c = m_window->GetControl(id);
    EXPECT_NE(c, nullptr) << "no control " << id;
    if (!c) return CPoint(0, 0);
    CRect r = c->GetRect();
    CPoint p = offset.x < 0 ? r.CenterPoint() : CPoint(r.left + offset.x, r.top + offset.y);
    m_window->ClientToScreen(&p);
    return p;
  }

  void Click(CPoint p) {
    XTestFakeMotionEvent(m_x, -1, p.x, p.y, CurrentTime);
    XFlush(m_x);
    Headless::PumpFor(80);
    XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
    XFlush(m_x);
    Headless::PumpFor(120);
  }

  // Clicks `p`; a message box that opens within `ms` is read and answered with `button` (33 confirm, 34 cancel).
  Notice ClickAnswering(CPoint p, UINT button = 33, int ms = 1500) {
    Notice notice;
    OnWindow(
        keltrane::ui::kMessageBoxTitle,
        [&notice, button](HWND box) {
          notice.shown = box != nullptr;
          if (box) {
            notice.title = TitleOf(box, 31);
            notice.body = TitleOf(box, 32);
            ClickControl(keltrane::ui::kMessageBoxTitle, button);
          }
          notice.done = true;
        },
        ms);
    Click(p);
    EXPECT_TRUE(Pump([&] { return notice.done; }, ms + 3000));
    EXPECT_TRUE(Pump([] { return !Manager::FindWindowW("LumoClient", keltrane::ui::kMessageBoxTitle); }));
    Headless::PumpFor(100);
    return notice;
  }

  int CountTasks(int code) const { return static_cast<int>(std::count(m_tasks.begin(), m_tasks.end(), code)); }

  void Shot(const std::string& name) {
    Headless::PumpFor(250);
    EXPECT_EQ(toolkit_test::CompareScreenWithRender(*m_window, kShots, name), 0) << name;
  }

  static inline std::filesystem::path s_root;
  static inline bool s_gtk = false;
  static inline std::unique_ptr<keltrane::Simulation> s_sim;
  Display* m_x = nullptr;
  std::unique_ptr<KeyboardDlg> m_window;
  std::vector<int> m_tasks;
  std::shared_ptr<keltrane::sim::EmulatedKeyboard> m_extra;
};

}  // namespace ui_test
