// A StatusNotifierWatcher that a test owns on the session bus, with helpers that act as the panel would on the items
// that register with it: click them, read their properties and menus, click menu entries.
//
// Everything runs on the default main context of the test's thread. The item under test usually lives in the same
// thread, so every call to it is made asynchronously and the context is iterated until the answer arrives.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace keltrane::testing {

// Iterates the default main context until `done()` or `timeoutMs` passed; returns done().
inline bool RunMainContextUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// Iterates the default main context for `ms` milliseconds (to let late events arrive, or show that none do).
inline void RunMainContextFor(int ms) {
  RunMainContextUntil([] { return false; }, ms);
}

// A private connection to the session bus of DBUS_SESSION_BUS_ADDRESS; null when it is unset or does not answer.
inline GDBusConnection* ConnectTestSessionBus() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return nullptr;
  return g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

// One entry of a dbusmenu layout: its dbusmenu id and label as sent.
struct MenuLine {
  int id = 0;
  std::string label;
  bool operator==(const MenuLine&) const = default;
};

class TestStatusWatcher {
 public:
  static constexpr const char* kName = "org.kde.StatusNotifierWatcher";
  static constexpr const char* kPath = "/StatusNotifierWatcher";

  // Connects to the session bus; Connected() tells whether that worked. The name is not owned yet: call Own().
  TestStatusWatcher() : m_connection(ConnectTestSessionBus()) {
    if (!m_connection) return;
    m_signals = g_dbus_connection_signal_subscribe(m_connection, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   G_DBUS_SIGNAL_FLAGS_NONE, OnSignal, this, nullptr);
  }
  ~TestStatusWatcher() {
    if (!m_connection) return;
    Disown();
    g_dbus_connection_signal_unsubscribe(m_connection, m_signals);
    g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
    g_object_unref(m_connection);
  }
  TestStatusWatcher(const TestStatusWatcher&) = delete;
  TestStatusWatcher& operator=(const TestStatusWatcher&) = delete;

  bool Connected() const { return m_connection != nullptr; }
  GDBusConnection* Connection() const { return m_connection; }

  // Exports the watcher object and owns its name. Returns false when there is no bus or another client has the name.
  bool Own() {
    if (!m_connection) return false;
    if (m_registration) return true;
    static const char* xml = R"(<node><interface name="org.kde.StatusNotifierWatcher">
      <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
      <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
      <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
      <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
      <property name="ProtocolVersion" type="i" access="read"/>
      <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
      <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
      <signal name="StatusNotifierHostRegistered"/>
    </interface></node>)";
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {OnCall, OnProperty, nullptr, {}};
    m_registration =
        g_dbus_connection_register_object(m_connection, kPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    if (!m_registration) return false;
    // DBUS_NAME_FLAG_DO_NOT_QUEUE; reply 1: we are the primary owner.
    GVariant* reply = BusCall("RequestName", g_variant_new("(su)", kName, 4u));
    guint32 result = 0;
    if (reply) {
      g_variant_get(reply, "(u)", &result);
      g_variant_unref(reply);
    }
    if (result != 1) Disown();
    return result == 1;
  }

  // Releases the name and unexports the object: the watcher leaves the bus, as when the panel quits.
  void Disown() {
    if (!m_registration) return;
    g_dbus_connection_unregister_object(m_connection, m_registration);
    m_registration = 0;
    if (GVariant* reply = BusCall("ReleaseName", g_variant_new("(s)", kName))) g_variant_unref(reply);
  }

  // The services registered so far, oldest first (a service registered twice is listed twice).
  const std::vector<std::string>& Registrations() const { return m_registrations; }
  // The service of the last registration; empty before any.
  std::string Item() const { return m_registrations.empty() ? std::string() : m_registrations.back(); }

  // Runs the main context until more than `before` registrations arrived; false on timeout.
  bool WaitForRegistration(size_t before = 0, int timeoutMs = 3000) {
    return RunMainContextUntil([&] { return m_registrations.size() > before; }, timeoutMs);
  }

  // Whether a client owns `name` on the bus now (asked of the bus daemon itself).
  bool NameOnBus(const std::string& name) {
    GVariant* reply = BusCall("NameHasOwner", g_variant_new("(s)", name.c_str()));
    gboolean owned = FALSE;
    if (reply) {
      g_variant_get(reply, "(b)", &owned);
      g_variant_unref(reply);
    }
    return owned;
  }

  // Calls Activate(x, y) on the last registered item; false when the call failed.
  bool Activate(int x = 10, int y = 10) {
    return Done(CallItem(kItemPath, kItemInterface, "Activate", g_variant_new("(ii)", x, y)));
  }

  // The value of property `name` of the last registered item (a new reference), or null when it cannot be read.
  GVariant* ItemProperty(const char* name) {
    GVariant* reply =
        CallItem(kItemPath, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", kItemInterface, name));
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
  }
  // The text (title) part of the item's ToolTip; empty when it cannot be read.
  std::string ToolTipText() {
    GVariant* tip = ItemProperty("ToolTip");
    if (!tip) return {};
    std::string text;
    if (g_variant_is_of_type(tip, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
      const char* title = nullptr;
      g_variant_get(tip, "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, nullptr);
      text = title;
    }
    g_variant_unref(tip);
    return text;
  }
  // The item's string property `name`; empty when missing.
  std::string StringProperty(const char* name) {
    GVariant* value = ItemProperty(name);
    std::string text =
        value && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "";
    if (value) g_variant_unref(value);
    return text;
  }
  // The sizes of the item's IconPixmap images, each checked to hold width * height * 4 bytes; {-1, -1} marks one
  // that does not.
  std::vector<std::pair<int, int>> PixmapSizes() {
    std::vector<std::pair<int, int>> sizes;
    GVariant* value = ItemProperty("IconPixmap");
    if (!value) return sizes;
    GVariantIter iter;
    gint32 w = 0, h = 0;
    GVariant* bytes = nullptr;
    g_variant_iter_init(&iter, value);
    while (g_variant_iter_next(&iter, "(ii@ay)", &w, &h, &bytes)) {
      const bool whole = w > 0 && h > 0 && g_variant_get_size(bytes) == static_cast<gsize>(w) * h * 4;
      sizes.emplace_back(whole ? w : -1, whole ? h : -1);
      g_variant_unref(bytes);
    }
    g_variant_unref(value);
    return sizes;
  }

  // GetLayout(0, -1, []) on the item's menu: the entries under the root in order. `ok` is false when the call failed.
  std::vector<MenuLine> MenuLayout(bool* ok = nullptr) {
    std::vector<MenuLine> lines;
    GVariant* reply = CallItem(MenuPath().c_str(), kMenuInterface, "GetLayout",
                               g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    if (ok) *ok = reply != nullptr;
    if (!reply) return lines;
    GVariant* children = nullptr;
    g_variant_get(reply, "(u(i@a{sv}@av))", nullptr, nullptr, nullptr, &children);
    GVariantIter iter;
    GVariant* child = nullptr;
    g_variant_iter_init(&iter, children);
    while (g_variant_iter_next(&iter, "v", &child)) {
      MenuLine line;
      GVariant* props = nullptr;
      g_variant_get(child, "(i@a{sv}@av)", &line.id, &props, nullptr);
      const char* label = nullptr;
      if (g_variant_lookup(props, "label", "&s", &label)) line.label = label;
      lines.push_back(line);
      g_variant_unref(props);
      g_variant_unref(child);
    }
    g_variant_unref(children);
    g_variant_unref(reply);
    return lines;
  }

  // Sends Event(id, "clicked", 0, 0) to the item's menu; false when the call failed (an unknown id, say).
  bool ClickMenu(int id) {
    return Done(CallItem(MenuPath().c_str(), kMenuInterface, "Event",
                         g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u)));
  }

  // Calls `method` of `interface` at `path` on the last registered item and returns its reply, or null on an error
  // (kept in LastError()).
  GVariant* CallItem(const char* path, const char* interface, const char* method, GVariant* parameters) {
    return Call(Item(), path, interface, method, parameters);
  }
  const std::string& LastError() const { return m_lastError; }

  // Signals received from anyone, by member name ("LayoutUpdated", "NewToolTip", ...), since construction.
  int SignalCount(const std::string& member) const {
    int n = 0;
    for (const std::string& each : m_signalsSeen) n += each == member;
    return n;
  }

 private:
  static constexpr const char* kItemPath = "/StatusNotifierItem";
  static constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
  static constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

  std::string MenuPath() {
    GVariant* value = ItemProperty("Menu");
    std::string path = value && g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                           ? g_variant_get_string(value, nullptr)
                           : "/NoMenu";
    if (value) g_variant_unref(value);
    return path;
  }

  static bool Done(GVariant* reply) {
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
  }

  // A call to the bus daemon, which answers from its own process: a blocking call is safe.
  GVariant* BusCall(const char* method, GVariant* parameters) {
    return g_dbus_connection_call_sync(m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                       3000, nullptr, nullptr);
  }

  // An asynchronous call, with the main context running until its answer: the callee may be this very thread.
  GVariant* Call(const std::string& dest, const char* path, const char* interface, const char* method,
                 GVariant* parameters) {
    struct Pending {
      bool done = false;
      GVariant* reply = nullptr;
      std::string error;
    } pending;
    if (dest.empty()) {
      g_variant_unref(g_variant_ref_sink(parameters));
      m_lastError = "no item registered";
      return nullptr;
    }
    g_dbus_connection_call(
        m_connection, dest.c_str(), path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          GError* error = nullptr;
          p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (error) {
            p->error = error->message;
            g_error_free(error);
          }
          p->done = true;
        },
        &pending);
    // The call's own timeout ends it; the wait is only a little longer, so `pending` outlives the callback.
    RunMainContextUntil([&] { return pending.done; }, 10000);
    m_lastError = pending.error;
    return pending.reply;
  }

  static void OnCall(GDBusConnection*, const char* sender, const char*, const char*, const char* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* watcher = static_cast<TestStatusWatcher*>(self);
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
      const char* service = nullptr;
      g_variant_get(parameters, "(&s)", &service);
      // An item may pass its object path instead of a bus name; its connection is the service then.
      const std::string name = service[0] == '/' ? sender : service;
      watcher->m_registrations.push_back(name);
      g_dbus_connection_emit_signal(watcher->m_connection, nullptr, kPath, kName, "StatusNotifierItemRegistered",
                                    g_variant_new("(s)", name.c_str()), nullptr);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* OnProperty(GDBusConnection*, const char*, const char*, const char*, const char* name, GError** error,
                              gpointer self) {
    auto* watcher = static_cast<TestStatusWatcher*>(self);
    const std::string p = name;
    if (p == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
    if (p == "ProtocolVersion") return g_variant_new_int32(0);
    if (p == "RegisteredStatusNotifierItems") {
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
      for (const std::string& each : watcher->m_registrations) g_variant_builder_add(&builder, "s", each.c_str());
      return g_variant_builder_end(&builder);
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
  }

  static void OnSignal(GDBusConnection*, const char*, const char*, const char*, const char* member, GVariant*,
                       gpointer self) {
    static_cast<TestStatusWatcher*>(self)->m_signalsSeen.emplace_back(member);
  }

  GDBusConnection* m_connection = nullptr;
  unsigned m_signals = 0;
  unsigned m_registration = 0;
  std::vector<std::string> m_registrations;
  std::vector<std::string> m_signalsSeen;
  std::string m_lastError;
};

}  // namespace keltrane::testing
