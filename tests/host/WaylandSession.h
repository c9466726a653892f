// The headless Wayland compositor of the test services (scripts/services.sh, start_wayland_session: sway with
// Xwayland), and a small native Wayland client window with an app_id of the test's choosing.
#pragma once

#include <glob.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-server.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "xdg-shell-client-protocol.h"

namespace wayland_test {

// The compositor's socket (an absolute path usable as WAYLAND_DISPLAY); empty when the services did not start one.
inline std::string CompositorSocket() {
  const char* socket = std::getenv("KELTRANE_WAYLAND_DISPLAY");
  return socket ? socket : "";
}

inline const char* kNoCompositor =
    "KELTRANE_WAYLAND_DISPLAY is not set: no headless Wayland compositor (scripts/services.sh start_wayland_session)";

// The compositor's IPC socket in its runtime folder; empty when there is none.
inline std::string IpcSocket() {
  const char* dir = std::getenv("KELTRANE_WAYLAND_RUNTIME_DIR");
  if (!dir) return "";
  glob_t found{};
  std::string path;
  if (::glob((std::string(dir) + "/sway-ipc.*.sock").c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0)
    path = found.gl_pathv[0];
  ::globfree(&found);
  return path;
}

// Runs one compositor command (e.g. `[app_id="x"] focus`) through swaymsg; true when it succeeded.
inline bool Swaymsg(const std::string& command) {
  const std::string ipc = IpcSocket();
  if (ipc.empty()) return false;
  std::string quoted = "'";
  for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  return std::system(("swaymsg -q -s " + ipc + " " + quoted + " >/dev/null 2>&1").c_str()) == 0;
}

// A mapped xdg-shell toplevel with app_id `appId`, on its own connection: 200 × 150 pixels of one colour in shared
// memory. The test calls Dispatch now and then so the compositor's pings and configures are answered.
class TestWindow {
 public:
  TestWindow() = default;
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  ~TestWindow() { Close(); }

  bool Open(const std::string& socket, const std::string& appId, uint32_t colour = 0xFF3366CC) {
    m_display = wl_display_connect(socket.c_str());
    if (!m_display) return false;
    m_registry = wl_display_get_registry(m_display);
    static const wl_registry_listener kRegistry = {
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
          auto* self = static_cast<TestWindow*>(data);
          if (std::strcmp(interface, wl_compositor_interface.name) == 0)
            self->m_compositor =
                static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
          else if (std::strcmp(interface, wl_shm_interface.name) == 0)
            self->m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
          else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
            self->m_wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(m_registry, &kRegistry, this);
    if (wl_display_roundtrip(m_display) < 0 || !m_compositor || !m_shm || !m_wmBase) return false;
    static const xdg_wm_base_listener kWmBase = {
        [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }};
    xdg_wm_base_add_listener(m_wmBase, &kWmBase, this);

    m_surface = wl_compositor_create_surface(m_compositor);
    m_xdgSurface = xdg_wm_base_get_xdg_surface(m_wmBase, m_surface);
    static const xdg_surface_listener kSurface = {[](void* data, xdg_surface* surface, uint32_t serial) {
      xdg_surface_ack_configure(surface, serial);
      static_cast<TestWindow*>(data)->m_configured = true;
    }};
    xdg_surface_add_listener(m_xdgSurface, &kSurface, this);
    m_toplevel = xdg_surface_get_toplevel(m_xdgSurface);
    static const xdg_toplevel_listener kToplevel = {
        [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
        [](void* data, xdg_toplevel*) { static_cast<TestWindow*>(data)->m_closeAsked = true; },
        [](void*, xdg_toplevel*, int32_t, int32_t) {}, [](void*, xdg_toplevel*, wl_array*) {}};
    xdg_toplevel_add_listener(m_toplevel, &kToplevel, this);
    xdg_toplevel_set_app_id(m_toplevel, appId.c_str());
    xdg_toplevel_set_title(m_toplevel, appId.c_str());
    wl_surface_commit(m_surface);
    while (!m_configured)
      if (wl_display_dispatch(m_display) < 0) return false;

    // The first buffer maps the toplevel; only mapped toplevels are listed.
    constexpr int kWidth = 200, kHeight = 150, kStride = kWidth * 4, kSize = kStride * kHeight;
    const int fd = ::memfd_create("keltrane-test-window", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, kSize) != 0) return false;
    void* pixels = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
      ::close(fd);
      return false;
    }
    for (int i = 0; i < kWidth * kHeight; ++i) static_cast<uint32_t*>(pixels)[i] = colour;
    ::munmap(pixels, kSize);
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, kSize);
    m_buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, kStride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    ::close(fd);
    wl_surface_attach(m_surface, m_buffer, 0, 0);
    wl_surface_damage(m_surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(m_surface);
    return wl_display_roundtrip(m_display) >= 0;
  }

  // Answers what the compositor sent meanwhile, without blocking.
  void Dispatch() {
    if (!m_display) return;
    wl_display_dispatch_pending(m_display);
    wl_display_flush(m_display);
    pollfd readable{wl_display_get_fd(m_display), POLLIN, 0};
    if (::poll(&readable, 1, 0) > 0) wl_display_dispatch(m_display);
  }

  void Close() {
    if (m_toplevel) xdg_toplevel_destroy(m_toplevel);
    if (m_xdgSurface) xdg_surface_destroy(m_xdgSurface);
    if (m_surface) wl_surface_destroy(m_surface);
    if (m_buffer) wl_buffer_destroy(m_buffer);
    if (m_wmBase) xdg_wm_base_destroy(m_wmBase);
    if (m_shm) wl_shm_destroy(m_shm);
    if (m_compositor) wl_compositor_destroy(m_compositor);
    if (m_registry) wl_registry_destroy(m_registry);
    if (m_display) {
      wl_display_roundtrip(m_display);
      wl_display_disconnect(m_display);
    }
    m_toplevel = nullptr;
    m_xdgSurface = nullptr;
    m_surface = nullptr;
    m_buffer = nullptr;
    m_wmBase = nullptr;
    m_shm = nullptr;
    m_compositor = nullptr;
    m_registry = nullptr;
    m_display = nullptr;
  }

 private:
  wl_display* m_display = nullptr;
  wl_registry* m_registry = nullptr;
  wl_compositor* m_compositor = nullptr;
  wl_shm* m_shm = nullptr;
  xdg_wm_base* m_wmBase = nullptr;
  wl_surface* m_surface = nullptr;
  xdg_surface* m_xdgSurface = nullptr;
  xdg_toplevel* m_toplevel = nullptr;
  wl_buffer* m_buffer = nullptr;
  bool m_configured = false;
  bool m_closeAsked = false;
};

// A compositor of the test's own on a socket in a temporary folder, its loop on a thread of its own. By itself it
// offers only wl_output, as a desktop that does not list its windows to clients offers no toplevel list; a test adds
// globals and sends events through Do.
class TestCompositor {
 public:
  TestCompositor() {
    m_dir = std::filesystem::temp_directory_path() / ("keltrane-wl-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
    m_path = (m_dir / "wayland-test").string();
    m_display = wl_display_create();
    wl_global_create(m_display, &wl_output_interface, 3, nullptr,
                     [](wl_client* client, void*, uint32_t version, uint32_t id) {
                       wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
                     });
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        wl_display_add_socket_fd(m_display, fd) != 0) {
      ::close(fd);
      m_path.clear();
      return;
    }
    m_thread = std::thread([this] {
      wl_event_loop* loop = wl_display_get_event_loop(m_display);
      while (!m_stop) {
        wl_event_loop_dispatch(loop, 10);
        std::vector<std::function<void()>> actions;
        {
          std::lock_guard lock(m_lock);
          actions.swap(m_pending);
        }
        for (auto& action : actions) action();
        wl_display_flush_clients(m_display);
        {
          std::lock_guard lock(m_lock);
          m_completed += actions.size();
        }
        m_ran.notify_all();
      }
    });
  }
  ~TestCompositor() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    // As when a compositor ends: its clients' connections close.
    wl_display_destroy_clients(m_display);
    wl_display_destroy(m_display);
    std::filesystem::remove_all(m_dir);
  }
  TestCompositor(const TestCompositor&) = delete;
  TestCompositor& operator=(const TestCompositor&) = delete;

  const std::string& Path() const { return m_path; }
  wl_display* Display() const { return m_display; }

  // Runs `action` on the compositor's thread (the only one that may touch its objects) and returns once it ran and
  // what it sent went out.
  void Do(const std::function<void()>& action) {
    std::unique_lock lock(m_lock);
    const std::size_t ticket = ++m_posted;
    m_pending.push_back(action);
    m_ran.wait(lock, [&] { return m_completed >= ticket; });
  }

 private:
  std::filesystem::path m_dir;
  std::string m_path;
  wl_display* m_display = nullptr;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::condition_variable m_ran;
  std::vector<std::function<void()>> m_pending;
  std::size_t m_posted = 0, m_completed = 0;
  std::thread m_thread;
};

}  // namespace wayland_test
