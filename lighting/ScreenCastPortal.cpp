// The screen cast portal's request/response dance over GDBus on a private connection and main context, so that
// it runs on the screen thread without the window's main loop.
#include "lighting/ScreenCastPortal.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace keltrane::lighting {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr int kCallTimeoutMs = 30000;

constexpr std::uint32_t kSourceMonitor = 1;
constexpr std::uint32_t kCursorHidden = 1;
constexpr std::uint32_t kPersistUntilRevoked = 2;

// What the Response signal of one request carried.
struct Response {
  bool arrived = false;
  std::uint32_t code = 2;
  GVariant* results = nullptr;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
  auto* response = static_cast<Response*>(data);
  if (response->arrived || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  response->arrived = true;
  g_variant_get(parameters, "(u@a{sv})", &response->code, &response->results);
}

std::atomic<unsigned> g_tokenCounter{0};

}  // namespace

const char* PortalOutcomeName(PortalOutcome outcome) {
  switch (outcome) {
    case PortalOutcome::kStarted:
      return "started";
    case PortalOutcome::kUnavailable:
      return "unavailable";
    case PortalOutcome::kRefused:
      return "refused";
    case PortalOutcome::kFailed:
      return "failed";
    case PortalOutcome::kStopped:
      return "stopped";
  }
  return "?";
}

ScreenCastPortal::ScreenCastPortal(std::string busAddress)
    : m_busAddress(std::move(busAddress)), m_context(g_main_context_new()) {}

ScreenCastPortal::~ScreenCastPortal() {
  Close();
  g_main_context_unref(m_context);
}

void ScreenCastPortal::Note(const std::string& what, GError* error) {
  m_error = what;
  if (error) {
    m_error += ": ";
    m_error += error->message;
    g_error_free(error);
  }
}

void ScreenCastPortal::Wake() {
  std::lock_guard lock(m_wakeMutex);
  if (m_cancellable) g_cancellable_cancel(m_cancellable);
  g_main_context_wakeup(m_context);
}

PortalOutcome ScreenCastPortal::Connect() {
  GError* error = nullptr;
  std::string address = m_busAddress;
  if (address.empty()) {
    gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!found) {
      Note("no session bus", error);
      return PortalOutcome::kUnavailable;
    }
    address = found;
    g_free(found);
  }
  // A connection of our own: its signals are dispatched in our context, and the bus address can be any bus.
  m_connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, m_cancellable, &error);
  if (!m_connection) {
    Note("cannot connect to " + address, error);
    return PortalOutcome::kUnavailable;
  }
  g_dbus_connection_set_exit_on_close(m_connection, FALSE);
  m_sender = g_dbus_connection_get_unique_name(m_connection) + 1;
  for (char& c : m_sender)
    if (c == '.') c = '_';

  // The portal (started by the bus when it can be) and its screen cast: the version and the pointer modes.
  GVariant* reply =
      g_dbus_connection_call_sync(m_connection, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "GetAll",
                                  g_variant_new("(s)", kScreenCast), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
                                  kCallTimeoutMs, m_cancellable, &error);
  if (!reply) {
    const bool stopped = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    Note("no screen cast portal", error);
    return stopped ? PortalOutcome::kStopped : PortalOutcome::kUnavailable;
  }
  GVariant* properties = g_variant_get_child_value(reply, 0);
  m_version = 0;
  m_cursorModes = 0;
  g_variant_lookup(properties, "version", "u", &m_version);
  g_variant_lookup(properties, "AvailableCursorModes", "u", &m_cursorModes);
  std::uint32_t sources = 0;
  g_variant_lookup(properties, "AvailableSourceTypes", "u", &sources);
  g_variant_unref(properties);
  g_variant_unref(reply);
  if (m_version == 0 || !(sources & kSourceMonitor)) {
    m_error = "the portal casts no monitor";
    return PortalOutcome::kUnavailable;
  }
  return PortalOutcome::kStarted;
}

PortalOutcome ScreenCastPortal::Request(const char* method, GVariant* parameters, const std::string& token,
                                        const std::function<bool()>& keepGoing, GVariant** results) {
  g_variant_ref_sink(parameters);
  // Subscribed before the call, on the path the portal will use, so a fast answer is not missed.
  Response response;
  std::string path = std::string(kPortalPath) + "/request/" + m_sender + "/" + token;
  guint subscription =
      g_dbus_connection_signal_subscribe(m_connection, kPortalName, kRequest, "Response", path.c_str(), nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &response, nullptr);
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(m_connection, kPortalName, kPortalPath, kScreenCast, method, parameters,
                                  G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, m_cancellable, &error);
  g_variant_unref(parameters);
  if (!reply) {
    g_dbus_connection_signal_unsubscribe(m_connection, subscription);
    const bool stopped = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    Note(std::string(method) + " failed", error);
    return stopped ? PortalOutcome::kStopped : PortalOutcome::kFailed;
  }
  const gchar* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  if (path != handle && !response.arrived) {
    // A portal older than the handle_token convention answers on a path of its own choice.
    g_dbus_connection_signal_unsubscribe(m_connection, subscription);
    path = handle;
    subscription =
        g_dbus_connection_signal_subscribe(m_connection, kPortalName, kRequest, "Response", path.c_str(), nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &response, nullptr);
  }
  g_variant_unref(reply);

  while (!response.arrived && keepGoing() && !g_dbus_connection_is_closed(m_connection))
    g_main_context_iteration(m_context, TRUE);
  g_dbus_connection_signal_unsubscribe(m_connection, subscription);
  if (!response.arrived) {
    // Withdrawn: the portal takes its dialog down.
    g_dbus_connection_call(m_connection, kPortalName, path.c_str(), kRequest, "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
    m_error = std::string(method) + (g_dbus_connection_is_closed(m_connection) ? ": the bus went away" : ": stopped");
    return g_dbus_connection_is_closed(m_connection) ? PortalOutcome::kFailed : PortalOutcome::kStopped;
  }
  if (response.code != 0) {
    if (response.results) g_variant_unref(response.results);
    m_error = std::string(method) + (response.code == 1 ? ": cancelled by the user" : ": refused by the portal");
    return PortalOutcome::kRefused;
  }
  *results = response.results;
  return PortalOutcome::kStarted;
}

PortalOutcome ScreenCastPortal::Open(const std::string& restoreToken, const std::function<bool()>& keepGoing,
                                     ScreenCastGrant& grant) {
  Close();
  grant = {};
  {
    std::lock_guard lock(m_wakeMutex);
    m_cancellable = g_cancellable_new();
  }
  g_main_context_push_thread_default(m_context);
  PortalOutcome outcome = keepGoing() ? Connect() : PortalOutcome::kStopped;
  const std::string prefix = "keltrane" + std::to_string(getpid()) + "_";
  auto token = [&] { return prefix + std::to_string(++g_tokenCounter); };
  GVariant* results = nullptr;

  if (outcome == PortalOutcome::kStarted) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    const std::string handle = token();
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(token().c_str()));
    outcome = Request("CreateSession", g_variant_new("(a{sv})", &options), handle, keepGoing, &results);
    if (outcome == PortalOutcome::kStarted) {
      const gchar* session = nullptr;
      if (g_variant_lookup(results, "session_handle", "&s", &session) && g_variant_is_object_path(session)) {
        m_session = session;
      } else {
        m_error = "CreateSession gave no session";
        outcome = PortalOutcome::kFailed;
      }
      g_variant_unref(results);
      results = nullptr;
    }
  }
  if (outcome == PortalOutcome::kStarted) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    const std::string handle = token();
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle.c_str()));
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kSourceMonitor));
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
    if (m_version >= 2 && (m_cursorModes & kCursorHidden))
      g_variant_builder_add(&options, "{sv}", "cursor_mode", g_variant_new_uint32(kCursorHidden));
    if (m_version >= 4) {
      g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
      if (!restoreToken.empty())
        g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(restoreToken.c_str()));
    }
    outcome =
        Request("SelectSources", g_variant_new("(oa{sv})", m_session.c_str(), &options), handle, keepGoing, &results);
    if (results) g_variant_unref(results);
    results = nullptr;
  }
  if (outcome == PortalOutcome::kStarted) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    const std::string handle = token();
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle.c_str()));
    outcome =
        Request("Start", g_variant_new("(osa{sv})", m_session.c_str(), "", &options), handle, keepGoing, &results);
    if (outcome == PortalOutcome::kStarted) {
      GVariant* streams = g_variant_lookup_value(results, "streams", G_VARIANT_TYPE("a(ua{sv})"));
      if (streams && g_variant_n_children(streams) > 0) {
        g_variant_get_child(streams, 0, "(u@a{sv})", &grant.node, nullptr);
      } else {
        m_error = "Start gave no stream";
        outcome = PortalOutcome::kFailed;
      }
      if (streams) g_variant_unref(streams);
      const gchar* kept = nullptr;
      if (g_variant_lookup(results, "restore_token", "&s", &kept)) grant.restoreToken = kept;
      g_variant_unref(results);
      results = nullptr;
    }
  }
  if (outcome == PortalOutcome::kStarted) {
    GError* error = nullptr;
    GUnixFDList* fds = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        m_connection, kPortalName, kPortalPath, kScreenCast, "OpenPipeWireRemote",
        g_variant_new("(oa{sv})", m_session.c_str(), nullptr), G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr, &fds, m_cancellable, &error);
    if (!reply) {
      const bool stopped = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      Note("OpenPipeWireRemote failed", error);
      outcome = stopped ? PortalOutcome::kStopped : PortalOutcome::kFailed;
    } else {
      gint32 index = -1;
      g_variant_get(reply, "(h)", &index);
      grant.fd = fds ? g_unix_fd_list_get(fds, index, &error) : -1;
      if (grant.fd < 0) {
        Note("OpenPipeWireRemote gave no descriptor", error);
        outcome = PortalOutcome::kFailed;
      }
      g_variant_unref(reply);
    }
    if (fds) g_object_unref(fds);
  }
  g_main_context_pop_thread_default(m_context);
  {
    std::lock_guard lock(m_wakeMutex);
    g_object_unref(m_cancellable);
    m_cancellable = nullptr;
  }
  if (outcome != PortalOutcome::kStarted) {
    if (grant.fd >= 0) close(grant.fd);
    grant = {};
    Close();
  }
  return outcome;
}

void ScreenCastPortal::Close() {
  if (!m_connection) return;
  if (!m_session.empty() && !g_dbus_connection_is_closed(m_connection)) {
    GVariant* reply =
        g_dbus_connection_call_sync(m_connection, kPortalName, m_session.c_str(), "org.freedesktop.portal.Session",
                                    "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
  }
  m_session.clear();
  g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
  g_object_unref(m_connection);
  m_connection = nullptr;
  // Whatever the connection left queued in our context (its closing, late signals) goes now.
  while (g_main_context_iteration(m_context, FALSE)) {
  }
}

}  // namespace keltrane::lighting
