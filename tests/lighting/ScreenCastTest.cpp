// Screen colour sync in a Wayland session, against the real parts started by scripts/services.sh
// (start_screencast_services): the headless compositor's output, shown in one colour and then another, arrives in
// the grid through the screen cast portal and PipeWire; the portal's restore token is kept in the settings and sent
// with the next session's request (read off the portal's bus by a monitor); and without a portal the screen sync
// reports itself unavailable. Skipped when the services are not there.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lighting/ScreenCastPortal.h"
#include "lighting/ScreenLight.h"
#include "platform/Settings.h"
#include "tests/WaitFor.h"
#include "tests/lighting/BareBus.h"

namespace keltrane::lighting {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

using testing::WaitFor;

bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3) return false;
  return true;
}

bool WholeGridIs(const ScreenLight& light, std::uint32_t colour) {
  for (int column = 0; column < kScreenGridColumns; ++column)
    for (int row = 0; row < kScreenGridRows; ++row)
      if (!Near(light.Colour(column, row), colour)) return false;
  return true;
}

// The compositor's IPC socket in its runtime folder.
std::string SwaySocket() {
  const char* dir = Env("KELTRANE_WAYLAND_RUNTIME_DIR");
  if (!dir) return {};
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) return entry.path();
  return {};
}

// Paints the headless output's background in `rgb` ("#rrggbb") through the compositor.
bool PaintOutput(const std::string& rgb) {
  const std::string command =
      "swaymsg -s '" + SwaySocket() + "' output HEADLESS-1 bg '" + rgb + "' solid_color >/dev/null";
  return std::system(command.c_str()) == 0;
}

// The colour the compositor shows at (10, 10), "rrggbb" read with grim, for the failure messages.
std::string OutputPixel() {
  const std::string command =
      "WAYLAND_DISPLAY='" + std::string(Env("KELTRANE_WAYLAND_DISPLAY")) + "' grim -g '10,10 1x1' -t ppm - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "?";
  std::string bytes;
  char buffer[256];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) bytes.append(buffer, n);
  pclose(pipe);
  if (bytes.size() < 3) return "?";
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", static_cast<unsigned char>(bytes[bytes.size() - 3]),
                static_cast<unsigned char>(bytes[bytes.size() - 2]),
                static_cast<unsigned char>(bytes[bytes.size() - 1]));
  return text;
}

// The grid's first place and what the output really shows, for the failure messages.
std::string GridAndOutput(const ScreenLight& light) {
  char grid[16];
  std::snprintf(grid, sizeof grid, "%06x", light.Colour(0, 0));
  return std::string("grid (0x00BBGGRR) ") + grid + ", the output shows #" + OutputPixel() + ", " +
         std::to_string(light.FramesDelivered()) + " frames delivered, " + std::to_string(light.GridsMade()) +
         " grids" + (light.Unavailable() ? ", unavailable" : "");
}

// Waits for the first grid of a cast. The portal sends a frame only when the output changed since the cast started
// (it copies with damage), so the output is repainted in two colours in turn until one arrives.
bool WaitForFirstGrid(const ScreenLight& light) {
  for (int i = 0; i < 30; ++i) {
    if (light.GridsMade() > 0) return true;
    PaintOutput(i % 2 ? "#ffffff" : "#808080");
    WaitFor([&] { return light.GridsMade() > 0; }, 500ms);
  }
  return light.GridsMade() > 0;
}

// Paints `first` (when given) and at once `paint`, and waits for the grid to show `grid`. The wlr portal (0.7)
// now and then sends no frame for the last change of the output (seen: every frame it delivered made into a grid,
// the last one showing the compositor's bare background between two background clients, the output itself
// showing the new colour), so `paint` is painted again, up to five times, while the grid does not show it.
bool PaintUntil(const ScreenLight& light, const char* first, const char* paint, std::uint32_t grid) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (first) PaintOutput(first);
    PaintOutput(paint);
    if (WaitFor([&] { return WholeGridIs(light, grid); }, 3s)) return true;
  }
  return false;
}

// A private settings folder for the test's settings file, restored afterwards.
class ConfigHome {
 public:
  ConfigHome() {
    char folder[] = "/tmp/keltrane-portal-config.XXXXXX";
    m_folder = mkdtemp(folder);
    if (const char* old = Env("XDG_CONFIG_HOME")) m_old = old;
    setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
  }
  ~ConfigHome() {
    if (m_old.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
    fs::remove_all(m_folder);
  }

 private:
  std::string m_folder;
  std::string m_old;
};

// The SelectSources requests the portal receives, read off its bus by a monitor connection.
class SelectSourcesMonitor {
 public:
  explicit SelectSourcesMonitor(const std::string& address) {
    m_connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!m_connection) return;
    g_dbus_connection_add_filter(m_connection, &SelectSourcesMonitor::Filter, this, nullptr);
    const gchar* rules[] = {"type='method_call',interface='org.freedesktop.portal.ScreenCast',member='SelectSources'",
                            nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
        "BecomeMonitor", g_variant_new("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    m_monitoring = reply != nullptr;
    if (reply) g_variant_unref(reply);
  }
  ~SelectSourcesMonitor() {
    if (!m_connection) return;
    g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
    g_object_unref(m_connection);
    for (GVariant* options : m_options) g_variant_unref(options);
  }
  bool Monitoring() const { return m_monitoring; }
  // The options (a{sv}) of every SelectSources seen so far.
  std::vector<GVariant*> Options() {
    std::lock_guard lock(m_mutex);
    return m_options;
  }

 private:
  static GDBusMessage* Filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
    auto* self = static_cast<SelectSourcesMonitor*>(data);
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
        g_strcmp0(g_dbus_message_get_member(message), "SelectSources") == 0) {
      GVariant* body = g_dbus_message_get_body(message);
      if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(oa{sv})"))) {
        std::lock_guard lock(self->m_mutex);
        self->m_options.push_back(g_variant_get_child_value(body, 1));
      }
    }
    return message;
  }

  GDBusConnection* m_connection = nullptr;
  bool m_monitoring = false;
  std::mutex m_mutex;
  std::vector<GVariant*> m_options;
};

class ScreenCast : public ::testing::Test {
 protected:
  void SetUp() override {
    m_bus = Env("KELTRANE_PORTAL_BUS_ADDRESS") ? Env("KELTRANE_PORTAL_BUS_ADDRESS") : "";
    if (m_bus.empty() || SwaySocket().empty())
      GTEST_SKIP() << "no screen cast portal (scripts/services.sh start_screencast_services did not run)";
  }

  ScreenLightOptions Options(const std::string& settingsName = {}) const {
    ScreenLightOptions options;
    options.backend = platform::ScreenBackend::kPortal;
    options.portalBus = m_bus;
    options.settingsName = settingsName;
    return options;
  }

  std::string m_bus;
};

// The output's colour reaches every place of the grid through the portal and PipeWire, and a second colour
// follows it.
TEST_F(ScreenCast, TheOutputsColourArrivesInTheGridAndFollows) {
  ScreenLight light(Options());
  light.Start(18, 6);
  light.SetEnabled(true);
  ASSERT_TRUE(WaitForFirstGrid(light)) << "no frame through the portal, unavailable " << light.Unavailable();
  // Each colour, then two changes closer together than the sync period (the grid ends on the last).
  struct Step {
    const char* first;  // painted just before `paint`, or null
    const char* paint;
    std::uint32_t grid;  // 0x00BBGGRR
  };
  const Step steps[] = {
      {nullptr, "#e08020", 0x2080E0},   {nullptr, "#6020c0", 0xC02060},   {"#ff0000", "#0000ff", 0xFF0000},
      {"#00ff00", "#ffffff", 0xFFFFFF}, {"#000000", "#20c060", 0x60C020},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.paint);
    EXPECT_TRUE(PaintUntil(light, step.first, step.paint, step.grid)) << GridAndOutput(light);
  }
  EXPECT_FALSE(light.Unavailable());
  EXPECT_TRUE(light.Casting());
  EXPECT_GT(light.GridsMade(), 1u);
  EXPECT_GE(light.FramesDelivered(), light.GridsMade());
  // Disabled: the cast ends; enabled again: it starts again.
  light.SetEnabled(false);
  EXPECT_TRUE(WaitFor([&] { return !light.Casting(); }, 3s)) << "the cast did not end";
  light.SetEnabled(true);
  EXPECT_TRUE(PaintUntil(light, nullptr, "#10f040", 0x40F010)) << GridAndOutput(light);
  light.Stop();
}

// The restore token the portal gives is kept in the settings file and sent with the next session's SelectSources
// (with persist mode 2, a monitor and the pointer hidden).
TEST_F(ScreenCast, TheRestoreTokenIsKeptAndSentNextTime) {
  ConfigHome config;
  const std::string name = "keltrane-portal-test";
  ASSERT_EQ(platform::ReadSettingText(name, platform::kSettingScreenCastToken), "");  // makes the file
  {
    ScreenLight light(Options(name));
    light.Start(18, 6);
    light.SetEnabled(true);
    ASSERT_TRUE(WaitForFirstGrid(light)) << "no frame through the portal";
  }
  const std::string first = platform::ReadSettingText(name, platform::kSettingScreenCastToken);
  ASSERT_FALSE(first.empty()) << "the portal gave no restore token";

  SelectSourcesMonitor monitor(m_bus);
  ASSERT_TRUE(monitor.Monitoring()) << "cannot monitor the portal's bus";
  {
    ScreenLight light(Options(name));
    light.Start(18, 6);
    light.SetEnabled(true);
    ASSERT_TRUE(WaitForFirstGrid(light)) << "no frame through the portal";
  }
  ASSERT_TRUE(WaitFor([&] { return !monitor.Options().empty(); }, 2s)) << "no SelectSources seen";
  GVariant* options = monitor.Options().back();
  const gchar* sent = nullptr;
  ASSERT_TRUE(g_variant_lookup(options, "restore_token", "&s", &sent)) << "no restore_token sent";
  EXPECT_EQ(std::string(sent), first);
  guint32 value = 0;
  EXPECT_TRUE(g_variant_lookup(options, "persist_mode", "u", &value) && value == 2);
  EXPECT_TRUE(g_variant_lookup(options, "types", "u", &value) && value == 1);
  EXPECT_TRUE(g_variant_lookup(options, "cursor_mode", "u", &value) && value == 1);

  // The token the portal answered with this time (this portal hands back the same one) is what is kept now.
  EXPECT_FALSE(platform::ReadSettingText(name, platform::kSettingScreenCastToken).empty());
}

// A name on the bus that is not a screen cast portal: owns org.freedesktop.portal.Desktop and answers nothing.
class NotAPortal {
 public:
  explicit NotAPortal(const std::string& address) {
    m_connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!m_connection) return;
    GVariant* reply = g_dbus_connection_call_sync(
        m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr, nullptr);
    if (reply) {
      guint32 result = 0;
      g_variant_get(reply, "(u)", &result);
      m_owned = result == 1;
      g_variant_unref(reply);
    }
  }
  ~NotAPortal() {
    if (!m_connection) return;
    g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
    g_object_unref(m_connection);
  }
  bool Owned() const { return m_owned; }

 private:
  GDBusConnection* m_connection = nullptr;
  bool m_owned = false;
};

// Without a screen cast portal the screen sync says it is unavailable and shows no colours; disabled, it stops
// saying so, and each enable tries again.
TEST(ScreenCastUnavailable, WithoutAPortalTheScreenSyncIsUnavailable) {
  testing::BareBus bare;
  ASSERT_FALSE(bare.Address().empty()) << "dbus-daemon did not start";
  testing::BareBus other;
  ASSERT_FALSE(other.Address().empty()) << "dbus-daemon did not start";
  NotAPortal impostor(other.Address());
  ASSERT_TRUE(impostor.Owned());
  struct Case {
    const char* what;
    std::string bus;
  };
  const Case cases[] = {
      {"a bus without a portal", bare.Address()},
      {"a portal name without the screen cast", other.Address()},
      {"no bus at that address", "unix:path=/tmp/keltrane-no-such-bus/socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenLightOptions options;
    options.backend = platform::ScreenBackend::kPortal;
    options.portalBus = c.bus;
    ScreenLight light(options);
    light.Start(18, 6);
    EXPECT_FALSE(light.Unavailable());  // nothing was asked yet
    light.SetEnabled(true);
    EXPECT_TRUE(WaitFor([&] { return light.Unavailable(); }, 10s));
    EXPECT_EQ(light.Colour(0, 0), 0u);
    light.SetEnabled(false);
    EXPECT_TRUE(WaitFor([&] { return !light.Unavailable(); }, 3s));
    light.SetEnabled(true);
    EXPECT_TRUE(WaitFor([&] { return light.Unavailable(); }, 10s)) << "not tried again after a new enable";
    const auto stopping = std::chrono::steady_clock::now();
    light.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 3s);
  }
}

// The portal client itself: on a bus without a portal Open says unavailable and hands out nothing.
TEST(ScreenCastUnavailable, OpenOnABareBusGrantsNothing) {
  testing::BareBus bare;
  ASSERT_FALSE(bare.Address().empty());
  ScreenCastPortal portal(bare.Address());
  ScreenCastGrant grant;
  EXPECT_EQ(portal.Open(
                "", [] { return true; }, grant),
            PortalOutcome::kUnavailable);
  EXPECT_EQ(grant.fd, -1);
  EXPECT_FALSE(portal.LastError().empty());
}

}  // namespace
}  // namespace keltrane::lighting
