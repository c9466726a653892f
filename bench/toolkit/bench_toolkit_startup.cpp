// First frame on the X server of a 1280 x 720 dialog with 200 buttons and of the gallery of every
// control, counted from the start of the demo process, and the demo's resident memory at that moment.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string DemoPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "LumoDemo";
  buf[n] = 0;
  std::string self(buf);
  return self.substr(0, self.rfind('/')) + "/../bin/LumoDemo";
}

// Starts the demo `runs` times with `options` and prints the first-frame times and the largest
// resident memory. Returns false when the demo fails.
bool Measure(const std::string& demo, const std::vector<const char*>& options, const char* what, int runs) {
  std::vector<double> times;
  long rss = 0;
  for (int i = 0; i < runs; ++i) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> args{const_cast<char*>(demo.c_str()), const_cast<char*>("--first-frame")};
    for (const char* o : options) args.push_back(const_cast<char*>(o));
    args.push_back(nullptr);
    pid_t pid;
    auto t0 = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, demo.c_str(), &fa, nullptr, args.data(), environ) != 0) {
      std::printf("cannot start %s\n", demo.c_str());
      return false;
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    if (line.rfind("FIRST_FRAME ", 0) != 0) {
      std::printf("demo did not report a frame: '%s'\n", line.c_str());
      return false;
    }
    rss = std::max(rss, std::atol(line.c_str() + 12));
    times.push_back(ms);
  }
  double sum = 0, best = 1e9, worst = 0;
  for (double t : times) {
    sum += t;
    best = std::min(best, t);
    worst = std::max(worst, t);
  }
  std::printf(
      "first frame of %s, from process start: mean %.1f ms, best %.1f, worst %.1f (%d runs); resident memory "
      "at the first frame %.1f MB (largest)\n",
      what, sum / times.size(), best, worst, runs, rss / 1024.0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::printf("DISPLAY is not set: start Xvfb and set DISPLAY\n");
    return 1;
  }
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  std::string demo = DemoPath();
  if (!Measure(demo, {"--grid", "200"}, "a 1280x720 dialog with 200 buttons", runs)) return 1;
  if (!Measure(demo, {"--gallery"}, "the 1280x800 gallery of every control", runs)) return 1;
  return 0;
}
