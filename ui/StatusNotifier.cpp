// The StatusNotifierItem and dbusmenu objects of the tray icon: their introspection data, property values, method
// handlers and signals.
#include "ui/StatusNotifier.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <utility>

namespace keltrane::ui {

namespace {

constexpr const char* kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

constexpr const char* kMenuXml = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
    <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
  </interface>
</node>)xml";

// The parsed interfaces, kept for the life of the process.
GDBusInterfaceInfo* Interface(const char* xml, const char* name) {
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
  g_assert(node);  // the XML above is ours; a parse error is a programming error
  GDBusInterfaceInfo* info = g_dbus_node_info_lookup_interface(node, name);
  g_dbus_interface_info_ref(info);
  g_dbus_node_info_unref(node);
  return info;
}
GDBusInterfaceInfo* ItemInterface() {
  static GDBusInterfaceInfo* info = Interface(kItemXml, kStatusNotifierItemInterface);
  return info;
}
GDBusInterfaceInfo* MenuInterface() {
  static GDBusInterfaceInfo* info = Interface(kMenuXml, kDbusMenuInterface);
  return info;
}

// Whether property `name` is asked for: an empty list of names asks for all.
bool Wanted(GVariant* names, const char* name) {
  if (!names || g_variant_n_children(names) == 0) return true;
  GVariantIter iter;
  const char* each = nullptr;
  g_variant_iter_init(&iter, names);
  while (g_variant_iter_next(&iter, "&s", &each)) {
    if (g_strcmp0(each, name) == 0) return true;
  }
  return false;
}

GVariant* EmptyPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// Runs a copy of `f`, so that `f`'s owner may be destroyed by the call.
template <typename F, typename... A>
void CallLast(const F& f, A... args) {
  F copy = f;
  if (copy) copy(args...);
}

}  // namespace

std::vector<IconPixmap> LoadIconPixmaps(const std::string& path) {
  std::vector<IconPixmap> out;
  if (path.empty()) return out;
  GdkPixbuf* original = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (!original) return out;
  const int w = gdk_pixbuf_get_width(original);
  const int h = gdk_pixbuf_get_height(original);
  std::vector<int> sizes;
  for (int size : {16, 22, 24, 32, 48}) {
    if (size < w && size < h) sizes.push_back(size);
  }
  sizes.push_back(0);  // the original size
  for (int size : sizes) {
    GdkPixbuf* pixbuf =
        size ? gdk_pixbuf_scale_simple(original, size, size, GDK_INTERP_BILINEAR) : g_object_ref(original);
    if (!pixbuf) continue;
    // gdk-pixbuf holds 8-bit R G B (A) rows with padding; the host wants packed A R G B rows.
    GdkPixbuf* rgba =
        gdk_pixbuf_get_has_alpha(pixbuf) ? g_object_ref(pixbuf) : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    g_object_unref(pixbuf);
    if (!rgba || gdk_pixbuf_get_n_channels(rgba) != 4 || gdk_pixbuf_get_bits_per_sample(rgba) != 8) {
      if (rgba) g_object_unref(rgba);
      continue;
    }
    IconPixmap image;
    image.width = gdk_pixbuf_get_width(rgba);
    image.height = gdk_pixbuf_get_height(rgba);
    image.argb.resize(static_cast<size_t>(image.width) * image.height * 4);
    const guint8* pixels = gdk_pixbuf_read_pixels(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    uint8_t* dst = image.argb.data();
    for (int y = 0; y < image.height; ++y) {
      const guint8* src = pixels + static_cast<size_t>(y) * stride;
      for (int x = 0; x < image.width; ++x, src += 4, dst += 4) {
        dst[0] = src[3];
        dst[1] = src[0];
        dst[2] = src[1];
        dst[3] = src[2];
      }
    }
    g_object_unref(rgba);
    out.push_back(std::move(image));
  }
  g_object_unref(original);
  return out;
}

std::string DbusMenuLabel(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

StatusNotifierItem::StatusNotifierItem(TrayIconOptions options, std::function<void()> onActivate,
                                       std::function<void(int)> onMenu)
    : m_options(std::move(options)),
      m_onActivate(std::move(onActivate)),
      m_onMenu(std::move(onMenu)),
      m_tooltip(m_options.title) {
  m_pixmaps = LoadIconPixmaps(m_options.iconPath);
}

StatusNotifierItem::~StatusNotifierItem() { Stop(); }

bool StatusNotifierItem::Start(GDBusConnection* connection, std::string* error) {
  Stop();
  static std::atomic<int> counter{0};
  const std::string name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);

  GError* err = nullptr;
  // DBUS_NAME_FLAG_DO_NOT_QUEUE (4): the name is ours now or never; reply 1 is DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER.
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
  if (!reply) {
    if (error) *error = std::string("cannot own ") + name + ": " + err->message;
    g_error_free(err);
    return false;
  }
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  if (result != 1) {
    if (error) *error = name + " is owned by another connection";
    return false;
  }
  m_connection = G_DBUS_CONNECTION(g_object_ref(connection));
  m_busName = name;
  m_cancel = g_cancellable_new();

  static const GDBusInterfaceVTable itemVTable = {OnItemCall, OnItemProperty, nullptr, {}};
  static const GDBusInterfaceVTable menuVTable = {OnMenuCall, OnMenuProperty, nullptr, {}};
  m_itemRegistration = g_dbus_connection_register_object(connection, kStatusNotifierItemPath, ItemInterface(),
                                                         &itemVTable, this, nullptr, &err);
  if (m_itemRegistration) {
    m_menuRegistration =
        g_dbus_connection_register_object(connection, kDbusMenuPath, MenuInterface(), &menuVTable, this, nullptr, &err);
  }
  if (!m_menuRegistration) {
    if (error) *error = std::string("cannot export the tray icon: ") + err->message;
    g_error_free(err);
    Stop();
    return false;
  }
  return true;
}

void StatusNotifierItem::Stop() {
  if (!m_connection) return;
  g_cancellable_cancel(m_cancel);
  g_clear_object(&m_cancel);
  if (m_menuRegistration) g_dbus_connection_unregister_object(m_connection, m_menuRegistration);
  if (m_itemRegistration) g_dbus_connection_unregister_object(m_connection, m_itemRegistration);
  m_menuRegistration = m_itemRegistration = 0;
  // Synchronous, so that the name is gone from the bus when Stop returns; errors (a closed bus) leave nothing to do.
  GVariant* reply = g_dbus_connection_call_sync(
      m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", m_busName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
  m_busName.clear();
  g_clear_object(&m_connection);
}

namespace {
struct RegisterCall {
  std::function<void(bool, const std::string&)> done;
};
}  // namespace

void StatusNotifierItem::Register(std::function<void(bool ok, const std::string& error)> done) {
  if (!m_connection) {
    if (done) done(false, "the tray icon is not exported");
    return;
  }
  auto* call = new RegisterCall{std::move(done)};
  g_dbus_connection_call(m_connection, kStatusNotifierWatcherName, kStatusNotifierWatcherPath,
                         kStatusNotifierWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", m_busName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, m_cancel,
                         OnRegistered, call);
}

void StatusNotifierItem::OnRegistered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RegisterCall> call(static_cast<RegisterCall*>(data));
  GError* err = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &err);
  if (reply) {
    g_variant_unref(reply);
    if (call->done) call->done(true, "");
    return;
  }
  // After Stop the item may be gone: a cancelled call touches nothing of it.
  const bool cancelled = g_error_matches(err, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  std::string text = err->message;
  g_error_free(err);
  if (!cancelled && call->done) call->done(false, text);
}

void StatusNotifierItem::SetTooltip(const std::string& text) {
  m_tooltip = text;
  Emit(kStatusNotifierItemPath, kStatusNotifierItemInterface, "NewToolTip", nullptr);
}

void StatusNotifierItem::SetMenu(std::vector<TrayMenuEntry> entries) {
  m_entries = std::move(entries);
  ++m_revision;
  Emit(kDbusMenuPath, kDbusMenuInterface, "LayoutUpdated", g_variant_new("(ui)", m_revision, 0));
}

void StatusNotifierItem::Emit(const char* path, const char* interface, const char* signal, GVariant* parameters) {
  if (!m_connection) {
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  g_dbus_connection_emit_signal(m_connection, nullptr, path, interface, signal, parameters, nullptr);
}

GVariant* StatusNotifierItem::Pixmaps() const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (const IconPixmap& image : m_pixmaps) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, image.argb.data(), image.argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", image.width, image.height, bytes);
  }
  return g_variant_builder_end(&builder);
}

GVariant* StatusNotifierItem::ToolTip() const {
  return g_variant_new("(s@a(iiay)ss)", m_options.iconName.c_str(), EmptyPixmaps(), m_tooltip.c_str(), "");
}

GVariant* StatusNotifierItem::OnItemProperty(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                             GError** error, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string p = name;
  if (p == "Category") return g_variant_new_string("ApplicationStatus");
  if (p == "Id") return g_variant_new_string(item->m_options.id.c_str());
  if (p == "Title") return g_variant_new_string(item->m_options.title.c_str());
  if (p == "Status") return g_variant_new_string("Active");
  if (p == "WindowId") return g_variant_new_int32(0);
  if (p == "IconName") return g_variant_new_string(item->m_options.iconName.c_str());
  if (p == "IconThemePath") return g_variant_new_string(item->m_options.iconThemePath.c_str());
  if (p == "IconPixmap") return item->Pixmaps();
  if (p == "OverlayIconName" || p == "AttentionIconName" || p == "AttentionMovieName") return g_variant_new_string("");
  if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return EmptyPixmaps();
  if (p == "ToolTip") return item->ToolTip();
  if (p == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (p == "Menu") return g_variant_new_object_path(kDbusMenuPath);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return nullptr;
}

void StatusNotifierItem::OnItemCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                    GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // ContextMenu, SecondaryActivate and Scroll have nothing to do: the host shows the exported menu itself.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (g_strcmp0(method, "Activate") == 0) CallLast(item->m_onActivate);
}

GVariant* StatusNotifierItem::ItemProperties(int dbusId, GVariant* names) const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  if (dbusId == 0) {
    if (Wanted(names, "children-display")) {
      g_variant_builder_add(&builder, "{sv}", "children-display", g_variant_new_string("submenu"));
    }
  } else {
    const TrayMenuEntry& entry = m_entries[dbusId - 1];
    if (Wanted(names, "label")) {
      g_variant_builder_add(&builder, "{sv}", "label", g_variant_new_string(DbusMenuLabel(entry.label).c_str()));
    }
    if (Wanted(names, "enabled")) g_variant_builder_add(&builder, "{sv}", "enabled", g_variant_new_boolean(TRUE));
    if (Wanted(names, "visible")) g_variant_builder_add(&builder, "{sv}", "visible", g_variant_new_boolean(TRUE));
  }
  return g_variant_builder_end(&builder);
}

GVariant* StatusNotifierItem::Layout(int dbusId, int depth, GVariant* names) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  // Only the root has children; a depth of 0 asks for none, -1 for all.
  if (dbusId == 0 && depth != 0) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
      g_variant_builder_add(&children, "v", Layout(static_cast<int>(i) + 1, depth - 1, names));
    }
  }
  return g_variant_new("(i@a{sv}av)", dbusId, ItemProperties(dbusId, names), &children);
}

bool StatusNotifierItem::ClickedEntry(int dbusId, const char* eventId, int* entryId) const {
  if (g_strcmp0(eventId, "clicked") != 0 || dbusId < 1 || !KnownId(dbusId)) return false;
  *entryId = m_entries[dbusId - 1].id;
  return true;
}

void StatusNotifierItem::OnMenuCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string m = method;
  if (m == "GetLayout") {
    gint32 parent = 0, depth = 0;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    if (item->KnownId(parent)) {
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(u@(ia{sv}av))", item->m_revision, item->Layout(parent, depth, names)));
    } else {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no menu item %d",
                                            parent);
    }
    g_variant_unref(names);
  } else if (m == "GetGroupProperties") {
    GVariant* ids = nullptr;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(@ai@as)", &ids, &names);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
    GVariantIter iter;
    gint32 id = 0;
    g_variant_iter_init(&iter, ids);
    while (g_variant_iter_next(&iter, "i", &id)) {
      if (item->KnownId(id)) g_variant_builder_add(&builder, "(i@a{sv})", id, item->ItemProperties(id, names));
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&builder)));
    g_variant_unref(ids);
    g_variant_unref(names);
  } else if (m == "GetProperty") {
    gint32 id = 0;
    const char* name = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &name);
    GVariant* value = nullptr;
    if (item->KnownId(id)) {
      GVariant* all = item->ItemProperties(id, nullptr);
      value = g_variant_lookup_value(all, name, nullptr);
      g_variant_unref(g_variant_ref_sink(all));
    }
    if (value) {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
      g_variant_unref(value);
    } else {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "menu item %d has no property %s", id, name);
    }
  } else if (m == "Event") {
    gint32 id = 0;
    const char* eventId = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &eventId, nullptr, nullptr);
    if (!item->KnownId(id)) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no menu item %d", id);
      return;
    }
    int entry = 0;
    const bool clicked = item->ClickedEntry(id, eventId, &entry);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (clicked) CallLast(item->m_onMenu, entry);
  } else if (m == "EventGroup") {
    GVariant* events = g_variant_get_child_value(parameters, 0);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    std::vector<int> clicked;
    GVariantIter iter;
    gint32 id = 0;
    const char* eventId = nullptr;
    bool any = false;
    g_variant_iter_init(&iter, events);
    while (g_variant_iter_next(&iter, "(i&svu)", &id, &eventId, nullptr, nullptr)) {
      int entry = 0;
      if (!item->KnownId(id)) {
        g_variant_builder_add(&errors, "i", id);
        continue;
      }
      any = true;
      if (item->ClickedEntry(id, eventId, &entry)) clicked.push_back(entry);
    }
    const bool none = !any && g_variant_n_children(events) > 0;
    g_variant_unref(events);
    if (none) {
      g_variant_builder_clear(&errors);
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "no event names a menu item");
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
    // Each callback may destroy the item: a copy of the callback runs the whole group.
    std::function<void(int)> onMenu = item->m_onMenu;
    if (onMenu) {
      for (int entry : clicked) onMenu(entry);
    }
  } else if (m == "AboutToShow") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (m == "AboutToShowGroup") {
    GVariant* ids = g_variant_get_child_value(parameters, 0);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    GVariantIter iter;
    gint32 id = 0;
    g_variant_iter_init(&iter, ids);
    while (g_variant_iter_next(&iter, "i", &id)) {
      if (!item->KnownId(id)) g_variant_builder_add(&errors, "i", id);
    }
    g_variant_unref(ids);
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                  g_variant_builder_end(&errors)));
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                          method);
  }
}

GVariant* StatusNotifierItem::OnMenuProperty(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                             GError** error, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string p = name;
  if (p == "Version") return g_variant_new_uint32(3);
  if (p == "TextDirection") return g_variant_new_string("ltr");
  if (p == "Status") return g_variant_new_string("normal");
  if (p == "IconThemePath") {
    const char* path = item->m_options.iconThemePath.c_str();
    return g_variant_new_strv(&path, item->m_options.iconThemePath.empty() ? 0 : 1);
  }
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return nullptr;
}

}  // namespace keltrane::ui
