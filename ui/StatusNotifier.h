// The StatusNotifierItem and its com.canonical.dbusmenu menu, exported on a D-Bus connection under a name of their
// own: the tray icon's backend on desktops whose panel runs a StatusNotifierWatcher.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/TrayIcon.h"

namespace keltrane::ui {

inline constexpr const char* kStatusNotifierWatcherName = "org.kde.StatusNotifierWatcher";
inline constexpr const char* kStatusNotifierWatcherPath = "/StatusNotifierWatcher";
inline constexpr const char* kStatusNotifierItemInterface = "org.kde.StatusNotifierItem";
inline constexpr const char* kStatusNotifierItemPath = "/StatusNotifierItem";
inline constexpr const char* kDbusMenuInterface = "com.canonical.dbusmenu";
inline constexpr const char* kDbusMenuPath = "/MenuBar";

// One image of the IconPixmap property: width x height pixels of 4 bytes each, A R G B (network byte order).
struct IconPixmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> argb;
};

// Reads the image file at `path` (any format gdk-pixbuf reads, .ico included) and returns it at its own size and
// scaled to the smaller panel sizes (16, 22, 24, 32, 48 pixels). Returns an empty list when the file is missing or does
// not decode.
std::vector<IconPixmap> LoadIconPixmaps(const std::string& path);

// A menu label as dbusmenu shows it: an underscore marks a mnemonic there, so a literal one is doubled.
std::string DbusMenuLabel(const std::string& text);

// The exported item. Method calls arrive on the thread-default main context of Start(), and the callbacks run there,
// last in their handler, so they may destroy the item.
class StatusNotifierItem {
 public:
  StatusNotifierItem(TrayIconOptions options, std::function<void()> onActivate, std::function<void(int)> onMenu);
  ~StatusNotifierItem();  // Stop()
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Owns a fresh name "org.kde.StatusNotifierItem-<pid>-<n>" on `connection` (a message bus connection) and exports
  // the item at /StatusNotifierItem and the menu at /MenuBar. Returns false with the reason in `error` when the name
  // or an object cannot be had; nothing stays exported then.
  bool Start(GDBusConnection* connection, std::string* error);
  // Unexports both objects and releases the name; safe when not started.
  void Stop();
  // Asks the watcher to show the item. `done` runs on the main context with true when the watcher accepted, or false
  // and the error text; it is not called after Stop().
  void Register(std::function<void(bool ok, const std::string& error)> done);

  // The owned bus name; empty when not started.
  const std::string& BusName() const { return m_busName; }
  void SetTooltip(const std::string& text);
  // Replaces the entries (dbusmenu ids 1..n in order map to them) and emits LayoutUpdated with a new revision.
  void SetMenu(std::vector<TrayMenuEntry> entries);

 private:
  static void OnItemCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* OnItemProperty(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                  GError** error, gpointer self);
  static void OnMenuCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* OnMenuProperty(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                  GError** error, gpointer self);
  static void OnRegistered(GObject* source, GAsyncResult* result, gpointer data);

  GVariant* ToolTip() const;
  GVariant* Pixmaps() const;
  GVariant* ItemProperties(int dbusId, GVariant* names) const;  // a{sv}, floating
  GVariant* Layout(int dbusId, int depth, GVariant* names) const;
  bool KnownId(int dbusId) const { return dbusId >= 0 && dbusId <= static_cast<int>(m_entries.size()); }
  // The entry id of a "clicked" on dbusmenu id `dbusId`, or false when the event is not a click on an entry.
  bool ClickedEntry(int dbusId, const char* eventId, int* entryId) const;
  void Emit(const char* path, const char* interface, const char* signal, GVariant* parameters);

  TrayIconOptions m_options;
  std::function<void()> m_onActivate;
  std::function<void(int)> m_onMenu;
  std::string m_tooltip;
  std::vector<TrayMenuEntry> m_entries;
  std::vector<IconPixmap> m_pixmaps;
  unsigned m_revision = 1;

  GDBusConnection* m_connection = nullptr;  // a reference while started
  std::string m_busName;
  unsigned m_itemRegistration = 0;
  unsigned m_menuRegistration = 0;
  GCancellable* m_cancel = nullptr;  // cancels the pending Register answers at Stop
};

}  // namespace keltrane::ui
