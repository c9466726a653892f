// The kind of desktop session the program runs in, and which backend each
// desktop-facing service uses there. In a Wayland session the X11 mechanisms
// (raw input of the root window, the keyboard grab, the root window's pixels,
// XTest, the active-window property) see only the clients of Xwayland, so those
// services read the kernel's input nodes, the screen cast portal and the
// compositor's toplevel list instead.
#pragma once
#include <functional>
#include <string>

namespace keltrane::platform {

enum class SessionType { kX11, kWayland, kNone };

// Reads the session from the environment through `env` (getenv's contract: null
// when unset). WAYLAND_DISPLAY names a reachable compositor and wins; otherwise
// XDG_SESSION_TYPE says "wayland" or "x11"; otherwise DISPLAY means X11; with
// none of them there is no graphical session.
using EnvironmentLookup = std::function<const char*(const char*)>;
SessionType DetectSession(const EnvironmentLookup& env);

// Where each service takes its input from in a session.
enum class InputBackend { kXInput2, kEvdev };        // macro recording and key capture
enum class ScreenBackend { kXShm, kPortal };         // screen colour sync
enum class FocusBackend { kX11, kWaylandToplevel };  // the focused application

struct SessionBackends {
  SessionType session = SessionType::kX11;
  InputBackend input = InputBackend::kXInput2;
  ScreenBackend screen = ScreenBackend::kXShm;
  FocusBackend focus = FocusBackend::kX11;
  // The virtual input device may fall back to XTest (X11 only: under Wayland
  // XTest reaches only Xwayland's clients).
  bool xtestOutput = true;
  // The GDK backend the toolkit's windows are opened on: "x11" (Xwayland in a
  // Wayland session, where it is there) or empty for GTK's own choice.
  std::string gdkBackend;
};

// The backends of `session`; `xwayland` says whether an X server (DISPLAY) is
// reachable beside the compositor.
SessionBackends ChooseBackends(SessionType session, bool xwayland);

// "x11", "wayland" or "none".
const char* SessionTypeName(SessionType session);

// One line naming the session and each backend, as the start-up logs it.
std::string DescribeBackends(const SessionBackends& backends);

// The process's session, detected from its environment on first use and
// logged once on standard error.
const SessionBackends& CurrentSession();

}  // namespace keltrane::platform
