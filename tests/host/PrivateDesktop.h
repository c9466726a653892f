// A desktop of the test's own: an Xvfb on a free display with the openbox window manager, so tests that need a
// window manager (focus, the active window) do not disturb the shared test display.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_desktop {

class PrivateDesktop {
 public:
  PrivateDesktop() = default;
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;
  ~PrivateDesktop() { Stop(); }

  // Starts the server and the window manager and waits until the manager runs. False, with `why`, when either
  // program is missing or does not come up.
  bool Start(std::string* why) {
    int fds[2];
    if (::pipe(fds) != 0) return Fail(why, "no pipe");
    const std::string fd = std::to_string(fds[1]);
    m_server = Spawn(
        {"Xvfb", "-displayfd", fd, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "+extension", "XTEST"}, nullptr);
    ::close(fds[1]);
    std::string number;
    char c;
    while (m_server > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return Fail(why, "Xvfb did not start (is it installed?)");
    m_display = ":" + number;
    m_manager = Spawn({"openbox", "--sm-disable"}, m_display.c_str());
    if (m_manager <= 0) return Fail(why, "openbox did not start (is it installed?)");
    // The manager announces itself on the root window.
    Display* x = XOpenDisplay(m_display.c_str());
    if (!x) return Fail(why, "the private display does not open");
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    bool running = false;
    for (int i = 0; i < 100 && !running; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      running = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                   &after, &data) == Success &&
                count == 1;
      if (data) XFree(data);
      if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(x);
    if (!running) return Fail(why, "openbox never announced itself");
    // The manager announces itself before it has finished starting; windows mapped in between may be missed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return true;
  }

  void Stop() {
    for (pid_t* pid : {&m_manager, &m_server}) {
      if (*pid <= 0) continue;
      ::kill(*pid, SIGTERM);
      ::waitpid(*pid, nullptr, 0);
      *pid = 0;
    }
  }

  // The display name (":N"); empty before Start.
  const std::string& DisplayName() const { return m_display; }

 private:
  static bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
  }

  // Starts `argv` (looked up in PATH) with DISPLAY set to `display` when given; its output goes to /dev/null.
  static pid_t Spawn(std::vector<std::string> argv, const char* display) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
    if (display) env.push_back(std::string("DISPLAY=") + display);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  std::string m_display;
  pid_t m_server = 0;
  pid_t m_manager = 0;
};

}  // namespace test_desktop
