#include "platform/Session.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace keltrane::platform {
namespace {

struct SessionCase {
  const char* name;
  std::map<std::string, std::string> env;
  SessionType expected;
};

TEST(SessionTest, DetectsTheSessionFromTheEnvironment) {
  const SessionCase cases[] = {
      {"wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, SessionType::kWayland},
      // A compositor that can be reached wins over a session type left from a login.
      {"wayland display in x11 login",
       {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_SESSION_TYPE", "x11"}},
       SessionType::kWayland},
      {"session type wayland", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, SessionType::kWayland},
      {"empty wayland display", {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":1"}}, SessionType::kX11},
      {"session type x11", {{"XDG_SESSION_TYPE", "x11"}}, SessionType::kX11},
      {"display only", {{"DISPLAY", ":99"}}, SessionType::kX11},
      {"tty session", {{"XDG_SESSION_TYPE", "tty"}}, SessionType::kNone},
      {"nothing", {}, SessionType::kNone},
  };
  for (const SessionCase& c : cases) {
    const SessionType got = DetectSession([&c](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(SessionTest, WaylandSessionsUseTheKernelThePortalAndXwayland) {
  const SessionBackends x11 = ChooseBackends(SessionType::kX11, true);
  EXPECT_EQ(x11.input, InputBackend::kXInput2);
  EXPECT_EQ(x11.screen, ScreenBackend::kXShm);
  EXPECT_EQ(x11.focus, FocusBackend::kX11);
  EXPECT_TRUE(x11.xtestOutput);
  EXPECT_EQ(x11.gdkBackend, "");

  const SessionBackends wayland = ChooseBackends(SessionType::kWayland, true);
  EXPECT_EQ(wayland.input, InputBackend::kEvdev);
  EXPECT_EQ(wayland.screen, ScreenBackend::kPortal);
  EXPECT_EQ(wayland.focus, FocusBackend::kWaylandToplevel);
  EXPECT_FALSE(wayland.xtestOutput);
  EXPECT_EQ(wayland.gdkBackend, "x11");
  EXPECT_EQ(DescribeBackends(wayland),
            "session wayland: recording evdev, screen screencast portal, focus wayland toplevels, virtual device "
            "uinput, windows x11 (xwayland)");

  // Without Xwayland the windows open on GTK's native Wayland backend.
  const SessionBackends native = ChooseBackends(SessionType::kWayland, false);
  EXPECT_EQ(native.gdkBackend, "");
  EXPECT_EQ(native.input, InputBackend::kEvdev);
}

}  // namespace
}  // namespace keltrane::platform
