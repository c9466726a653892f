// Session detection and the backend of each service.
#include "platform/Session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace keltrane::platform {

namespace {

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

SessionType DetectSession(const EnvironmentLookup& env) {
  if (IsSet(env("WAYLAND_DISPLAY"))) return SessionType::kWayland;
  const char* type = env("XDG_SESSION_TYPE");
  if (type != nullptr && std::strcmp(type, "wayland") == 0) return SessionType::kWayland;
  if (type != nullptr && std::strcmp(type, "x11") == 0) return SessionType::kX11;
  if (IsSet(env("DISPLAY"))) return SessionType::kX11;
  return SessionType::kNone;
}

SessionBackends ChooseBackends(SessionType session, bool xwayland) {
  SessionBackends backends;
  backends.session = session;
  if (session != SessionType::kWayland) return backends;
  backends.input = InputBackend::kEvdev;
  backends.screen = ScreenBackend::kPortal;
  backends.focus = FocusBackend::kWaylandToplevel;
  backends.xtestOutput = false;
  // The toolkit places its pop-ups, menus and tips at screen positions next to
  // the pointer and shapes windows by their alpha; Wayland gives clients neither
  // global positions nor the pointer's place outside their surfaces, so the
  // windows open on Xwayland when it is there.
  if (xwayland) backends.gdkBackend = "x11";
  return backends;
}

const char* SessionTypeName(SessionType session) {
  switch (session) {
    case SessionType::kX11:
      return "x11";
    case SessionType::kWayland:
      return "wayland";
    case SessionType::kNone:
      break;
  }
  return "none";
}

std::string DescribeBackends(const SessionBackends& b) {
  std::string line = "session ";
  line += SessionTypeName(b.session);
  line += ": recording ";
  line += b.input == InputBackend::kEvdev ? "evdev" : "xinput2";
  line += ", screen ";
  line += b.screen == ScreenBackend::kPortal ? "screencast portal" : "x11";
  line += ", focus ";
  line += b.focus == FocusBackend::kWaylandToplevel ? "wayland toplevels" : "x11";
  line += ", virtual device ";
  line += b.xtestOutput ? "uinput or xtest" : "uinput";
  line += ", windows ";
  line += b.gdkBackend.empty() ? (b.session == SessionType::kWayland ? "wayland" : "x11") : b.gdkBackend;
  if (b.session == SessionType::kWayland && b.gdkBackend == "x11") line += " (xwayland)";
  return line;
}

const SessionBackends& CurrentSession() {
  static const SessionBackends backends = [] {
    const SessionType session = DetectSession([](const char* name) { return std::getenv(name); });
    SessionBackends chosen = ChooseBackends(session, IsSet(std::getenv("DISPLAY")));
    std::fprintf(stderr, "keltrane: %s\n", DescribeBackends(chosen).c_str());
    return chosen;
  }();
  return backends;
}

}  // namespace keltrane::platform
