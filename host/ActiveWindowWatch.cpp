// _NET_ACTIVE_WINDOW, _NET_CLIENT_LIST, WM_CLASS and _NET_WM_PID read on private X connections.
#include "host/ActiveWindowWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace keltrane::host {

namespace {

// Windows come and go while their properties are read: an error for one that vanished is expected and must not
// end the program (Xlib's default handler exits). The trap replaces the process's handler only around the reads.
int g_trappedErrors = 0;
int CountError(Display*, XErrorEvent*) {
  ++g_trappedErrors;
  return 0;
}

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : m_display(display), m_previous(XSetErrorHandler(CountError)) {
    g_trappedErrors = 0;
  }
  ~ErrorTrap() {
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  Display* m_display;
  XErrorHandler m_previous;
};

// The items of a 32-bit property of `window` (windows or cardinals); empty when it is missing.
std::vector<unsigned long> LongProperty(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      data && actualType == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

// The file name of the executable of process `pid`; empty when it cannot be read (another user's process).
std::string ExecutableName(unsigned long pid) {
  if (pid == 0) return {};
  char target[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  const std::string path(target, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ActiveWindowWatch::~ActiveWindowWatch() { Stop(); }

bool ActiveWindowWatch::Start(const char* displayName) {
  if (m_display) return true;
  m_display = XOpenDisplay(displayName);
  if (!m_display) return false;
  m_query = XOpenDisplay(displayName);
  if (!m_query) {
    XCloseDisplay(m_display);
    m_display = nullptr;
    return false;
  }
  m_root = DefaultRootWindow(m_query);
  m_activeAtom = XInternAtom(m_query, "_NET_ACTIVE_WINDOW", False);
  m_clientListAtom = XInternAtom(m_query, "_NET_CLIENT_LIST", False);
  m_pidAtom = XInternAtom(m_query, "_NET_WM_PID", False);
  XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
  // The selection is in force once the server has it: a change after Start returns is noticed. Notices that came
  // before are read here; the active window read after them is where the watch starts from.
  XSync(m_display, False);
  while (XPending(m_display) > 0) {
    XEvent event;
    XNextEvent(m_display, &event);
  }
  m_lastActive = ActiveWindow();
  return true;
}

void ActiveWindowWatch::Stop() {
  if (!m_display) return;
  XCloseDisplay(m_display);
  m_display = nullptr;
  XCloseDisplay(m_query);
  m_query = nullptr;
}

int ActiveWindowWatch::ConnectionFd() const { return m_display ? ConnectionNumber(m_display) : -1; }

unsigned long ActiveWindowWatch::ActiveWindow() {
  const std::vector<unsigned long> active = LongProperty(m_query, m_root, m_activeAtom, XA_WINDOW);
  return active.empty() ? 0 : active.front();
}

FocusedApp ActiveWindowWatch::AppOf(unsigned long window) {
  FocusedApp app;
  if (!m_query || window == 0) return app;
  ErrorTrap trap(m_query);
  XClassHint hint{nullptr, nullptr};
  if (XGetClassHint(m_query, window, &hint)) {
    if (hint.res_class) app.wmClass = hint.res_class;
    if (hint.res_name) app.wmInstance = hint.res_name;
    if (hint.res_class) XFree(hint.res_class);
    if (hint.res_name) XFree(hint.res_name);
  }
  const std::vector<unsigned long> pid = LongProperty(m_query, window, m_pidAtom, XA_CARDINAL);
  if (!pid.empty()) app.executable = ExecutableName(pid.front());
  return app;
}

bool ActiveWindowWatch::ReadPending(FocusedApp* focused) {
  if (!m_display) return false;
  bool changed = false;
  while (XPending(m_display) > 0) {
    XEvent event;
    XNextEvent(m_display, &event);
    if (event.type == PropertyNotify && event.xproperty.atom == m_activeAtom) changed = true;
  }
  if (!changed) return false;
  const unsigned long active = ActiveWindow();
  if (active == m_lastActive) return false;
  m_lastActive = active;
  if (focused) *focused = AppOf(active);
  return true;
}

FocusedApp ActiveWindowWatch::Active() { return m_display ? AppOf(ActiveWindow()) : FocusedApp{}; }

std::vector<FocusedApp> ActiveWindowWatch::RunningApplications() {
  std::vector<FocusedApp> apps;
  if (!m_display) return apps;
  for (unsigned long window : LongProperty(m_query, m_root, m_clientListAtom, XA_WINDOW)) {
    FocusedApp app = AppOf(window);
    if (app.wmClass.empty()) continue;
    bool seen = false;
    for (const FocusedApp& other : apps) seen = seen || other.wmClass == app.wmClass;
    if (!seen) apps.push_back(std::move(app));
  }
  return apps;
}

}  // namespace keltrane::host
