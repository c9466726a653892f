// The focus watch of a Wayland session on the headless compositor of the test services: native client windows and
// an Xwayland window with known application ids take the focus through the compositor's own commands, and the watch
// names each and lists them; a compositor without the toplevel list (a small one of the test's own) leaves the watch
// unavailable and says so once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "WaylandSession.h"
#include "host/WaylandToplevelWatch.h"
#include "wlr-foreign-toplevel-management-unstable-v1-server-protocol.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using keltrane::host::FocusedApp;
using keltrane::host::WaylandToplevelWatch;

std::vector<std::string> Names(const std::vector<FocusedApp>& apps) {
  std::vector<std::string> names;
  for (const FocusedApp& app : apps) names.push_back(app.wmClass);
  return names;
}

int Count(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

class WaylandToplevelWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_socket = wayland_test::CompositorSocket();
    if (m_socket.empty()) GTEST_SKIP() << wayland_test::kNoCompositor;
    // Names of this process: tests of one run that run again do not meet windows of an earlier run.
    m_alpha = "keltrane-test-alpha-" + std::to_string(::getpid());
    m_beta = "keltrane-test-beta-" + std::to_string(::getpid());
  }

  // Reads the watch's reports (answering the test windows meanwhile) until `done` holds, for at most three seconds.
  bool Until(WaylandToplevelWatch& watch, const std::function<bool(bool reported, const FocusedApp&)>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
      for (auto* w : m_windows) w->Dispatch();
      pollfd p{watch.ConnectionFd(), POLLIN, 0};
      ::poll(&p, 1, 20);
      FocusedApp app;
      const bool reported = watch.ReadPending(&app);
      if (reported) m_reports.push_back(app.wmClass);
      if (done(reported, app)) return true;
    }
    return false;
  }
  bool UntilFocused(WaylandToplevelWatch& watch, const std::string& appId) {
    return Until(watch, [&](bool reported, const FocusedApp& app) { return reported && app.wmClass == appId; });
  }
  bool UntilListed(WaylandToplevelWatch& watch, const std::string& appId, int times) {
    return Until(watch,
                 [&](bool, const FocusedApp&) { return Count(Names(watch.RunningApplications()), appId) == times; });
  }

  std::string m_socket, m_alpha, m_beta;
  std::vector<wayland_test::TestWindow*> m_windows;
  std::vector<std::string> m_reports;
};

TEST_F(WaylandToplevelWatchTest, NamesTheFocusedApplicationAndListsTheRunningOnes) {
  wayland_test::TestWindow alpha, alphaTwo, beta;
  m_windows = {&alpha, &alphaTwo, &beta};
  ASSERT_TRUE(alpha.Open(m_socket, m_alpha));
  ASSERT_TRUE(alphaTwo.Open(m_socket, m_alpha, 0xFF33CC66));
  ASSERT_TRUE(beta.Open(m_socket, m_beta, 0xFFCC3333));

  WaylandToplevelWatch watch;
  ASSERT_TRUE(watch.Start(m_socket.c_str())) << "the compositor offers no toplevel list";
  EXPECT_EQ(watch.LastOutcome(), WaylandToplevelWatch::Outcome::kStarted);
  EXPECT_GE(watch.ConnectionFd(), 0);

  // Each application once, however many windows it has.
  const std::vector<std::string> running = Names(watch.RunningApplications());
  EXPECT_EQ(Count(running, m_alpha), 1) << ::testing::PrintToString(running);
  EXPECT_EQ(Count(running, m_beta), 1) << ::testing::PrintToString(running);
  EXPECT_EQ(Count(running, ""), 0) << "toplevels without an app_id are left out";

  ASSERT_TRUE(wayland_test::Swaymsg("[app_id=\"" + m_alpha + "\"] focus"));
  ASSERT_TRUE(UntilFocused(watch, m_alpha)) << ::testing::PrintToString(m_reports);
  EXPECT_EQ(watch.Active().wmClass, m_alpha);
  ASSERT_TRUE(wayland_test::Swaymsg("[app_id=\"" + m_beta + "\"] focus"));
  ASSERT_TRUE(UntilFocused(watch, m_beta)) << ::testing::PrintToString(m_reports);
  EXPECT_EQ(watch.Active().wmClass, m_beta);

  // Nothing new to read: no report. Another window of the same application is another window: reported.
  EXPECT_FALSE(watch.ReadPending(nullptr));
  ASSERT_TRUE(wayland_test::Swaymsg("[title=\"" + m_alpha + "\"] focus"));
  ASSERT_TRUE(UntilFocused(watch, m_alpha));

  // A window that closes leaves the list; its application stays while another of its windows is open.
  beta.Close();
  EXPECT_TRUE(UntilListed(watch, m_beta, 0)) << "the closed window stays listed";
  alphaTwo.Close();
  EXPECT_TRUE(UntilListed(watch, m_alpha, 1));
  alpha.Close();
  EXPECT_TRUE(UntilListed(watch, m_alpha, 0));
}

TEST_F(WaylandToplevelWatchTest, AnXwaylandWindowIsNamedByItsClass) {
  const char* xdisplay = std::getenv("KELTRANE_XWAYLAND_DISPLAY");
  if (!xdisplay) GTEST_SKIP() << "KELTRANE_XWAYLAND_DISPLAY is not set: the compositor runs without Xwayland";
  Display* x = XOpenDisplay(xdisplay);
  ASSERT_NE(x, nullptr) << "Xwayland does not answer on " << xdisplay;
  const std::string cls = "KeltraneTestX" + std::to_string(::getpid());
  Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 150, 0, 0, 0x33CC33);
  std::string instance = "keltrane-test-x";
  XClassHint hint{instance.data(), const_cast<char*>(cls.c_str())};
  XSetClassHint(x, w, &hint);
  XMapWindow(x, w);
  XSync(x, False);

  wayland_test::TestWindow beta;
  m_windows = {&beta};
  ASSERT_TRUE(beta.Open(m_socket, m_beta));

  WaylandToplevelWatch watch;
  ASSERT_TRUE(watch.Start(m_socket.c_str()));
  EXPECT_TRUE(UntilListed(watch, cls, 1)) << ::testing::PrintToString(Names(watch.RunningApplications()));
  // The native window has the focus (a new window takes it when it maps), then the X window by its class.
  ASSERT_TRUE(wayland_test::Swaymsg("[app_id=\"" + m_beta + "\"] focus"));
  ASSERT_TRUE(Until(watch, [&](bool, const FocusedApp&) { return watch.Active().wmClass == m_beta; }));
  ASSERT_TRUE(wayland_test::Swaymsg("[class=\"" + cls + "\"] focus"));
  EXPECT_TRUE(UntilFocused(watch, cls)) << ::testing::PrintToString(m_reports);

  XDestroyWindow(x, w);
  XSync(x, False);
  EXPECT_TRUE(UntilListed(watch, cls, 0));
  XCloseDisplay(x);
}

TEST(WaylandToplevelWatchUnavailable, ACompositorWithoutTheToplevelListLeavesTheWatchUnavailableAndSaysSoOnce) {
  wayland_test::TestCompositor compositor;
  ASSERT_FALSE(compositor.Path().empty()) << "the test compositor's socket";
  WaylandToplevelWatch watch;
  ::testing::internal::CaptureStderr();
  const bool first = watch.Start(compositor.Path().c_str());
  const bool second = watch.Start(compositor.Path().c_str());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(watch.LastOutcome(), WaylandToplevelWatch::Outcome::kNoToplevelList);
  EXPECT_FALSE(watch.IsStarted());
  EXPECT_EQ(watch.ConnectionFd(), -1);
  EXPECT_FALSE(watch.ReadPending(nullptr));
  EXPECT_TRUE(watch.RunningApplications().empty());
  EXPECT_TRUE(watch.Active().wmClass.empty());
  std::size_t lines = 0;
  for (std::size_t at = log.find("zwlr_foreign_toplevel_manager_v1"); at != std::string::npos;
       at = log.find("zwlr_foreign_toplevel_manager_v1", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << "the log: " << log;
}

TEST(WaylandToplevelWatchUnavailable, NoCompositorAtTheSocketIsNoCompositor) {
  WaylandToplevelWatch watch;
  EXPECT_FALSE(watch.Start("/nonexistent/keltrane-wayland-0"));
  EXPECT_EQ(watch.LastOutcome(), WaylandToplevelWatch::Outcome::kNoCompositor);
  EXPECT_FALSE(watch.IsStarted());
}

// A compositor of the test's own that offers the toplevel list with toplevels the test describes event by event, so
// the watch meets what a real compositor sends in steps (a description is complete only at its "done", states the
// watch does not know) and a compositor that goes away. Its loop runs on its own thread; the test hands it actions.
class ScriptedCompositor {
 public:
  ScriptedCompositor() {
    m_base.Do([this] {
      wl_global_create(
          m_base.Display(), &zwlr_foreign_toplevel_manager_v1_interface, 3, this,
          [](wl_client* client, void* data, uint32_t version, uint32_t id) {
            auto* self = static_cast<ScriptedCompositor*>(data);
            wl_resource* manager =
                wl_resource_create(client, &zwlr_foreign_toplevel_manager_v1_interface, static_cast<int>(version), id);
            static const struct zwlr_foreign_toplevel_manager_v1_interface kManager = {[](wl_client*, wl_resource*) {}};
            wl_resource_set_implementation(manager, &kManager, nullptr, nullptr);
            self->m_managerResource = manager;
          });
    });
  }
  const std::string& Path() const { return m_base.Path(); }

  // Runs `action` on the compositor's thread and waits until it ran and its events were sent.
  void Do(const std::function<void()>& action) { m_base.Do(action); }

  // A new toplevel (sent to the bound client); its handle.
  wl_resource* AddToplevel() {
    wl_resource* handle = nullptr;
    Do([&] {
      wl_client* client = wl_resource_get_client(m_managerResource);
      handle = wl_resource_create(client, &zwlr_foreign_toplevel_handle_v1_interface,
                                  wl_resource_get_version(m_managerResource), 0);
      static const struct zwlr_foreign_toplevel_handle_v1_interface kHandle = {
          [](wl_client*, wl_resource*) {},
          [](wl_client*, wl_resource*) {},
          [](wl_client*, wl_resource*) {},
          [](wl_client*, wl_resource*) {},
          [](wl_client*, wl_resource*, wl_resource*) {},
          [](wl_client*, wl_resource*) {},
          [](wl_client*, wl_resource*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
          [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
          [](wl_client*, wl_resource*, wl_resource*) {},
          [](wl_client*, wl_resource*) {}};
      wl_resource_set_implementation(handle, &kHandle, nullptr, nullptr);
      zwlr_foreign_toplevel_manager_v1_send_toplevel(m_managerResource, handle);
    });
    return handle;
  }
  static void SendStates(wl_resource* handle, std::vector<uint32_t> states) {
    wl_array array;
    wl_array_init(&array);
    for (uint32_t state : states) *static_cast<uint32_t*>(wl_array_add(&array, sizeof state)) = state;
    zwlr_foreign_toplevel_handle_v1_send_state(handle, &array);
    wl_array_release(&array);
  }
  bool Bound() {
    bool bound = false;
    Do([&] { bound = m_managerResource != nullptr; });
    return bound;
  }

 private:
  wayland_test::TestCompositor m_base;
  wl_resource* m_managerResource = nullptr;
};

// Reads the watch until `done` holds, for at most two seconds.
bool ReadUntil(WaylandToplevelWatch& watch, const std::function<bool(bool reported, const FocusedApp&)>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{watch.ConnectionFd(), POLLIN, 0};
    ::poll(&p, 1, 20);
    FocusedApp app;
    const bool reported = watch.ReadPending(&app);
    if (done(reported, app)) return true;
  }
  return false;
}

TEST(WaylandToplevelWatchEvents, ADescriptionCountsAtItsDoneAndUnknownStatesAreIgnored) {
  ScriptedCompositor compositor;
  WaylandToplevelWatch watch;
  ASSERT_TRUE(watch.Start(compositor.Path().c_str()));
  ASSERT_TRUE(compositor.Bound());
  EXPECT_TRUE(watch.RunningApplications().empty());

  wl_resource* game = compositor.AddToplevel();
  compositor.Do([&] {
    zwlr_foreign_toplevel_handle_v1_send_app_id(game, "Game");
    ScriptedCompositor::SendStates(
        game, {ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED, 77, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED});
  });
  // Without its "done" the description is not complete: nothing is reported or listed.
  EXPECT_FALSE(ReadUntil(watch, [](bool reported, const FocusedApp&) { return reported; }));
  EXPECT_TRUE(watch.RunningApplications().empty());
  compositor.Do([&] { zwlr_foreign_toplevel_handle_v1_send_done(game); });
  EXPECT_TRUE(ReadUntil(watch, [](bool reported, const FocusedApp& app) { return reported && app.wmClass == "Game"; }));
  ASSERT_EQ(watch.RunningApplications().size(), 1u);

  // The same toplevel renamed while focused is a change; losing "activated" leaves no application focused.
  compositor.Do([&] {
    zwlr_foreign_toplevel_handle_v1_send_app_id(game, "Game2");
    zwlr_foreign_toplevel_handle_v1_send_done(game);
  });
  EXPECT_TRUE(
      ReadUntil(watch, [](bool reported, const FocusedApp& app) { return reported && app.wmClass == "Game2"; }));
  compositor.Do([&] {
    ScriptedCompositor::SendStates(game, {});
    zwlr_foreign_toplevel_handle_v1_send_done(game);
  });
  EXPECT_TRUE(ReadUntil(watch, [](bool reported, const FocusedApp& app) { return reported && app.wmClass.empty(); }));

  // A closed toplevel leaves the list.
  compositor.Do([&] { zwlr_foreign_toplevel_handle_v1_send_closed(game); });
  EXPECT_TRUE(ReadUntil(watch, [&](bool, const FocusedApp&) { return watch.RunningApplications().empty(); }));
}

TEST(WaylandToplevelWatchEvents, ACompositorThatGoesAwayStopsTheWatch) {
  auto compositor = std::make_unique<ScriptedCompositor>();
  WaylandToplevelWatch watch;
  ASSERT_TRUE(watch.Start(compositor->Path().c_str()));
  compositor.reset();
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(ReadUntil(watch, [&](bool, const FocusedApp&) { return !watch.IsStarted(); }))
      << "the watch still runs on a closed connection";
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(watch.ConnectionFd(), -1);
  EXPECT_FALSE(watch.ReadPending(nullptr));
  EXPECT_NE(log.find("toplevel list ended"), std::string::npos) << log;
}

}  // namespace
