// The login manager's PrepareForSleep signal through GDBus: false means the computer woke.
#include "host/SleepMonitor.h"

#include <gio/gio.h>

#include <cstdio>

namespace keltrane::host {

namespace {
constexpr const char* kLoginName = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
}  // namespace

SleepMonitor::SleepMonitor(std::function<void()> onResume) : m_onResume(std::move(onResume)) {}

SleepMonitor::~SleepMonitor() { Stop(); }

bool SleepMonitor::Start() {
  if (m_bus) return true;
  GError* error = nullptr;
  m_bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (!m_bus) {
    std::fprintf(stderr, "keltrane: no system bus, resumes from sleep go unnoticed (%s)\n",
                 error ? error->message : "unknown error");
    g_clear_error(&error);
    return false;
  }
  m_subscription =
      g_dbus_connection_signal_subscribe(m_bus, kLoginName, kLoginManager, "PrepareForSleep", kLoginPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, &SleepMonitor::OnSignal, this, nullptr);
  return true;
}

void SleepMonitor::Stop() {
  if (!m_bus) return;
  if (m_subscription) g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
  m_subscription = 0;
  g_object_unref(m_bus);
  m_bus = nullptr;
}

void SleepMonitor::OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                            void* self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean sleeping = FALSE;
  g_variant_get(parameters, "(b)", &sleeping);
  auto* monitor = static_cast<SleepMonitor*>(self);
  if (!sleeping && monitor->m_onResume) monitor->m_onResume();
}

}  // namespace keltrane::host
