// The command line against a running window: build/bin/keltrane --simulate runs on the current DISPLAY in private
// XDG folders, and `keltrane profile use X` alternates between two profiles. Each run is timed from just before
// posix_spawn to the command's exit, which comes after the window carried the switch out on its thread (store,
// current profile, the key table handed to the host key filter) and answered over the socket. A profile switch
// writes no task to the keyboard (the keys are remapped on the host), so no emulator write is in the figure; for a
// command that does go through the device worker, `keltrane light` is timed the same way (its answer comes once
// the worker ran the lighting task on the emulated keyboard). Usage: bench_cli [runs] (100 by default).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/ui/SpawnProgram.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Executable(const char* self) {
  const std::string path = fs::canonical("/proc/self/exe").string();
  (void)self;
  return path.substr(0, path.rfind('/')) + "/../bin/keltrane";
}

struct Bench {
  std::string exe;
  fs::path root;
  std::vector<std::string> env;
};

pid_t Spawn(const Bench& b, const std::vector<std::string>& args, bool quiet) {
  return ui_test::SpawnProgram(b.exe, args, b.env, "/dev/null", quiet ? "/dev/null" : "");
}

// Milliseconds from the spawn to the exit; negative when the command failed.
double TimeCommand(const Bench& b, const std::vector<std::string>& args) {
  const auto start = Clock::now();
  const pid_t pid = Spawn(b, args, false);
  if (pid < 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(p / 100.0 * values.size()));
  return values[index];
}

bool Series(const Bench& b, const char* title, int runs, const std::vector<std::vector<std::string>>& commands) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double ms = TimeCommand(b, commands[static_cast<std::size_t>(i) % commands.size()]);
    if (ms < 0) {
      std::printf("%s: run %d failed\n", title, i + 1);
      return false;
    }
    times.push_back(ms);
  }
  std::printf("%-44s runs %3d  p50 %6.1f ms  p99 %6.1f ms  max %6.1f ms\n", title, runs, Percentile(times, 50),
              Percentile(times, 99), *std::max_element(times.begin(), times.end()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
  if (!std::getenv("DISPLAY")) {
    std::printf("DISPLAY is not set: start Xvfb and set DISPLAY\n");
    return 1;
  }
  Bench b;
  b.exe = Executable(argv[0]);
  b.root = fs::temp_directory_path() / ("keltrane-bench-cli-" + std::to_string(::getpid()));
  for (const char* sub : {"config", "data", "run"}) fs::create_directories(b.root / sub);
  fs::permissions(b.root / "run", fs::perms::owner_all, fs::perm_options::replace);
  b.env = ui_test::PrivateEnvironment(b.root);

  int code = 0;
  // Without a window first: the command opens the store itself.
  if (!Series(b, "profile use, no window (store only)", std::max(2, runs / 4),
              {{"profile", "use", "Profile 2"}, {"profile", "use", "Profile 1"}}))
    code = 1;

  const pid_t window = Spawn(b, {"--simulate"}, true);
  const auto giveUp = Clock::now() + std::chrono::seconds(30);
  while (!fs::exists(b.root / "run" / "Keltrane.sock") && Clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The socket exists once the window listens; the first command also waits for the detection to have run.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  if (window < 0 || !fs::exists(b.root / "run" / "Keltrane.sock") || TimeCommand(b, {"profiles"}) < 0) {
    std::printf("the window did not start\n");
    code = 1;
  } else {
    if (!Series(b, "profile use, window running (host key table)", runs,
                {{"profile", "use", "Profile 2"}, {"profile", "use", "Profile 1"}}))
      code = 1;
    if (!Series(b, "light, window running (task 7 on the emulator)", runs,
                {{"light", "1", "--brightness", "2"}, {"light", "1", "--brightness", "3"}}))
      code = 1;
    std::printf("goal: profile use with the window running, p99 <= 50 ms\n");
  }
  if (window > 0) {
    ::kill(window, SIGTERM);
    ::waitpid(window, nullptr, 0);
  }
  fs::remove_all(b.root);
  return code;
}
