// The compositor's toplevel list read on a private Wayland connection.
#include "host/WaylandToplevelWatch.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace keltrane::host {

namespace {

// The protocol version this watch understands (2 adds the fullscreen state, 3 the parent event).
constexpr uint32_t kManagerVersion = 3;

void IgnoreGlobalRemove(void*, wl_registry*, uint32_t) {}

void IgnoreTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void IgnoreOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void IgnoreParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

}  // namespace

WaylandToplevelWatch::~WaylandToplevelWatch() { Stop(); }

void WaylandToplevelWatch::OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
  auto* self = static_cast<WaylandToplevelWatch*>(data);
  if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 && self->m_managerName == 0) {
    self->m_managerName = name;
    self->m_managerVersion = version;
  }
}

WaylandToplevelWatch::Toplevel* WaylandToplevelWatch::Find(zwlr_foreign_toplevel_handle_v1* handle) {
  for (auto& toplevel : m_toplevels)
    if (toplevel->handle == handle) return toplevel.get();
  return nullptr;
}

void WaylandToplevelWatch::Remove(zwlr_foreign_toplevel_handle_v1* handle) {
  zwlr_foreign_toplevel_handle_v1_destroy(handle);
  m_toplevels.erase(std::remove_if(m_toplevels.begin(), m_toplevels.end(),
                                   [&](const std::unique_ptr<Toplevel>& t) { return t->handle == handle; }),
                    m_toplevels.end());
}

void WaylandToplevelWatch::OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                      zwlr_foreign_toplevel_handle_v1* handle) {
  auto* self = static_cast<WaylandToplevelWatch*>(data);
  static const zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
      .title = IgnoreTitle,
      .app_id =
          [](void* d, zwlr_foreign_toplevel_handle_v1* h, const char* appId) {
            if (Toplevel* t = static_cast<WaylandToplevelWatch*>(d)->Find(h)) t->pendingAppId = appId ? appId : "";
          },
      .output_enter = IgnoreOutput,
      .output_leave = IgnoreOutput,
      .state =
          [](void* d, zwlr_foreign_toplevel_handle_v1* h, wl_array* states) {
            Toplevel* t = static_cast<WaylandToplevelWatch*>(d)->Find(h);
            if (!t) return;
            t->pendingActivated = false;
            // An array of 32-bit state values; a compositor may send values this watch does not know.
            const auto* values = static_cast<const uint32_t*>(states->data);
            for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
              if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) t->pendingActivated = true;
          },
      .done =
          [](void* d, zwlr_foreign_toplevel_handle_v1* h) {
            Toplevel* t = static_cast<WaylandToplevelWatch*>(d)->Find(h);
            if (!t) return;
            t->appId = t->pendingAppId;
            t->activated = t->pendingActivated;
            t->done = true;
          },
      .closed = [](void* d, zwlr_foreign_toplevel_handle_v1* h) { static_cast<WaylandToplevelWatch*>(d)->Remove(h); },
      .parent = IgnoreParent,
  };
  auto toplevel = std::make_unique<Toplevel>();
  toplevel->handle = handle;
  toplevel->serial = self->m_nextSerial++;
  self->m_toplevels.push_back(std::move(toplevel));
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, self);
}

void WaylandToplevelWatch::OnFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
  // The compositor ends the list (it is going away); the manager object is gone on its side.
  auto* self = static_cast<WaylandToplevelWatch*>(data);
  if (self->m_manager) zwlr_foreign_toplevel_manager_v1_destroy(self->m_manager);
  self->m_manager = nullptr;
}

bool WaylandToplevelWatch::Start(const char* displayName) {
  if (m_manager) return true;
  Stop();
  m_display = wl_display_connect(displayName);
  if (!m_display) {
    m_outcome = Outcome::kNoCompositor;
    return false;
  }
  static const wl_registry_listener kRegistryListener = {OnGlobal, IgnoreGlobalRemove};
  m_registry = wl_display_get_registry(m_display);
  wl_registry_add_listener(m_registry, &kRegistryListener, this);
  if (wl_display_roundtrip(m_display) < 0) {
    Stop();
    m_outcome = Outcome::kNoCompositor;
    return false;
  }
  if (m_managerName == 0) {
    Stop();
    m_outcome = Outcome::kNoToplevelList;
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
      std::fprintf(stderr,
                   "keltrane: the compositor does not list its windows (no %s); profiles do not follow the focused "
                   "application\n",
                   zwlr_foreign_toplevel_manager_v1_interface.name);
    return false;
  }
  m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
      wl_registry_bind(m_registry, m_managerName, &zwlr_foreign_toplevel_manager_v1_interface,
                       std::min(m_managerVersion, kManagerVersion)));
  static const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {OnToplevel, OnFinished};
  zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &kManagerListener, this);
  // The first round trip brings the toplevels, the second their first descriptions.
  if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0 || !m_manager) {
    Stop();
    m_outcome = Outcome::kNoCompositor;
    return false;
  }
  const Toplevel* focused = Focused();
  m_lastFocused = focused ? focused->serial : 0;
  m_lastAppId = focused ? focused->appId : std::string();
  m_outcome = Outcome::kStarted;
  return true;
}

void WaylandToplevelWatch::Stop() {
  for (auto& toplevel : m_toplevels) zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
  m_toplevels.clear();
  if (m_manager) zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
  m_manager = nullptr;
  if (m_registry) wl_registry_destroy(m_registry);
  m_registry = nullptr;
  if (m_display) wl_display_disconnect(m_display);
  m_display = nullptr;
  m_managerName = m_managerVersion = 0;
  m_lastFocused = 0;
  m_lastAppId.clear();
}

int WaylandToplevelWatch::ConnectionFd() const { return m_manager ? wl_display_get_fd(m_display) : -1; }

bool WaylandToplevelWatch::Dispatch() {
  while (wl_display_prepare_read(m_display) != 0)
    if (wl_display_dispatch_pending(m_display) < 0) return false;
  wl_display_flush(m_display);
  pollfd readable{wl_display_get_fd(m_display), POLLIN, 0};
  if (::poll(&readable, 1, 0) > 0 && (readable.revents & POLLIN)) {
    if (wl_display_read_events(m_display) < 0) return false;
  } else {
    wl_display_cancel_read(m_display);
    if (readable.revents & (POLLHUP | POLLERR)) return false;
  }
  return wl_display_dispatch_pending(m_display) >= 0 && wl_display_get_error(m_display) == 0;
}

const WaylandToplevelWatch::Toplevel* WaylandToplevelWatch::Focused() const {
  for (const auto& toplevel : m_toplevels)
    if (toplevel->done && toplevel->activated) return toplevel.get();
  return nullptr;
}

FocusedApp WaylandToplevelWatch::AppOf(const Toplevel* toplevel) {
  // The app_id stands where X11 has the window's class: a native client's app_id, or an Xwayland window's WM_CLASS
  // class as the compositor passes it on. The protocol names no process.
  FocusedApp app;
  if (toplevel) app.wmClass = toplevel->appId;
  return app;
}

bool WaylandToplevelWatch::ReadPending(FocusedApp* focused) {
  if (!m_manager) return false;
  if (!Dispatch() || !m_manager) {
    std::fprintf(stderr, "keltrane: the compositor's toplevel list ended; profiles no longer follow applications\n");
    Stop();
    return false;
  }
  const Toplevel* now = Focused();
  const unsigned serial = now ? now->serial : 0;
  const std::string appId = now ? now->appId : std::string();
  if (serial == m_lastFocused && appId == m_lastAppId) return false;
  m_lastFocused = serial;
  m_lastAppId = appId;
  if (focused) *focused = AppOf(now);
  return true;
}

// Both read the list as the last ReadPending left it: reading the connection here would take events from under the
// main loop's watch of its descriptor, and a focus change read that way would go unreported.
FocusedApp WaylandToplevelWatch::Active() { return m_manager ? AppOf(Focused()) : FocusedApp{}; }

std::vector<FocusedApp> WaylandToplevelWatch::RunningApplications() {
  std::vector<FocusedApp> apps;
  if (!m_manager) return apps;
  for (const auto& toplevel : m_toplevels) {
    if (!toplevel->done || toplevel->appId.empty()) continue;
    const bool seen = std::any_of(apps.begin(), apps.end(),
                                  [&](const FocusedApp& other) { return other.wmClass == toplevel->appId; });
    if (!seen) apps.push_back(AppOf(toplevel.get()));
  }
  return apps;
}

}  // namespace keltrane::host
