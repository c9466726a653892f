// The program's icon in the desktop's notification area: a StatusNotifierItem on the session bus when the panel runs a
// watcher, else a GtkStatusIcon on an X11 system tray, with its left click and its menu.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _GDBusConnection;
struct _GtkStatusIcon;
struct _GtkWidget;

namespace keltrane::ui {

// One line of the icon's menu; `id` is what onMenu receives when the line is chosen.
struct TrayMenuEntry {
  int id = 0;
  std::string label;
};

struct TrayIconOptions {
  std::string id;        // the item's Id, e.g. "keltrane"
  std::string title;     // Title and tooltip text (the device name)
  std::string iconName;  // icon theme name, e.g. "keltrane"
  std::string iconPath;  // a PNG (or .ico) file used as IconPixmap / GtkStatusIcon image; may be missing
  // The folder holding the "hicolor" theme shipped beside the program, where the host looks up iconName first; empty
  // when the icon comes from the system's themes.
  std::string iconThemePath;
};

class StatusNotifierItem;

// The tray icon. All its functions run on one thread, the one whose thread-default main context was current at Add();
// its callbacks run there too, and may destroy the icon.
class TrayIcon {
 public:
  enum class Kind { None, StatusNotifierItem, StatusIcon };
  // onActivate: a primary activation (left click / Activate); onMenu: a menu entry's id.
  // Both run on the thread of the GLib main context that was the thread-default at Add().
  TrayIcon(TrayIconOptions options, std::function<void()> onActivate, std::function<void(int id)> onMenu);
  ~TrayIcon();  // Remove()
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Shows the icon. Returns true when some backend shows it: a StatusNotifierWatcher owns its name on the session bus
  // (the registration itself completes on the main context), or an X11 system tray exists for the GtkStatusIcon.
  // Returns false, with one line on stderr, when neither does; the item then stays exported on the session bus (when
  // there is one) and registers as soon as a watcher appears. Idempotent while shown; after a false result it tries
  // again from the start.
  bool Add();
  // The icon disappears: the bus name is released, the objects unexported, the status icon destroyed, so that a later
  // Add starts afresh. Safe when not added.
  void Remove();
  // Whether a backend shows the icon now (this changes when the watcher goes or comes back).
  bool Added() const { return m_kind != Kind::None; }
  // The backend showing the icon now; None when not shown.
  Kind GetKind() const { return m_kind; }
  // The tooltip text; the title until this is called. Hosts see NewToolTip.
  void SetTooltip(const std::string& text);
  // Replaces the menu (language change); the host sees LayoutUpdated.
  void SetMenu(std::vector<TrayMenuEntry> entries);

  // The bus name of the exported item ("org.kde.StatusNotifierItem-<pid>-<n>"); empty when none is exported.
  std::string BusName() const;
  // The GtkStatusIcon while Kind is StatusIcon, else null; for tests that click it.
  _GtkStatusIcon* StatusIconForTesting() const { return m_statusIcon; }

 private:
  bool ShowStatusIcon(std::string* problem);
  void HideStatusIcon();
  void PopupStatusMenu(unsigned button, unsigned time);
  void OnWatcherAppeared();
  void OnWatcherLost(const std::string& why);
  static void WatcherAppeared(_GDBusConnection*, const char*, const char*, void* self);
  static void WatcherVanished(_GDBusConnection*, const char*, void* self);

  TrayIconOptions m_options;
  std::function<void()> m_onActivate;
  std::function<void(int)> m_onMenu;
  std::string m_tooltip;
  std::vector<TrayMenuEntry> m_entries;

  bool m_started = false;  // between Add and Remove, also when Add found no tray
  Kind m_kind = Kind::None;
  _GDBusConnection* m_connection = nullptr;  // private session bus connection, closed by Remove
  unsigned m_watchId = 0;                    // g_bus_watch_name_on_connection of the watcher's name
  std::unique_ptr<StatusNotifierItem> m_item;
  _GtkStatusIcon* m_statusIcon = nullptr;
  _GtkWidget* m_statusMenu = nullptr;  // the last popup menu of the status icon
};

}  // namespace keltrane::ui
