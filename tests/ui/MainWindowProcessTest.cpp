// The real executable on the X server: its window class, hiding to the tray with the close button, and a second
// start bringing the hidden window back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "SpawnProgram.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

struct Child {
  pid_t pid = -1;
};

// Starts build/bin/keltrane with `args`, the private folders of `root` and the variables `extraEnv`.
Child Spawn(const fs::path& root, const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
  Child child;
  std::vector<std::string> env = ui_test::PrivateEnvironment(root);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  child.pid = ui_test::SpawnProgram(std::string(KELTRANE_BIN_DIR) + "/keltrane", args, env, "/dev/null", "");
  return child;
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

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// The top-level X window titled `title` (the first found), or 0.
Window FindTitled(Display* x, const char* title) {
  Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(x, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(x, children[i], &name) && name) {
      if (std::string(name) == title) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

bool Viewable(Display* x, Window w) {
  XWindowAttributes a;
  return w && XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable;
}

class MainWindowProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
    m_x = XOpenDisplay(nullptr);
    ASSERT_NE(m_x, nullptr);
    // A window of the program may go away between a lookup and a query: that query fails, the test goes on.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    m_root = fs::temp_directory_path() / ("keltrane-process-" + std::to_string(::getpid()));
    fs::create_directories(m_root / "config" / "Keltrane");
    fs::create_directories(m_root / "data");
    fs::create_directories(m_root / "run");
    fs::permissions(m_root / "run", fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override {
    for (pid_t pid : m_started) {
      ::kill(pid, SIGTERM);
      WaitExit(pid, 5000);
    }
    if (m_x) XCloseDisplay(m_x);
    if (!m_root.empty()) fs::remove_all(m_root);
  }

  pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    Child c = Spawn(m_root, args, extraEnv);
    if (c.pid > 0) m_started.push_back(c.pid);
    return c.pid;
  }

  // Skips the test where the driver box cannot come: /dev/uinput writable, or pkexec would really run the set-up.
  void SkipWhereTheDriverIsThere() {
    if (::access("/dev/uinput", W_OK) == 0) GTEST_SKIP() << "/dev/uinput is writable: no driver box comes";
    for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin"})
      if (::access((std::string(dir) + "/pkexec").c_str(), X_OK) == 0)
        GTEST_SKIP() << "pkexec is installed: the driver set-up would really run";
  }

  // The driver message box once it shows, or 0 when it has not within 10 s.
  Window WaitForDriverBox() {
    Window box = 0;
    const bool shown = WaitFor(
        [&] {
          box = FindTitled(m_x, "MessageBox");
          return Viewable(m_x, box);
        },
        10000);
    return shown ? box : 0;
  }

  // Clicks the OK button of the message box `box`, 174 pixels down the 200-pixel box.
  void ClickBoxButton(Window box) {
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(m_x, box, &a));
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(m_x, box, DefaultRootWindow(m_x), 0, 0, &x, &y, &child);
    ClickAt(x + a.width / 2, y + 174);
  }

  void ClickAt(int x, int y) {
    XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime);
    XFlush(m_x);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
    XFlush(m_x);
  }

  Display* m_x = nullptr;
  fs::path m_root;
  std::vector<pid_t> m_started;
};

TEST_F(MainWindowProcess, HiddenByTheCloseButtonAndBroughtBackByASecondStart) {
  // The close button hides to the tray when the user chose so earlier.
  std::ofstream(m_root / "config" / "Keltrane" / "settings.conf") << "[Settings]\nexit_mode=1\n";
  ASSERT_GT(Start({"--simulate"}), 0);
  Window w = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        w = FindTitled(m_x, "Keltrane");
        return Viewable(m_x, w);
      },
      10000))
      << "the main window never appeared";

  // The desktop groups the window by its class.
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(m_x, w, &hint));
  EXPECT_STREQ(hint.res_name, "keltrane");
  EXPECT_STREQ(hint.res_class, "Keltrane");
  XFree(hint.res_name);
  XFree(hint.res_class);

  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(m_x, w, &a));
  EXPECT_EQ(a.width, 1280);
  EXPECT_EQ(a.height, 720);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ClickAt(a.x + a.width - 35, a.y + 35);  // the close button, 30 x 30 at 20 pixels from the right edge
  ASSERT_TRUE(WaitFor([&] { return !Viewable(m_x, w); }, 5000)) << "the close button did not hide the window";

  // A second start gives way and the first shows its window again.
  pid_t second = Start({"--simulate"});
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitExit(second, 10000), 0);
  m_started.pop_back();
  EXPECT_TRUE(WaitFor([&] { return Viewable(m_x, w); }, 5000)) << "the hidden window was not brought back";
}

// Told to end (as by the end of the session) while the start-up's driver message box is open, the program ends
// once the box is closed, instead of going on setting up a window that was destroyed under it (that ended in an
// abort). The box comes in a Wayland session without a writable /dev/uinput, where XTest is no way out.
TEST_F(MainWindowProcess, EndedDuringTheStartUpMessageBoxItEndsInOrderOnceTheBoxCloses) {
  SkipWhereTheDriverIsThere();
  const pid_t pid = Start({"--simulate"}, {"XDG_SESSION_TYPE=wayland"});
  ASSERT_GT(pid, 0);
  const Window box = WaitForDriverBox();
  ASSERT_NE(box, 0u) << "the driver box never appeared";
  ::kill(pid, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended under its open box";
  ClickBoxButton(box);
  EXPECT_EQ(WaitExit(pid, 10000), 1) << "the end request was not carried out in order";
  m_started.clear();
}

// The driver offer comes at every start without a virtual input device, over the shown main window, and stays until
// the user answers it: the simulated keyboard's connection, shown at about the same time, closes the window's other
// message boxes but not this one.
TEST_F(MainWindowProcess, TheDriverOfferComesAtEveryStartAndStaysUntilAnswered) {
  SkipWhereTheDriverIsThere();
  constexpr int kStarts = 20;
  for (int start = 0; start < kStarts; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    const pid_t pid = Start({"--simulate"}, {"XDG_SESSION_TYPE=wayland"});
    ASSERT_GT(pid, 0);
    const Window box = WaitForDriverBox();
    ASSERT_NE(box, 0u) << "the driver box never appeared";
    EXPECT_TRUE(Viewable(m_x, FindTitled(m_x, "Keltrane"))) << "the box came before the main window showed";
    // Closed by anything but the user, the box would be gone within this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(Viewable(m_x, box)) << "the driver box closed by itself";
    ClickBoxButton(box);
    ASSERT_TRUE(WaitFor([&] { return !Viewable(m_x, box); }, 5000)) << "OK did not close the driver box";
    ::kill(pid, SIGTERM);
    ASSERT_GE(WaitExit(pid, 10000), 0) << "the program did not end on SIGTERM";
    m_started.clear();
  }
}

}  // namespace
