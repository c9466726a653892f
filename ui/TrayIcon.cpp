// The tray icon's choice of backend: the StatusNotifierItem while a watcher owns its name on the session bus, else a
// GtkStatusIcon on an X11 system tray, else nothing, with the switches when the watcher goes or comes back.
#include "ui/TrayIcon.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <utility>

#include "ui/StatusNotifier.h"

// Xlib's macros last: None and Status would rename our own names above.
#include <gdk/gdkx.h>
#undef None
#undef Status

namespace keltrane::ui {

namespace {

// A private connection to the session bus, so that closing it at Remove takes every name and match rule of the icon
// with it. Returns null with the reason in `problem` when no session bus answers. The address comes from
// DBUS_SESSION_BUS_ADDRESS or the bus socket of the user's runtime folder; unlike GLib's default this never
// autolaunches a bus of its own, which would show the icon to nobody.
GDBusConnection* ConnectSessionBus(std::string* problem) {
  std::string address;
  const char* env = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (env && *env) {
    address = env;
  } else {
    gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    if (g_file_test(socket, G_FILE_TEST_EXISTS)) address = std::string("unix:path=") + socket;
    g_free(socket);
  }
  if (address.empty()) {
    *problem = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
    return nullptr;
  }
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!connection) {
    *problem = std::string("no session bus (") + error->message + ")";
    g_error_free(error);
  }
  return connection;
}

bool NameHasOwner(GDBusConnection* connection, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// Whether the X11 screen of `display` has a system tray: a client owns the selection _NET_SYSTEM_TRAY_S<screen>.
bool HasXTray(GdkDisplay* display, std::string* problem) {
  if (!GDK_IS_X11_DISPLAY(display)) {
    *problem = "the display is not an X11 display";
    return false;
  }
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
  if (XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) == 0) {
    *problem = "no X11 system tray (" + selection + " has no owner)";
    return false;
  }
  return true;
}

template <typename F, typename... A>
void CallLast(const F& f, A... args) {
  F copy = f;  // the call may destroy the icon, and `f` with it
  if (copy) copy(args...);
}

}  // namespace

TrayIcon::TrayIcon(TrayIconOptions options, std::function<void()> onActivate, std::function<void(int id)> onMenu)
    : m_options(std::move(options)),
      m_onActivate(std::move(onActivate)),
      m_onMenu(std::move(onMenu)),
      m_tooltip(m_options.title) {}

TrayIcon::~TrayIcon() { Remove(); }

bool TrayIcon::Add() {
  if (m_started && m_kind != Kind::None) return true;
  Remove();
  m_started = true;

  std::string busProblem;
  bool watcher = false;
  m_connection = ConnectSessionBus(&busProblem);
  if (m_connection) {
    m_item = std::make_unique<StatusNotifierItem>(m_options, m_onActivate, m_onMenu);
    m_item->SetTooltip(m_tooltip);
    m_item->SetMenu(m_entries);
    if (m_item->Start(m_connection, &busProblem)) {
      watcher = NameHasOwner(m_connection, kStatusNotifierWatcherName);
      if (!watcher) busProblem = std::string("no ") + kStatusNotifierWatcherName + " on the session bus";
      // Registration happens in WatcherAppeared, now (the watch reports a present owner at once) and each time the
      // watcher comes back.
      m_watchId =
          g_bus_watch_name_on_connection(m_connection, kStatusNotifierWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                         WatcherAppeared, WatcherVanished, this, nullptr);
    } else {
      m_item.reset();
    }
  }
  if (watcher) {
    m_kind = Kind::StatusNotifierItem;
    return true;
  }
  std::string trayProblem;
  if (ShowStatusIcon(&trayProblem)) {
    m_kind = Kind::StatusIcon;
    return true;
  }
  m_kind = Kind::None;
  std::fprintf(stderr, "Keltrane: the desktop shows no tray icon: %s; %s\n", busProblem.c_str(), trayProblem.c_str());
  return false;
}

void TrayIcon::Remove() {
  if (m_watchId) g_bus_unwatch_name(m_watchId);
  m_watchId = 0;
  m_item.reset();
  if (m_connection) {
    g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
    g_clear_object(&m_connection);
  }
  HideStatusIcon();
  m_kind = Kind::None;
  m_started = false;
}

std::string TrayIcon::BusName() const { return m_item ? m_item->BusName() : std::string(); }

void TrayIcon::SetTooltip(const std::string& text) {
  m_tooltip = text;
  if (m_item) m_item->SetTooltip(text);
  if (m_statusIcon) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_set_tooltip_text(m_statusIcon, text.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
}

void TrayIcon::SetMenu(std::vector<TrayMenuEntry> entries) {
  m_entries = std::move(entries);
  if (m_item) m_item->SetMenu(m_entries);
  // The status icon builds its menu at each right click, from m_entries.
}

void TrayIcon::WatcherAppeared(GDBusConnection*, const char*, const char*, void* self) {
  static_cast<TrayIcon*>(self)->OnWatcherAppeared();
}

void TrayIcon::WatcherVanished(GDBusConnection* connection, const char*, void* self) {
  auto* icon = static_cast<TrayIcon*>(self);
  // The first report of a missing watcher only repeats what Add saw.
  if (icon->m_kind != Kind::StatusNotifierItem) return;
  // A closed connection is reported as null.
  const bool closed = !connection || g_dbus_connection_is_closed(connection);
  icon->OnWatcherLost(closed ? "the session bus closed" : "the StatusNotifierWatcher left the session bus");
}

void TrayIcon::OnWatcherAppeared() {
  if (!m_item) return;
  HideStatusIcon();
  m_kind = Kind::StatusNotifierItem;
  m_item->Register([this](bool ok, const std::string& error) {
    // Only one line per loss: a watcher or bus that went away while the call was out reports it here first, and the
    // vanish that follows finds the icon no longer shown.
    if (ok || m_kind != Kind::StatusNotifierItem) return;
    if (g_dbus_connection_is_closed(m_connection)) {
      OnWatcherLost("the session bus closed");
    } else {
      OnWatcherLost("the StatusNotifierWatcher did not take the icon (" + error + ")");
    }
  });
}

void TrayIcon::OnWatcherLost(const std::string& why) {
  // The item stays exported and registers again when a watcher comes back; until then the X11 tray may show it.
  std::string trayProblem;
  if (ShowStatusIcon(&trayProblem)) {
    m_kind = Kind::StatusIcon;
    return;
  }
  m_kind = Kind::None;
  std::fprintf(stderr, "Keltrane: the tray icon is not shown: %s; %s\n", why.c_str(), trayProblem.c_str());
}

bool TrayIcon::ShowStatusIcon(std::string* problem) {
  if (m_statusIcon) return true;
  GdkDisplay* display = gdk_display_get_default();
  if (!display && gtk_init_check(nullptr, nullptr)) display = gdk_display_get_default();
  if (!display) {
    *problem = "no X11 display";
    return false;
  }
  if (!HasXTray(display, problem)) return false;

  // GtkStatusIcon is deprecated in GTK 3 but is the only way onto an X11 tray (XEmbed) that GTK offers.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GdkPixbuf* image =
      m_options.iconPath.empty() ? nullptr : gdk_pixbuf_new_from_file(m_options.iconPath.c_str(), nullptr);
  if (image) {
    m_statusIcon = gtk_status_icon_new_from_pixbuf(image);
    g_object_unref(image);
  } else {
    m_statusIcon = gtk_status_icon_new_from_icon_name(m_options.iconName.c_str());
  }
  gtk_status_icon_set_title(m_statusIcon, m_options.title.c_str());
  gtk_status_icon_set_name(m_statusIcon, m_options.id.c_str());
  gtk_status_icon_set_tooltip_text(m_statusIcon, m_tooltip.c_str());
  gtk_status_icon_set_visible(m_statusIcon, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_signal_connect(
      m_statusIcon, "activate",
      G_CALLBACK(+[](GtkStatusIcon*, gpointer self) { CallLast(static_cast<TrayIcon*>(self)->m_onActivate); }), this);
  g_signal_connect(m_statusIcon, "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint button, guint time, gpointer self) {
                     static_cast<TrayIcon*>(self)->PopupStatusMenu(button, time);
                   }),
                   this);
  return true;
}

void TrayIcon::HideStatusIcon() {
  if (m_statusMenu) {
    gtk_widget_destroy(m_statusMenu);
    m_statusMenu = nullptr;
  }
  if (m_statusIcon) {
    g_signal_handlers_disconnect_by_data(m_statusIcon, this);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_set_visible(m_statusIcon, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_clear_object(&m_statusIcon);
  }
}

void TrayIcon::PopupStatusMenu(unsigned button, unsigned time) {
  if (m_statusMenu) gtk_widget_destroy(m_statusMenu);
  m_statusMenu = gtk_menu_new();
  for (const TrayMenuEntry& entry : m_entries) {
    GtkWidget* item = gtk_menu_item_new_with_label(entry.label.c_str());
    g_object_set_data(G_OBJECT(item), "keltrane-entry-id", GINT_TO_POINTER(entry.id));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer self) {
                       const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "keltrane-entry-id"));
                       CallLast(static_cast<TrayIcon*>(self)->m_onMenu, id);
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(m_statusMenu), item);
  }
  gtk_widget_show_all(m_statusMenu);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_menu_popup(GTK_MENU(m_statusMenu), nullptr, nullptr, gtk_status_icon_position_menu, m_statusIcon, button, time);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace keltrane::ui
