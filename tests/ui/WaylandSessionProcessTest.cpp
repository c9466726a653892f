// The real executable in a Wayland session: the headless compositor of the test services (sway with Xwayland), the
// program's windows on Xwayland, input through XTest on the Xwayland display, screenshots through the compositor's
// own capture (grim) under the screenshot folder as wayland_*.png. The main window and its four keyboard pages open
// and take clicks; the profile of an application follows the compositor's focus; a compositor without the toplevel
// list leaves the profile menu saying that the desktop does not tell the focused application.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../host/WaylandSession.h"
#include "SpawnProgram.h"
#include "TestPaths.h"
#include "host/WaylandToplevelWatch.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;

const std::string kShots = KELTRANE_SCREENSHOT_DIR;
constexpr int kWidth = 1280, kHeight = 720;  // the main window's size

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

int WaitExit(pid_t pid, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -2;
}

// Replaces (or adds) NAME=value in an environment list.
void SetVariable(std::vector<std::string>& env, const std::string& name, const std::string& value) {
  for (std::string& entry : env)
    if (entry.rfind(name + "=", 0) == 0) {
      entry = name + "=" + value;
      return;
    }
  env.push_back(name + "=" + value);
}

// A top-level window of this program on the X server, and where it is.
struct Placed {
  Window window = 0;
  XWindowAttributes at{};
};

class WaylandSessionProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    m_socket = wayland_test::CompositorSocket();
    if (m_socket.empty()) GTEST_SKIP() << wayland_test::kNoCompositor;
    const char* xwayland = std::getenv("KELTRANE_XWAYLAND_DISPLAY");
    if (!xwayland || !*xwayland)
      GTEST_SKIP() << "KELTRANE_XWAYLAND_DISPLAY is not set: no Xwayland beside the compositor";
    m_xdisplay = xwayland;
    m_x = XOpenDisplay(xwayland);
    ASSERT_NE(m_x, nullptr) << "Xwayland does not answer on " << xwayland;
    // The program's pop-ups come and go while the test reads the window list: a window that vanished between the
    // list and the read is no fault (Xlib's default handler would end the test).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    m_root = fs::temp_directory_path() / ("keltrane-wayland-process-" + std::to_string(::getpid()));
    fs::create_directories(m_root / "config");
    fs::create_directories(m_root / "data");
    fs::create_directories(m_root / "run");
    fs::permissions(m_root / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(kShots);
  }
  void TearDown() override {
    for (pid_t pid : m_started) {
      ::kill(pid, SIGTERM);
      WaitExit(pid, 5000);
    }
    if (m_x) XCloseDisplay(m_x);
    if (!m_root.empty()) fs::remove_all(m_root);
  }

  std::vector<std::string> Environment(const std::string& waylandDisplay) {
    std::vector<std::string> env = ui_test::PrivateEnvironment(m_root);
    SetVariable(env, "WAYLAND_DISPLAY", waylandDisplay);
    SetVariable(env, "DISPLAY", m_xdisplay);
    SetVariable(env, "XDG_SESSION_TYPE", "wayland");
    return env;
  }

  // Starts build/bin/keltrane-app --simulate in the session of compositor `waylandDisplay`; its errors go to a file.
  pid_t Start(const std::string& waylandDisplay) {
    const pid_t pid = ui_test::SpawnProgram(std::string(KELTRANE_BIN_DIR) + "/keltrane-app", {"--simulate"},
                                            Environment(waylandDisplay), "/dev/null", (m_root / "err").string());
    if (pid > 0) m_started.push_back(pid);
    return pid;
  }
  std::string Log() {
    std::ifstream in(m_root / "err");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A command line of `keltrane`, answered by the running window; its output.
  std::string Cli(const std::vector<std::string>& args) {
    const fs::path out = m_root / "cli-out";
    const pid_t pid = ui_test::SpawnProgram(std::string(KELTRANE_BIN_DIR) + "/keltrane", args, Environment(m_socket),
                                            out.string(), "/dev/null");
    if (pid <= 0 || WaitExit(pid, 10000) < 0) return "<no answer>";
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The name of the active profile (the line `keltrane profiles` marks with *).
  std::string ActiveProfile() {
    std::istringstream lines(Cli({"profiles"}));
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
      if (fields.size() >= 3 && fields[2] == "*") return fields[1];
    }
    return "<none>";
  }

  // The first viewable top-level X window titled `title` (Xwayland's own windows are among the root's children).
  Placed Find(const char* title) {
    Placed found;
    Window root = DefaultRootWindow(m_x), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_x, root, &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count && !found.window; ++i) {
      char* name = nullptr;
      XWindowAttributes at;
      if (XFetchName(m_x, children[i], &name) && name) {
        if (std::string(name) == title && XGetWindowAttributes(m_x, children[i], &at) && at.map_state == IsViewable) {
          found.window = children[i];
          found.at = at;
        }
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }
  int Count(const char* title) {
    int n = 0;
    Window root = DefaultRootWindow(m_x), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_x, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
      char* name = nullptr;
      XWindowAttributes at;
      if (XFetchName(m_x, children[i], &name) && name) {
        if (std::string(name) == title && XGetWindowAttributes(m_x, children[i], &at) && at.map_state == IsViewable)
          ++n;
        XFree(name);
      }
    }
    if (children) XFree(children);
    return n;
  }

  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime);
    XFlush(m_x);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  void Click(int x, int y, unsigned button = 1) {
    MoveTo(x, y);
    XTestFakeButtonEvent(m_x, button, True, CurrentTime);
    XTestFakeButtonEvent(m_x, button, False, CurrentTime);
    XFlush(m_x);
  }
  // A point of the main window, in screen coordinates.
  void ClickMain(int x, int y, unsigned button = 1) { Click(m_main.at.x + x, m_main.at.y + y, button); }

  // The pixels of the main window's page area (right of the tab strip, below the caption), from the X server.
  std::vector<unsigned long> PageArea() {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(m_x, m_main.window, 80, 50, kWidth - 80, kHeight - 50, AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < image->height; y += 2)
      for (int x = 0; x < image->width; x += 2) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
  }
  // The page area once it stopped changing (two reads 200 ms apart alike), different from `before`.
  std::vector<unsigned long> SettledPageAreaOtherThan(const std::vector<unsigned long>& before) {
    std::vector<unsigned long> now;
    WaitFor(
        [&] {
          std::vector<unsigned long> first = PageArea();
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          now = PageArea();
          return now == first && now != before;
        },
        5000);
    return now;
  }

  // The compositor's screenshot of the whole output, or of `w` × `h` at (`x`, `y`).
  void Shot(const std::string& name, int x = -1, int y = 0, int w = 0, int h = 0) {
    const std::string path = kShots + "/wayland_" + name + ".png";
    std::string command = "WAYLAND_DISPLAY='" + m_socket + "' grim ";
    if (x >= 0)
      command += "-g '" + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                 std::to_string(h) + "' ";
    command += "'" + path + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "grim did not save " << path;
    struct stat info {};
    EXPECT_TRUE(::stat(path.c_str(), &info) == 0 && info.st_size > 1000) << path;
  }
  void ShotMain(const std::string& name) { Shot(name, m_main.at.x, m_main.at.y, kWidth, kHeight); }

  // Waits for the main window at its own size (its fixed size makes the tiling compositor float it), answers the
  // driver notice a machine without /dev/uinput shows once the window is up, and waits for the simulated
  // keyboard's connection.
  void OpenMainWindow() {
    ASSERT_TRUE(WaitFor([&] { return Find("Keltrane").window != 0; }, 15000)) << "the main window never appeared";
    // The compositor may map the window a moment after the X server (and a window of an earlier start may still be
    // leaving).
    ASSERT_TRUE(WaitFor(
        [&] {
          m_main = Find("Keltrane");
          Window child;
          if (m_main.window)
            XTranslateCoordinates(m_x, m_main.window, DefaultRootWindow(m_x), 0, 0, &m_main.at.x, &m_main.at.y, &child);
          return m_main.at.width == kWidth && m_main.at.height == kHeight;
        },
        10000))
        << "the main window is " << m_main.at.width << " x " << m_main.at.height;
    // The driver notice comes over the shown window, where the user sees and answers it.
    if (WaitFor([&] { return Find("MessageBox").window != 0; }, 1500)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      Shot("driver_notice");
      const Placed box = Find("MessageBox");
      Window child;
      int x = 0, y = 0;
      XTranslateCoordinates(m_x, box.window, DefaultRootWindow(m_x), 0, 0, &x, &y, &child);
      Click(x + box.at.width / 2, y + box.at.height - 25);  // its button
      ASSERT_TRUE(WaitFor([&] { return Find("MessageBox").window == 0; }, 3000)) << "the notice did not close";
    }
    ASSERT_TRUE(WaitFor([&] { return Cli({"list"}).find("connected") != std::string::npos; }, 10000))
        << "the simulated keyboard did not connect: " << Cli({"list"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }

  // Right-clicks row `row` of the profiles list and waits for the menu; its placement on the screen.
  Placed OpenProfileMenu(int row) {
    const int x = 80 + 120, y = 100 + row * 32 + 16;
    ClickMain(x, y, 3);
    Placed menu;
    WaitFor(
        [&] {
          menu = Find("Menu Window");
          return menu.window != 0;
        },
        3000);
    return menu;
  }

  std::string m_socket, m_xdisplay;
  Display* m_x = nullptr;
  fs::path m_root;
  std::vector<pid_t> m_started;
  Placed m_main;
};

// The tabs of the strip left of the pages: 80 pixels each below the home tab, at x 40 of the window.
struct Tab {
  int index;
  const char* name;
};
constexpr Tab kPages[] = {{2, "macros"}, {3, "lighting"}, {4, "settings"}, {1, "keys"}};
int TabY(int index) { return 60 + index * 80 + 40; }

TEST_F(WaylandSessionProcess, TheMainWindowAndEveryPageOpenAndTakeClicks) {
  ASSERT_GT(Start(m_socket), 0);
  ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
  const std::string log = Log();
  EXPECT_NE(log.find("keltrane: session wayland:"), std::string::npos) << log;
  EXPECT_NE(log.find("focus wayland toplevels"), std::string::npos) << log;
  EXPECT_NE(log.find("windows x11 (xwayland)"), std::string::npos) << log;
  EXPECT_EQ(log.find("does not list its windows"), std::string::npos) << "the compositor lists them: " << log;

  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(m_x, m_main.window, &hint));
  EXPECT_STREQ(hint.res_class, "Keltrane");
  XFree(hint.res_name);
  XFree(hint.res_class);
  Shot("desktop");

  // Each tab shows a page of its own: the page area changes with each click and differs from every other page; the
  // keys page, where the window starts, looks as it did at the start when its tab brings it back.
  std::vector<std::vector<unsigned long>> seen = {PageArea()};
  for (const Tab& tab : kPages) {
    ClickMain(40, TabY(tab.index));
    std::vector<unsigned long> page = SettledPageAreaOtherThan(seen.back());
    for (std::size_t i = tab.index == 1 ? 1 : 0; i < seen.size(); ++i)
      EXPECT_NE(page, seen[i]) << "tab " << tab.index << " (" << tab.name << ") looks like page " << i;
    if (tab.index == 1) {
      EXPECT_EQ(page, seen.front()) << "the keys page came back changed";
    }
    seen.push_back(page);
    ShotMain(std::string("page_") + tab.name);
  }

  // The profiles list's context menu opens at the pointer (a pop-up placed by the program itself) and an outside
  // click closes it.
  const Placed menu = OpenProfileMenu(1);
  ASSERT_NE(menu.window, 0u) << "the profile menu did not open";
  Window child;
  int x = 0, y = 0;
  XTranslateCoordinates(m_x, menu.window, DefaultRootWindow(m_x), 0, 0, &x, &y, &child);
  EXPECT_NEAR(x, m_main.at.x + 200, 2);
  EXPECT_NEAR(y, m_main.at.y + 100 + 32 + 16, 2);
  Shot("profile_menu", m_main.at.x, m_main.at.y, 800, 450);
  Click(m_main.at.x + 700, m_main.at.y + 600);
  EXPECT_TRUE(WaitFor([&] { return Find("Menu Window").window == 0; }, 3000)) << "the menu stayed open";
}

// The drop-down is a pop-up placed below its combo box, not a managed window the compositor would place itself
// (sway centred it on the output).
TEST_F(WaylandSessionProcess, AComboBoxDropDownOpensBelowItsComboBox) {
  ASSERT_GT(Start(m_socket), 0);
  ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
  ClickMain(40, TabY(4));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The settings page's language combo box: (100, 150) to (300, 188) in the window.
  ClickMain(200, 169);
  Placed drop;
  ASSERT_TRUE(WaitFor(
      [&] {
        drop = Find("ComboWnd");
        return drop.window != 0;
      },
      3000))
      << "the drop-down did not open";
  Window child;
  int x = 0, y = 0;
  XTranslateCoordinates(m_x, drop.window, DefaultRootWindow(m_x), 0, 0, &x, &y, &child);
  Shot("combo_drop_down");
  EXPECT_NEAR(x, m_main.at.x + 104, 3) << "the drop-down is at " << x << ", " << y;
  EXPECT_NEAR(y, m_main.at.y + 190, 3) << "the drop-down is at " << x << ", " << y;
}

// The main window's fixed size makes a tiling compositor float it instead of stretching it over a tile.
TEST_F(WaylandSessionProcess, ATilingCompositorLeavesTheMainWindowItsSize) {
  ASSERT_GT(Start(m_socket), 0);
  Placed main;
  ASSERT_TRUE(WaitFor(
      [&] {
        main = Find("Keltrane");
        return main.window != 0;
      },
      15000));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  main = Find("Keltrane");
  EXPECT_EQ(main.at.width, kWidth);
  EXPECT_EQ(main.at.height, kHeight);
}

TEST_F(WaylandSessionProcess, TheActiveProfileFollowsTheFocusedApplication) {
  const std::string app = "keltrane-test-game-" + std::to_string(::getpid());
  wayland_test::TestWindow game;
  ASSERT_TRUE(game.Open(m_socket, app));
  ASSERT_GT(Start(m_socket), 0);
  ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
  ClickMain(40, TabY(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(ActiveProfile(), "Profile 1");

  // "Use with application" on Profile 2, then the test's application in the second menu. It lists "No
  // application" and then the running applications other than this program's own; the test window is the only
  // one, as the watch of this process confirms.
  {
    keltrane::host::WaylandToplevelWatch watch;
    ASSERT_TRUE(watch.Start(m_socket.c_str()));
    std::vector<std::string> others;
    for (const auto& running : watch.RunningApplications())
      if (running.wmClass != "Keltrane") others.push_back(running.wmClass);
    ASSERT_EQ(others, std::vector<std::string>{app}) << "other applications are open on the compositor";
  }
  const Placed menu = OpenProfileMenu(1);
  ASSERT_NE(menu.window, 0u) << "the profile menu did not open";
  ASSERT_EQ(ActiveProfile(), "Profile 2") << "the right click selects the row";
  Window child;
  int mx = 0, my = 0;
  XTranslateCoordinates(m_x, menu.window, DefaultRootWindow(m_x), 0, 0, &mx, &my, &child);
  // Items of 30 pixels below a 6-pixel border: the fifth is "Use with application".
  Click(mx + 60, my + 6 + 4 * 30 + 15);
  ASSERT_TRUE(WaitFor([&] { return Count("Menu Window") == 1 && Find("Menu Window").window != menu.window; }, 3000))
      << "the application menu did not open";
  const Placed apps = Find("Menu Window");
  int ax = 0, ay = 0;
  XTranslateCoordinates(m_x, apps.window, DefaultRootWindow(m_x), 0, 0, &ax, &ay, &child);
  Shot("application_menu", m_main.at.x, m_main.at.y, 800, 450);
  Click(ax + 60, ay + 6 + 30 + 15);  // the second item: the test's application
  ASSERT_TRUE(WaitFor([&] { return Count("Menu Window") == 0; }, 3000));

  // Profile 1 again by the user, then the focus moves: to the application (its profile), back to this program's
  // window (no profile names it: the previous one returns), and to the application again.
  ASSERT_NE(Cli({"profile", "use", "Profile 1"}).find("Profile 1"), std::string::npos);
  ASSERT_EQ(ActiveProfile(), "Profile 1");
  struct Step {
    std::string criteria;
    const char* profile;
  };
  const Step steps[] = {{"[app_id=\"" + app + "\"]", "Profile 2"},
                        {"[title=\"^Keltrane$\"]", "Profile 1"},
                        {"[app_id=\"" + app + "\"]", "Profile 2"}};
  for (const Step& step : steps) {
    ASSERT_TRUE(wayland_test::Swaymsg(step.criteria + " focus"));
    std::string active;
    EXPECT_TRUE(WaitFor(
        [&] {
          game.Dispatch();
          active = ActiveProfile();
          return active == step.profile;
        },
        5000))
        << "after focusing " << step.criteria << " the active profile is " << active;
  }
  ShotMain("profile_follows_application");
}

TEST_F(WaylandSessionProcess, WithoutTheToplevelListTheApplicationItemSaysSo) {
  wayland_test::TestCompositor compositor;
  ASSERT_FALSE(compositor.Path().empty());
  ASSERT_GT(Start(compositor.Path()), 0);
  ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
  ClickMain(40, TabY(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string log = Log();
  std::size_t lines = 0;
  for (std::size_t at = log.find("does not list its windows"); at != std::string::npos;
       at = log.find("does not list its windows", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log;

  // The item stays, wider than the menu's 200 pixels for its longer text, and a click on it opens nothing.
  const Placed menu = OpenProfileMenu(0);
  ASSERT_NE(menu.window, 0u) << "the profile menu did not open";
  EXPECT_GT(menu.at.width, 200);
  Window child;
  int mx = 0, my = 0;
  XTranslateCoordinates(m_x, menu.window, DefaultRootWindow(m_x), 0, 0, &mx, &my, &child);
  Shot("profile_menu_unavailable", m_main.at.x, m_main.at.y, 900, 450);
  Click(mx + 60, my + 6 + 4 * 30 + 15);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_LE(Count("Menu Window"), 1) << "a second menu opened";
  Click(m_main.at.x + 700, m_main.at.y + 600);
  EXPECT_TRUE(WaitFor([&] { return Count("Menu Window") == 0; }, 3000));
}

}  // namespace
