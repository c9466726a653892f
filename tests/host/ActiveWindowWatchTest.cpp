// The active-window watch on a desktop of the test's own (Xvfb with openbox): clicks through XTest move the focus
// between two windows of different applications, and the watch names each; windows that vanish are no fault.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "host/ActiveWindowWatch.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "PrivateDesktop.h"

namespace {

using keltrane::host::ActiveWindowWatch;
using keltrane::host::FocusedApp;

class ActiveWindowWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!m_desktop.Start(&why)) GTEST_SKIP() << why;
    m_x = XOpenDisplay(m_desktop.DisplayName().c_str());
    ASSERT_NE(m_x, nullptr);
  }
  void TearDown() override {
    if (m_x) XCloseDisplay(m_x);
  }

  // A mapped top-level window of application `cls` at `x`, carrying this process's id.
  Window MakeWindow(const char* cls, int x) {
    Window w = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), x, 100, 300, 200, 0, 0, 0xFFFFFF);
    XClassHint hint{const_cast<char*>(cls), const_cast<char*>(cls)};
    XSetClassHint(m_x, w, &hint);
    const unsigned long pid = static_cast<unsigned long>(::getpid());
    XChangeProperty(m_x, w, XInternAtom(m_x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(m_x, w);
    XSync(m_x, False);
    return w;
  }

  void ClickOn(Window w) {
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(m_x, w, DefaultRootWindow(m_x), 150, 100, &x, &y, &child);
    XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
    XSync(m_x, False);
  }

  // Waits until both test windows are managed (in the manager's client list), then reads and drops whatever focus
  // their mapping brought. False when the manager did not take both.
  bool BothManaged(ActiveWindowWatch& watch) {
    for (int i = 0; i < 100 && watch.RunningApplications().size() < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (watch.RunningApplications().size() != 2u) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    FocusedApp drained;
    while (watch.ReadPending(&drained)) {
    }
    return true;
  }

  // Reads the watch's reports until it names application `cls` (or any change when `cls` is null), for at most two
  // seconds; the last report is left in `app`. A window manager may pass through other windows (or none) first.
  bool WaitForApp(ActiveWindowWatch& watch, const char* cls, FocusedApp* app) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{watch.ConnectionFd(), POLLIN, 0};
      ::poll(&p, 1, 50);
      if (watch.ReadPending(app) && (!cls || app->wmClass == cls)) return true;
    }
    return false;
  }

  test_desktop::PrivateDesktop m_desktop;
  Display* m_x = nullptr;
};

TEST_F(ActiveWindowWatchTest, NamesTheApplicationOfEachWindowThatGetsTheFocus) {
  ActiveWindowWatch watch;
  ASSERT_TRUE(watch.Start(m_desktop.DisplayName().c_str()));
  const Window alpha = MakeWindow("keltrane-test-alpha", 50);
  const Window beta = MakeWindow("keltrane-test-beta", 500);
  ASSERT_TRUE(BothManaged(watch)) << "the window manager did not take both windows";

  FocusedApp app;
  ClickOn(alpha);
  ASSERT_TRUE(WaitForApp(watch, "keltrane-test-alpha", &app)) << "last reported: '" << app.wmClass << "'";
  EXPECT_EQ(app.wmInstance, "keltrane-test-alpha");
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string exe(self, static_cast<std::size_t>(n));
  EXPECT_EQ(app.executable, exe.substr(exe.rfind('/') + 1)) << "the executable of the window's process";
  EXPECT_EQ(watch.Active().wmClass, "keltrane-test-alpha");

  ClickOn(beta);
  ASSERT_TRUE(WaitForApp(watch, "keltrane-test-beta", &app)) << "last reported: '" << app.wmClass << "'";
  EXPECT_EQ(watch.Active().wmClass, "keltrane-test-beta");

  const auto running = watch.RunningApplications();
  ASSERT_EQ(running.size(), 2u);
  EXPECT_EQ(running[0].wmClass, "keltrane-test-alpha");
  EXPECT_EQ(running[1].wmClass, "keltrane-test-beta");

  // The active window goes away: the watch reports whatever follows, without an X error ending the process.
  XDestroyWindow(m_x, beta);
  XSync(m_x, False);
  EXPECT_TRUE(WaitForApp(watch, nullptr, &app)) << "the focus left the destroyed window";
  EXPECT_NE(app.wmClass, "keltrane-test-beta");
  XDestroyWindow(m_x, alpha);
  XSync(m_x, False);
}

// The main loop calls ReadPending only when the descriptor is readable: a question asked of the watch in between (the
// running applications, the active one) must leave a focus notice that came meanwhile where the loop will see it.
TEST_F(ActiveWindowWatchTest, AQuestionBetweenTwoReadsLeavesTheFocusNoticeForTheMainLoop) {
  ActiveWindowWatch watch;
  ASSERT_TRUE(watch.Start(m_desktop.DisplayName().c_str()));
  const Window alpha = MakeWindow("keltrane-test-alpha", 50);
  MakeWindow("keltrane-test-beta", 500);
  ASSERT_TRUE(BothManaged(watch)) << "the window manager did not take both windows";
  FocusedApp app;

  ClickOn(alpha);
  pollfd notice{watch.ConnectionFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&notice, 1, 2000), 1) << "no focus notice came";
  watch.RunningApplications();
  watch.Active();
  pollfd still{watch.ConnectionFd(), POLLIN, 0};
  EXPECT_EQ(::poll(&still, 1, 0), 1) << "the questions took the notice off the descriptor";
  // Read as the main loop reads: only when the descriptor says there is something.
  bool named = false;
  for (int i = 0; i < 20 && !named; ++i) {
    pollfd p{watch.ConnectionFd(), POLLIN, 0};
    if (::poll(&p, 1, 100) != 1) continue;
    named = watch.ReadPending(&app) && app.wmClass == "keltrane-test-alpha";
  }
  EXPECT_TRUE(named) << "the focus on the alpha window went unreported";
}

TEST(ActiveWindowWatch, WithoutADisplayItDoesNotStart) {
  ActiveWindowWatch watch;
  EXPECT_FALSE(watch.Start(":999"));
  EXPECT_EQ(watch.ConnectionFd(), -1);
  FocusedApp app;
  EXPECT_FALSE(watch.ReadPending(&app));
  EXPECT_TRUE(watch.RunningApplications().empty());
}

}  // namespace
