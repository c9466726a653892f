// Start-up and idle figures of the real keltrane executable with the emulated keyboard: time to the main
// window's first frame, resident memory after start, and idle CPU with the window shown and hidden, on a
// quiet machine and with every core kept busy by low-priority processes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double kFirstFrameGoalMs = 300.0;
constexpr double kRssGoalMib = 60.0;
constexpr double kIdleShownGoalPercent = 1.0;
constexpr double kIdleHiddenGoalPercent = 0.5;
constexpr auto kSettleAfterFrame = std::chrono::seconds(2);
constexpr auto kIdleWindow = std::chrono::seconds(10);
constexpr auto kFirstFrameTimeout = std::chrono::seconds(30);
constexpr const char* kFirstFrameLine = "keltrane: first frame";
constexpr const char* kWindowTitle = "Keltrane";

std::string ProgramPath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "keltrane";
  const std::string self(buf, static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/')) + "/../bin/keltrane";
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five;
  in >> one >> five;
  return one + " " + five;
}

// The child's output, read on a thread of its own so the pipe never fills; the moment the first-frame
// line arrives is noted when it is read.
class ChildOutput {
 public:
  explicit ChildOutput(int fd) : m_fd(fd), m_reader([this] { Read(); }) {}
  // Called after the child ended: a process it started may still hold the pipe, so reading stops here.
  ~ChildOutput() {
    m_stop = true;
    m_reader.join();
    close(m_fd);
  }
  // The moment the first-frame line was read, or nothing when the child ended or `timeout` passed first.
  std::optional<Clock::time_point> WaitFirstFrame(Clock::duration timeout) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait_for(hold, timeout, [this] { return m_firstFrame.has_value() || m_ended; });
    return m_firstFrame;
  }
  // Everything the child wrote so far.
  std::string Text() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_text;
  }

 private:
  void Read() {
    std::string line;
    char buf[4096];
    while (!m_stop) {
      pollfd ready{m_fd, POLLIN, 0};
      const int polled = poll(&ready, 1, 100);
      if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
      const ssize_t n = read(m_fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      const Clock::time_point at = Clock::now();
      std::lock_guard<std::mutex> hold(m_lock);
      for (ssize_t i = 0; i < n; ++i) {
        m_text.push_back(buf[i]);
        if (buf[i] != '\n') {
          line.push_back(buf[i]);
          continue;
        }
        if (!m_firstFrame && line == kFirstFrameLine) {
          m_firstFrame = at;
          m_changed.notify_all();
        }
        line.clear();
      }
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_ended = true;
    m_changed.notify_all();
  }

  int m_fd;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::optional<Clock::time_point> m_firstFrame;
  bool m_ended = false;
  std::string m_text;
  std::thread m_reader;
};

// A private temporary home of one run: runtime folder (mode 0700), data and config folders.
struct RunFolders {
  fs::path root, runtime, data, config;
  bool Make() {
    char name[] = "/tmp/keltrane-bench-XXXXXX";
    if (!mkdtemp(name)) return false;
    root = name;
    runtime = root / "runtime";
    data = root / "data";
    config = root / "config";
    if (mkdir(runtime.c_str(), 0700) != 0 || mkdir(data.c_str(), 0700) != 0 || mkdir(config.c_str(), 0700) != 0)
      return false;
    // The close button hides the window (exit mode 1) instead of asking, so the hidden state can be reached
    // without a tray and without a dialog.
    fs::create_directories(config / "Keltrane");
    std::ofstream settings(config / "Keltrane" / "settings.conf");
    settings << "[Settings]\nexit_mode=1\n";
    return static_cast<bool>(settings);
  }
  ~RunFolders() {
    std::error_code ignored;
    if (!root.empty()) fs::remove_all(root, ignored);
  }
};

// The current environment with the XDG folders replaced and the first-frame report asked for.
std::vector<std::string> ChildEnvironment(const RunFolders& folders) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0 || entry.rfind("XDG_DATA_HOME=", 0) == 0 ||
        entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("KELTRANE_REPORT_FIRST_FRAME=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("XDG_RUNTIME_DIR=" + folders.runtime.string());
  env.push_back("XDG_DATA_HOME=" + folders.data.string());
  env.push_back("XDG_CONFIG_HOME=" + folders.config.string());
  env.push_back("KELTRANE_REPORT_FIRST_FRAME=1");
  return env;
}

// utime + stime of `pid` in seconds; negative when it cannot be read.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  // After the name: state (field 3) ... utime is field 14, stime field 15.
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (index == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// VmRSS of `pid` in MiB (VmRSS kB / 1024); negative when it cannot be read.
double ResidentMib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return -1;
}

// On-CPU time of the threads `pid` has now, in seconds, from the scheduler's nanosecond counts
// (/proc/<pid>/task/<tid>/schedstat); negative when they cannot be read. Unlike utime + stime, which the
// kernel charges a clock tick at a time, this is exact; threads that end in between are not counted.
double ScheduledSeconds(pid_t pid) {
  std::error_code error;
  fs::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
  if (error) return -1;
  unsigned long long nanos = 0;
  for (const fs::directory_entry& task : tasks) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long onCpu = 0;
    if (in >> onCpu) nanos += onCpu;
  }
  return static_cast<double>(nanos) / 1e9;
}

struct IdleShare {
  double ticks = -1;      // utime + stime, % of one core
  double scheduled = -1;  // schedstat, % of one core
};

// The child's CPU time over `span` as a share of one core, in percent, both ways.
IdleShare IdleCpuPercent(pid_t pid, Clock::duration span) {
  const double cpu0 = CpuSeconds(pid), run0 = ScheduledSeconds(pid);
  const Clock::time_point t0 = Clock::now();
  std::this_thread::sleep_for(span);
  const double cpu1 = CpuSeconds(pid), run1 = ScheduledSeconds(pid);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  IdleShare share;
  if (cpu0 >= 0 && cpu1 >= 0) share.ticks = (cpu1 - cpu0) / wall * 100.0;
  if (run0 >= 0 && run1 >= 0) share.scheduled = (run1 - run0) / wall * 100.0;
  return share;
}

// The X side: the main window found by its title and the process id the toolkit sets on it.
class Screen {
 public:
  Screen() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display) return;
    // A window that went away is an answer here (a failed request), not a reason to end the bench.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
    m_delete = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
  }
  ~Screen() {
    if (m_display) XCloseDisplay(m_display);
  }
  bool Open() const { return m_display != nullptr; }

  // The top-level window titled "Keltrane" of process `pid`, searched down the whole tree (a window manager
  // may have reparented it); 0 when there is none.
  Window Find(pid_t pid) { return Search(DefaultRootWindow(m_display), pid); }

  bool Viewable(Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_display, w, &attributes) && attributes.map_state == IsViewable;
  }
  // The window still exists and is not viewable (hidden, not closed).
  bool Hidden(Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_display, w, &attributes) && attributes.map_state != IsViewable;
  }

  // Asks the window to close the way a window manager does: a WM_DELETE_WINDOW client message. The toolkit
  // turns GTK's delete-event into the dialog's close handling, which is the close button's.
  void SendDelete(Window w) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = m_protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(m_delete);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, w, False, NoEventMask, &event);
    XFlush(m_display);
  }

 private:
  Window Search(Window w, pid_t pid) {
    if (Title(w) == kWindowTitle && Pid(w) == pid) return w;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) found = Search(children[i], pid);
    if (children) XFree(children);
    return found;
  }

  std::string Title(Window w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(m_display, w, &name) && name) title = name;
    if (name) XFree(name);
    return title;
  }

  long Pid(Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(m_display, w, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data && items == 1 && format == 32)
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }

  Display* m_display;
  Atom m_pidAtom = 0, m_protocols = 0, m_delete = 0;
};

// Polls `done` every 20 ms until it holds or `timeout` passes.
template <typename F>
bool WaitFor(F done, Clock::duration timeout) {
  const Clock::time_point end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

struct RunFigures {
  double firstFrameMs = 0;
  double rssMib = 0;
  IdleShare idleShown;
  IdleShare idleHidden;
  bool exitedWithOne = false;  // exit code 1 after SIGTERM
};

// Ends the child with SIGTERM and waits up to 10 s; notes anything but exit code 1 in `problems`. Returns
// true when it ended with exit code 1.
bool EndChild(pid_t pid, std::vector<std::string>& problems) {
  kill(pid, SIGTERM);
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(10));
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    problems.push_back("did not end within 10 s of SIGTERM (killed)");
  } else if (WIFSIGNALED(status)) {
    problems.push_back(std::string("ended by signal ") + strsignal(WTERMSIG(status)) + " after SIGTERM");
  } else if (WEXITSTATUS(status) != 1) {
    problems.push_back("exit code " + std::to_string(WEXITSTATUS(status)) + " after SIGTERM (expected 1)");
  } else {
    return true;
  }
  return false;
}

// One start of the program: every figure of the run, or nothing when a step failed (said in `problems`).
std::optional<RunFigures> MeasureOnce(const std::string& program, std::vector<std::string>& problems) {
  RunFolders folders;
  if (!folders.Make()) {
    problems.push_back("cannot make the temporary folders");
    return std::nullopt;
  }
  std::vector<std::string> env = ChildEnvironment(folders);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string simulate = "--simulate";
  std::vector<char*> argv{const_cast<char*>(program.c_str()), simulate.data(), nullptr};

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    problems.push_back("no pipe");
    return std::nullopt;
  }
  // The program starts with default signal handling, whatever the bench ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    problems.push_back("cannot start " + program + ": " + std::strerror(spawned));
    return std::nullopt;
  }
  ChildOutput output(out[0]);
  RunFigures figures;
  const std::optional<Clock::time_point> frame = output.WaitFirstFrame(kFirstFrameTimeout);
  if (!frame) {
    problems.push_back("no first frame reported; the program wrote:\n" + output.Text());
    EndChild(pid, problems);
    return std::nullopt;
  }
  figures.firstFrameMs = std::chrono::duration<double, std::milli>(*frame - start).count();

  std::this_thread::sleep_for(kSettleAfterFrame);
  figures.rssMib = ResidentMib(pid);

  Screen screen;
  Window window = 0;
  if (!screen.Open() || !WaitFor([&] { return (window = screen.Find(pid)) != 0; }, std::chrono::seconds(5))) {
    problems.push_back("the main window was not found on the display");
    EndChild(pid, problems);
    return std::nullopt;
  }
  if (!screen.Viewable(window)) {
    problems.push_back("the main window is not shown after its first frame");
    EndChild(pid, problems);
    return std::nullopt;
  }
  figures.idleShown = IdleCpuPercent(pid, kIdleWindow);

  screen.SendDelete(window);
  if (!WaitFor([&] { return screen.Hidden(window); }, std::chrono::seconds(5))) {
    problems.push_back(screen.Viewable(window) ? "the main window is still shown 5 s after the close request"
                                               : "the main window was destroyed by the close request, not hidden");
    EndChild(pid, problems);
    return std::nullopt;
  }
  // The hide itself (unmap, the live lighting's refresh) is not idle time.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  figures.idleHidden = IdleCpuPercent(pid, kIdleWindow);
  if (!screen.Hidden(window)) problems.push_back("the main window did not stay hidden during the measurement");

  figures.exitedWithOne = EndChild(pid, problems);
  return figures;
}

struct Spread {
  double min = 0, median = 0, max = 0;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  Spread s;
  s.min = values.front();
  s.max = values.back();
  const std::size_t n = values.size();
  s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
  return s;
}

// One figure's line: min, median, max, and whether the median meets the goal, with the runs over it.
void PrintFigure(const char* label, const char* what, const std::vector<double>& values, const char* unit, int decimals,
                 double goal) {
  const Spread s = SpreadOf(values);
  const long over = std::count_if(values.begin(), values.end(), [&](double v) { return v > goal; });
  std::printf("%-7s %-24s min %8.*f  median %8.*f  max %8.*f %-3s  goal %g %s: %s (%ld of %zu runs over)\n", label,
              what, decimals, s.min, decimals, s.median, decimals, s.max, unit, goal, unit,
              s.median <= goal ? "met" : "missed", over, values.size());
}

// Starts the program `runs` times and prints the figures under `label`. False when no run gave figures.
bool MeasureSet(const char* label, const std::string& program, int runs) {
  std::vector<double> frame, rss, shown, hidden, shownExact, hiddenExact;
  int exitedWithOne = 0;
  std::printf("%-7s load average %s at the start\n", label, LoadAverage().c_str());
  std::fflush(stdout);
  for (int i = 0; i < runs; ++i) {
    std::vector<std::string> problems;
    const std::optional<RunFigures> figures = MeasureOnce(program, problems);
    if (figures) {
      frame.push_back(figures->firstFrameMs);
      rss.push_back(figures->rssMib);
      shown.push_back(figures->idleShown.ticks);
      hidden.push_back(figures->idleHidden.ticks);
      shownExact.push_back(figures->idleShown.scheduled);
      hiddenExact.push_back(figures->idleHidden.scheduled);
      if (figures->exitedWithOne) ++exitedWithOne;
      std::printf(
          "%-7s run %d: first frame %.1f ms, RSS %.1f MiB, idle shown %.2f %% (schedstat %.3f %%), idle hidden %.2f %% "
          "(schedstat %.3f %%)\n",
          label, i + 1, figures->firstFrameMs, figures->rssMib, figures->idleShown.ticks, figures->idleShown.scheduled,
          figures->idleHidden.ticks, figures->idleHidden.scheduled);
    }
    for (const std::string& p : problems) std::printf("%-7s run %d: %s\n", label, i + 1, p.c_str());
    std::fflush(stdout);
  }
  if (frame.empty()) {
    std::printf("%-7s no run gave figures\n", label);
    return false;
  }
  PrintFigure(label, "start to first frame", frame, "ms", 1, kFirstFrameGoalMs);
  PrintFigure(label, "RSS 2 s after the frame", rss, "MiB", 1, kRssGoalMib);
  PrintFigure(label, "idle CPU, shown", shown, "%", 2, kIdleShownGoalPercent);
  PrintFigure(label, "idle CPU, hidden", hidden, "%", 2, kIdleHiddenGoalPercent);
  // The same idle spans from the scheduler's exact counts, as a check on the tick-grained figures above.
  PrintFigure(label, "  shown, schedstat", shownExact, "%", 3, kIdleShownGoalPercent);
  PrintFigure(label, "  hidden, schedstat", hiddenExact, "%", 3, kIdleHiddenGoalPercent);
  std::printf("%-7s exit code 1 after SIGTERM in %d of %zu measured runs\n", label, exitedWithOne, frame.size());
  std::printf("%-7s load average %s at the end\n", label, LoadAverage().c_str());
  std::fflush(stdout);
  return true;
}

// One busy-loop process per core at nice 19, for the loaded set.
std::vector<pid_t> StartLoad() {
  std::vector<pid_t> load;
  // As many as nproc counts: the cores this process may run on.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const long cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? std::max(1, CPU_COUNT(&allowed))
                                                                         : std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  const pid_t bench = getpid();
  for (long i = 0; i < cores; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Ends with the bench, however the bench ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != bench) _exit(0);
      setpriority(PRIO_PROCESS, 0, 19);
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    if (pid > 0) load.push_back(pid);
  }
  return load;
}

void StopLoad(const std::vector<pid_t>& load) {
  for (const pid_t pid : load) kill(pid, SIGKILL);
  for (const pid_t pid : load) waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::printf("DISPLAY is not set: start an X server (for example Xvfb) and set DISPLAY\n");
    return 1;
  }
  // A closed output (a pager quit early) must not end the bench between starting the program and ending it.
  signal(SIGPIPE, SIG_IGN);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string program = ProgramPath();
  if (access(program.c_str(), X_OK) != 0) {
    std::printf("%s is missing: build the keltrane target\n", program.c_str());
    return 1;
  }
  std::printf(
      "%s --simulate, %d runs per set, idle over %lld s; CPU in %% of one core from utime + stime (clock tick %ld "
      "Hz), memory in MiB (VmRSS kB / 1024)\n",
      program.c_str(), runs, static_cast<long long>(kIdleWindow.count()), sysconf(_SC_CLK_TCK));
  std::fflush(stdout);
  bool ok = MeasureSet("quiet", program, runs);
  const std::vector<pid_t> load = StartLoad();
  std::printf("loaded  %zu busy-loop processes at nice 19\n", load.size());
  ok = MeasureSet("loaded", program, runs) && ok;
  StopLoad(load);
  return ok ? 0 : 1;
}
