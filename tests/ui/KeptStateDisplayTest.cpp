// The keyboard's lighting is written again, once and without the user, when the keyboard comes back after an unplug
// and when the computer resumes from sleep (the login manager's PrepareForSleep signal on a private bus standing in
// for the system bus). The emulator forgets what the host set when it loses power, as a real keyboard does.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "device/TaskCodes.h"
#include "host/HotPlug.h"
#include "ui/KeyboardDlg.h"
#include "ui/LightPage.h"

// Xlib last (in the fixture): its macros would break the headers above.
#include "MainWindowFixture.h"

using namespace LumoUI;
namespace kui = keltrane::ui;
namespace task = keltrane::task;

namespace {

constexpr int kLightTab = 3;
constexpr const char* kInterfaceName = "HID#VID_1209&PID_0001&MI_01#HIDRAW7";

// The lighting the keyboard holds, in both command sets' fields.
auto Lighting(const keltrane::sim::KeyboardState& s) {
  return std::make_tuple(s.lightMode, s.lightBrightness, s.lightSpeed, s.lightSlot, s.lightDirection,
                         s.lastLightingFeature, s.lightParamsA, s.selectedModeA, s.colourTable);
}

class KeptStateDisplay : public ui_test::MainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    MainWindowFixture::SetUpTestSuite();
    // The session bus the test services start stands in for the system bus.
    if (const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS")) ::setenv("DBUS_SYSTEM_BUS_ADDRESS", session, 1);
  }

  kui::LightPage* Page() { return dynamic_cast<kui::LightPage*>(m_window->PageAt(kLightTab)); }
  keltrane::sim::EmulatedKeyboard& Keyboard() { return *s_sim->keyboard; }
  bool Idle() { return m_window->Session().Worker().PendingTasks() == 0 && !m_window->Wait().IsOpen(); }

  // Opens the window and gives the keyboard a lighting that differs from its power-on one: the second mode of the
  // list, chosen on the light page.
  void OpenLit() {
    OpenConnected();
    auto* tabs = dynamic_cast<MTabCtrl*>(m_window->GetControl(kui::kIdTabs));
    ASSERT_NE(tabs, nullptr);
    CPoint tab = tabs->GetItemInfo(kLightTab)->rect.CenterPoint();
    m_window->ClientToScreen(&tab);
    Click(tab);
    ASSERT_TRUE(Pump([&] { return m_window->SelectedTab() == kLightTab; }));
    auto* list = dynamic_cast<DListBox*>(Page()->Control(kui::kIdLightModeList));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetItemCount(), 2);
    const int height = list->GetItemHeight();
    Click(ScreenOf(kui::kIdLightModeList, CPoint(120, height + height / 2)));
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    Headless::PumpFor(200);
    m_lit = Lighting(Keyboard().State());
    ASSERT_NE(m_lit, Lighting(keltrane::sim::KeyboardState{})) << "the chosen mode left the power-on lighting";
    m_tasks.clear();
  }

  // Waits until the keyboard holds the lighting it had before it lost power, and checks it was written once.
  void ExpectRestored(const char* after) {
    EXPECT_TRUE(Pump([&] { return Lighting(Keyboard().State()) == m_lit; }, 2000))
        << "the lighting was not back within 2 s after " << after;
    Headless::PumpFor(1200);
    EXPECT_EQ(CountTasks(task::kWriteLighting), 1) << after;
    EXPECT_EQ(Lighting(Keyboard().State()), m_lit);
  }

  decltype(Lighting(keltrane::sim::KeyboardState{})) m_lit;
};

TEST_F(KeptStateDisplay, PluggedInAgainTheKeyboardGetsItsLightingBack) {
  OpenLit();
  const int losses = Keyboard().State().powerLosses;
  s_sim->bus->Unplug(s_sim->keyboard);
  m_window->Session().OnDeviceChange(keltrane::host::kDeviceChangeMessage, keltrane::host::kDeviceRemoveComplete,
                                     kInterfaceName);
  ASSERT_TRUE(Pump([&] { return !m_window->Connected(); }));
  s_sim->bus->Plug(s_sim->keyboard);
  ASSERT_EQ(Keyboard().State().powerLosses, losses + 1);
  ASSERT_NE(Lighting(Keyboard().State()), m_lit) << "the emulator kept the lighting over the power loss";
  m_window->Session().OnDeviceChange(keltrane::host::kDeviceChangeMessage, keltrane::host::kDeviceArrival,
                                     kInterfaceName);
  ExpectRestored("plugging in");
}

TEST_F(KeptStateDisplay, AfterAResumeTheKeyboardGetsItsLightingBack) {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no private bus (DBUS_SESSION_BUS_ADDRESS)";
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  // The test plays the login manager.
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.login1", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  ASSERT_NE(owned, nullptr);
  g_variant_unref(owned);
  OpenLit();

  auto emit = [bus](bool sleeping) {
    g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  "PrepareForSleep", g_variant_new("(b)", sleeping), nullptr);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  };
  emit(true);
  Headless::PumpFor(300);
  EXPECT_EQ(CountTasks(task::kWriteLighting), 0) << "going to sleep writes nothing";
  Keyboard().LosePower();  // the keyboard stayed enumerated but lost power during the sleep
  emit(false);
  ExpectRestored("the resume");

  GVariant* released = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", "org.freedesktop.login1"), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (released) g_variant_unref(released);
  g_object_unref(bus);
}

}  // namespace
