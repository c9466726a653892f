// The focused application in a Wayland session, from the compositor's toplevel list
// (wlr-foreign-toplevel-management: each toplevel's app_id and whether it is "activated"). Compositors without that
// list (GNOME, KDE without it) do not tell clients which application has the focus; the watch then does not start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/FocusWatch.h"

struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace keltrane::host {

class WaylandToplevelWatch final : public FocusWatch {
 public:
  // What Start found.
  enum class Outcome { kNotStarted, kStarted, kNoCompositor, kNoToplevelList };

  WaylandToplevelWatch() = default;
  ~WaylandToplevelWatch() override;
  WaylandToplevelWatch(const WaylandToplevelWatch&) = delete;
  WaylandToplevelWatch& operator=(const WaylandToplevelWatch&) = delete;

  // Connects to compositor `displayName` (a socket name or absolute path; null: $WAYLAND_DISPLAY), binds the
  // toplevel list and reads the toplevels there are now. False without a compositor or without the list.
  bool Start(const char* displayName = nullptr) override;
  void Stop() override;
  bool IsStarted() const override { return m_manager != nullptr; }
  int ConnectionFd() const override;
  bool ReadPending(FocusedApp* focused) override;
  FocusedApp Active() override;
  std::vector<FocusedApp> RunningApplications() override;

  Outcome LastOutcome() const { return m_outcome; }

  // One toplevel as its last "done" event left it; the events before a "done" are kept apart.
  struct Toplevel {
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::string appId, pendingAppId;
    bool activated = false, pendingActivated = false;
    bool done = false;    // described completely at least once
    unsigned serial = 0;  // this toplevel's number in the order they appeared, never reused
  };

 private:
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  static void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                         zwlr_foreign_toplevel_handle_v1* handle);
  static void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager);
  Toplevel* Find(zwlr_foreign_toplevel_handle_v1* handle);
  void Remove(zwlr_foreign_toplevel_handle_v1* handle);
  // Reads what is there without blocking and dispatches it; false when the connection broke.
  bool Dispatch();
  const Toplevel* Focused() const;
  static FocusedApp AppOf(const Toplevel* toplevel);

  wl_display* m_display = nullptr;
  wl_registry* m_registry = nullptr;
  zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
  uint32_t m_managerName = 0, m_managerVersion = 0;
  std::vector<std::unique_ptr<Toplevel>> m_toplevels;
  unsigned m_nextSerial = 1;
  // The focused toplevel at the last report (0: none), and its app_id then.
  unsigned m_lastFocused = 0;
  std::string m_lastAppId;
  Outcome m_outcome = Outcome::kNotStarted;
};

}  // namespace keltrane::host
