// keltrane_random_input: random clicks, drags, wheel turns and key presses on the running program (the simulated
// keyboard) on an X server of its own, with XTest. Seeded and logged, so a run can be repeated action for action.
// Fails on a sanitizer report, an end of the program nobody asked for, or a store that fails its integrity check.
//
//   keltrane_random_input [--seed N] [--seconds S] [--rate ACTIONS_PER_SECOND] [--log FILE] [--replay FILE]
//                         [--program PATH] [--keep]
//
// The program runs with private folders under a temporary root (kept with --keep). A close choice or the tray's
// exit (random input may well make one) starts it again; a window hidden to the tray is brought back by a second
// start, as a user would. At the end the program is sent SIGTERM and must end in order.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "SpawnProgram.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  unsigned seed = 1;
  int seconds = 60;
  int rate = 8;
  std::string log;
  std::string replay;
  std::string program = std::string(KELTRANE_BIN_DIR) + "/keltrane";
  bool keep = false;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--keep") {
      o.keep = true;
    } else if (a == "--seed" && hasValue) {
      o.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--seconds" && hasValue) {
      o.seconds = std::atoi(argv[++i]);
    } else if (a == "--rate" && hasValue) {
      o.rate = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--log" && hasValue) {
      o.log = argv[++i];
    } else if (a == "--replay" && hasValue) {
      o.replay = argv[++i];
    } else if (a == "--program" && hasValue) {
      o.program = argv[++i];
    } else {
      std::fprintf(stderr, "keltrane_random_input: unknown or incomplete option %s\n", a.c_str());
      return false;
    }
  }
  return true;
}

// In a child about to become the X server or the window manager: their chatter stays out of the run's output, and
// they end with the driver. Otherwise a driver that crashed would leave them holding the test runner's output pipe,
// and the run would wait for its time limit instead of failing at once.
void QuietStandardError(pid_t driver) {
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) ::dup2(null, 2);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != driver) ::_exit(1);  // the driver ended before the line above
}

// An X server of our own (and openbox on it when installed), so that no other test's window takes our input and
// ours take none of theirs.
class PrivateDisplay {
 public:
  bool Start() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t driver = ::getpid();
    m_server = ::fork();
    if (m_server == 0) {
      ::close(fds[0]);
      QuietStandardError(driver);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes the number and then a newline: the pipe stays open until both came (a write into a
    // closed pipe ends the server).
    std::string number;
    char c = 0;
    while (m_server > 0 && number.size() < 16 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty() || c != '\n') return false;
    m_name = ":" + number;
    m_x = XOpenDisplay(m_name.c_str());
    if (!m_x) return false;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows come and go under our queries
    if (::access("/usr/bin/openbox", X_OK) == 0) {
      m_wm = ::fork();
      if (m_wm == 0) {
        ::setenv("DISPLAY", m_name.c_str(), 1);
        QuietStandardError(driver);
        ::execl("/usr/bin/openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
      }
    }
    return true;
  }
  ~PrivateDisplay() {
    if (m_x) XCloseDisplay(m_x);
    for (pid_t pid : {m_wm, m_server}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  Display* X() const { return m_x; }
  const std::string& Name() const { return m_name; }

 private:
  pid_t m_server = -1;
  pid_t m_wm = -1;
  std::string m_name;
  Display* m_x = nullptr;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  Window window = 0;
};

// The viewable top-level windows with a title, bottom first; a window manager's frame counts as its client.
std::vector<Rect> ProgramWindows(Display* x) {
  std::vector<Rect> out;
  Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, root, &root, &parent, &children, &count)) return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable || a.width < 20 || a.height < 20)
      continue;
    if (a.width >= DisplayWidth(x, DefaultScreen(x))) continue;  // a desktop-wide window of the window manager
    out.push_back({a.x, a.y, a.width, a.height, children[i]});
  }
  if (children) XFree(children);
  return out;
}

// Moves every window a drag took partly off the screen fully back on it, as a user would drag it back; true when one
// moved.
bool KeepOnScreen(Display* x) {
  const int screenW = DisplayWidth(x, DefaultScreen(x)), screenH = DisplayHeight(x, DefaultScreen(x));
  bool moved = false;
  for (const Rect& r : ProgramWindows(x)) {
    const int nx = std::clamp(r.x, 0, std::max(0, screenW - r.w)), ny = std::clamp(r.y, 0, std::max(0, screenH - r.h));
    if (nx == r.x && ny == r.y) continue;
    XMoveWindow(x, r.window, nx, ny);
    moved = true;
  }
  if (moved) XSync(x, False);
  return moved;
}

bool MainWindowShown(const std::vector<Rect>& windows) {
  for (const Rect& r : windows)
    if (r.w >= 1200 && r.h >= 700) return true;
  return false;
}
bool MainWindowShown(Display* x) { return MainWindowShown(ProgramWindows(x)); }

// One action, as logged and replayed: "move X Y", "click B X Y", "double X Y", "drag X Y X2 Y2", "wheel UP X Y",
// "key KEYSYM MODS".
struct Action {
  std::string line;
};

const KeySym kKeys[] = {XK_a,      XK_b,      XK_e,   XK_q,         XK_z,      XK_1,   XK_5,         XK_space,
                        XK_Return, XK_Escape, XK_Tab, XK_BackSpace, XK_Delete, XK_Up,  XK_Down,      XK_Left,
                        XK_Right,  XK_Home,   XK_End, XK_F1,        XK_F5,     XK_F12, XK_Page_Down, XK_minus};

Action RandomAction(std::mt19937& rng, const std::vector<Rect>& windows) {
  std::uniform_int_distribution<int> percent(0, 99);
  // Most input goes to the topmost window (a dialog or menu takes it from its owner), some to any.
  const Rect& w =
      percent(rng) < 70 ? windows.back() : windows[std::uniform_int_distribution<size_t>(0, windows.size() - 1)(rng)];
  auto px = [&] { return w.x + std::uniform_int_distribution<int>(2, std::max(2, w.w - 3))(rng); };
  auto py = [&] { return w.y + std::uniform_int_distribution<int>(2, std::max(2, w.h - 3))(rng); };
  std::ostringstream out;
  const int kind = percent(rng);
  if (kind < 8) {
    out << "move " << px() << ' ' << py();
  } else if (kind < 43) {
    out << "click 1 " << px() << ' ' << py();
  } else if (kind < 53) {
    out << "click 3 " << px() << ' ' << py();
  } else if (kind < 60) {
    out << "double " << px() << ' ' << py();
  } else if (kind < 67) {
    out << "drag " << px() << ' ' << py() << ' ' << px() << ' ' << py();
  } else if (kind < 77) {
    out << "wheel " << (percent(rng) < 50 ? 4 : 5) << ' ' << px() << ' ' << py();
  } else {
    const KeySym key = kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(rng)];
    // Shift or Ctrl now and then; never Alt (Alt+F4 and friends belong to the window manager).
    const int mods = percent(rng) < 15 ? 1 : percent(rng) < 10 ? 2 : 0;
    out << "key " << XKeysymToString(key) << ' ' << mods;
  }
  return {out.str()};
}

void Perform(Display* x, const Action& a) {
  std::istringstream in(a.line);
  std::string verb;
  in >> verb;
  auto moveTo = [x](int px, int py) { XTestFakeMotionEvent(x, -1, px, py, CurrentTime); };
  auto button = [x](unsigned b, bool down) { XTestFakeButtonEvent(x, b, down ? True : False, CurrentTime); };
  int b = 0, px = 0, py = 0, qx = 0, qy = 0;
  if (verb == "move" && in >> px >> py) {
    moveTo(px, py);
  } else if (verb == "click" && in >> b >> px >> py) {
    moveTo(px, py);
    button(static_cast<unsigned>(b), true);
    button(static_cast<unsigned>(b), false);
  } else if (verb == "double" && in >> px >> py) {
    moveTo(px, py);
    for (int i = 0; i < 2; ++i) {
      button(1, true);
      button(1, false);
    }
  } else if (verb == "drag" && in >> px >> py >> qx >> qy) {
    moveTo(px, py);
    button(1, true);
    XFlush(x);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    moveTo((px + qx) / 2, (py + qy) / 2);
    moveTo(qx, qy);
    button(1, false);
  } else if (verb == "wheel" && in >> b >> px >> py) {
    moveTo(px, py);
    button(static_cast<unsigned>(b), true);
    button(static_cast<unsigned>(b), false);
  } else if (verb == "key") {
    std::string name;
    int mods = 0;
    in >> name >> mods;
    const KeyCode code = XKeysymToKeycode(x, XStringToKeysym(name.c_str()));
    const KeyCode mod = XKeysymToKeycode(x, mods == 1 ? XK_Shift_L : XK_Control_L);
    if (code) {
      if (mods) XTestFakeKeyEvent(x, mod, True, CurrentTime);
      XTestFakeKeyEvent(x, code, True, CurrentTime);
      XTestFakeKeyEvent(x, code, False, CurrentTime);
      if (mods) XTestFakeKeyEvent(x, mod, False, CurrentTime);
    }
  }
  XFlush(x);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line of a sanitizer's report in `text`, empty when there is none.
std::string SanitizerReport(const std::string& text) {
  for (const char* mark : {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                           "WARNING: ThreadSanitizer", "ERROR: ThreadSanitizer"}) {
    const size_t at = text.find(mark);
    if (at == std::string::npos) continue;
    const size_t start = text.rfind('\n', at);
    const size_t end = text.find('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end == std::string::npos ? std::string::npos : end - start - 1);
  }
  return {};
}

// The reason of the program's last "keltrane: ending: ..." line, empty when it wrote none.
std::string EndReason(const std::string& text) {
  const std::string mark = "keltrane: ending: ";
  const size_t at = text.rfind(mark);
  if (at == std::string::npos) return {};
  const size_t end = text.find('\n', at);
  return text.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
}

// "ok" for every database file under `folder`, else the first complaint.
std::string CheckStores(const fs::path& folder, int* checked) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->path().extension() != ".db") continue;
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(it->path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    ++*checked;
    if (result != "ok") return it->path().string() + ": " + result;
  }
  return "ok";
}

class Run {
 public:
  Run(const Options& o, PrivateDisplay& display, const fs::path& root)
      : m_options(o), m_display(display), m_root(root) {
    m_env = ui_test::PrivateEnvironment(root);
    // Only our X server: no other display, no Wayland, no session bus of another test.
    std::erase_if(m_env, [](const std::string& e) {
      return e.rfind("DISPLAY=", 0) == 0 || e.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
             e.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0;
    });
    m_env.push_back("DISPLAY=" + display.Name());
  }

  bool StartProgram() {
    const std::string err = (m_root / ("stderr-" + std::to_string(m_starts) + ".txt")).string();
    m_errFiles.push_back(err);
    ++m_starts;
    m_pid = ui_test::SpawnProgram(m_options.program, {"--simulate"}, m_env, "/dev/null", err);
    if (m_pid <= 0) return Fail("cannot start " + m_options.program);
    for (int waited = 0; waited < 30000; waited += 100) {
      if (MainWindowShown(m_display.X())) return true;
      if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return Fail("the program ended while starting; standard error in " + err);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return Fail("the main window never appeared");
  }

  // Brings a window hidden to the tray back with a second start, as a user would.
  void BringBack() {
    const pid_t second = ui_test::SpawnProgram(m_options.program, {"--simulate"}, m_env, "/dev/null", "/dev/null");
    if (second > 0) ::waitpid(second, nullptr, 0);
    ++m_broughtBack;
  }

  // False (the run goes on) when the program still runs or ended by a choice of the user's and started again.
  bool Ended() {
    int status = 0;
    if (m_pid <= 0 || ::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
    m_pid = -1;
    const std::string err = ReadFile(m_errFiles.back());
    if (const std::string report = SanitizerReport(err); !report.empty()) return Fail("sanitizer: " + report);
    const std::string reason = EndReason(err);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        (reason == "the close choice" || reason == "the tray menu's exit")) {
      std::printf("the program ended by %s; started again\n", reason.c_str());
      ++m_choiceEnds;
      return !StartProgram();
    }
    std::ostringstream why;
    why << "unexpected end: "
        << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                              : std::string("signal ") + strsignal(WTERMSIG(status)))
        << ", reason \"" << (reason.empty() ? "none given" : reason) << "\"; standard error in " << m_errFiles.back();
    return Fail(why.str());
  }

  bool Drive() {
    std::mt19937 rng(m_options.seed);
    std::ofstream log;
    if (!m_options.log.empty()) log.open(m_options.log);
    std::vector<Action> replay;
    if (!m_options.replay.empty()) {
      std::ifstream in(m_options.replay);
      for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') replay.push_back({line});
    }
    log << "# seed " << m_options.seed << '\n';
    const auto end = Clock::now() + std::chrono::seconds(m_options.seconds);
    const auto pause = std::chrono::milliseconds(1000 / m_options.rate);
    size_t next = 0;
    while (replay.empty() ? Clock::now() < end : next < replay.size()) {
      if (Ended()) return false;
      if (!m_failure.empty()) return false;
      if (KeepOnScreen(m_display.X())) {
        log << "# moved back on the screen\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      // The actions aim at these windows: whether the main window shows is read from the same list (asked again, a
      // window mapped in between would leave the list empty).
      std::vector<Rect> windows = ProgramWindows(m_display.X());
      if (!MainWindowShown(windows)) {
        BringBack();
        log << "# brought back\n";
        continue;
      }
      const Action action = replay.empty() ? RandomAction(rng, windows) : replay[next++];
      log << action.line << '\n';
      log.flush();
      Perform(m_display.X(), action);
      ++m_actions;
      std::this_thread::sleep_for(pause);
    }
    return !Ended() && m_failure.empty();
  }

  // Ends the program as the end of a session does; it must end in order and say why.
  bool EndProgram() {
    if (m_pid <= 0) return m_failure.empty();
    ::kill(m_pid, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 30000 && !ended; waited += 50) {
      ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      return Fail("the program did not end within 30 s of SIGTERM");
    }
    m_pid = -1;
    const std::string err = ReadFile(m_errFiles.back());
    if (const std::string report = SanitizerReport(err); !report.empty()) return Fail("sanitizer: " + report);
    if (!WIFEXITED(status)) return Fail(std::string("ended by signal ") + strsignal(WTERMSIG(status)) + " on SIGTERM");
    if (EndReason(err).find("SIGTERM") == std::string::npos)
      return Fail("no end line for SIGTERM; standard error in " + m_errFiles.back());
    return true;
  }

  bool CheckStore() {
    int checked = 0;
    const std::string result = CheckStores(m_root / "data", &checked);
    if (result != "ok") return Fail("store integrity: " + result);
    if (checked == 0) return Fail("no database file was found under " + (m_root / "data").string());
    std::printf("store integrity ok (%d database files)\n", checked);
    return true;
  }

  void Summary() const {
    std::printf("seed %u: %d actions, %d start(s), %d end(s) by the user's choice, %d window(s) brought back: %s\n",
                m_options.seed, m_actions, m_starts, m_choiceEnds, m_broughtBack,
                m_failure.empty() ? "passed" : ("FAILED: " + m_failure).c_str());
  }

  ~Run() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }

 private:
  bool Fail(const std::string& why) {
    if (m_failure.empty()) m_failure = why;
    return false;
  }

  const Options& m_options;
  PrivateDisplay& m_display;
  fs::path m_root;
  std::vector<std::string> m_env;
  std::vector<std::string> m_errFiles;
  std::string m_failure;
  pid_t m_pid = -1;
  int m_starts = 0, m_actions = 0, m_choiceEnds = 0, m_broughtBack = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress shows as it happens, also in a log file
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  PrivateDisplay display;
  if (!display.Start()) {
    std::fprintf(stderr, "keltrane_random_input: cannot start Xvfb with XTest\n");
    return 2;
  }
  const fs::path root = fs::temp_directory_path() / ("keltrane-random-" + std::to_string(::getpid()));
  for (const char* sub : {"config/Keltrane", "data", "run"}) fs::create_directories(root / sub);
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  // The close button hides to the tray to begin with (random input may change that on the settings page).
  std::ofstream(root / "config" / "Keltrane" / "settings.conf") << "[Settings]\nexit_mode=1\n";
  std::printf("seed %u, %d s at %d actions a second, display %s, folders in %s\n", options.seed, options.seconds,
              options.rate, display.Name().c_str(), root.c_str());
  bool ok = false;
  {
    Run run(options, display, root);
    ok = run.StartProgram() && run.Drive();
    ok = run.EndProgram() && ok;
    ok = run.CheckStore() && ok;
    run.Summary();
  }
  if (!options.keep && ok) fs::remove_all(root);
  return ok ? 0 : 1;
}
