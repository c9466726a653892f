// Figures of the screen colour sync through the screen cast portal and PipeWire (run with the services of
// scripts/services.sh: start_wayland_session and start_screencast_services): a full-screen window on the
// compositor's Xwayland changes colour 60 times a second (in a child process, so its work is not counted), and the
// screen sync reads the cast for a while. Printed: the time per grid (mapping aside: reading and shrinking the
// frame), the process's CPU in % of one core at the sync's rate (PipeWire's thread, the screen thread, everything),
// and the frames the cast delivered against those made into grids. Goals: at most 5 ms per grid, at most 3 % of a
// core.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "lighting/ScreenLight.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace keltrane::lighting;
using namespace std::chrono_literals;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// In a child process: a window over the whole screen of `display`, repainted in a new colour every 16 ms.
pid_t StartAnimation(const std::string& display) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) _exit(1);
  const int screen = DefaultScreen(x);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  Window window = XCreateWindow(x, RootWindow(x, screen), 0, 0, DisplayWidth(x, screen), DisplayHeight(x, screen), 0,
                                CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  XMapRaised(x, window);
  GC gc = XCreateGC(x, window, 0, nullptr);
  for (unsigned long n = 0;; ++n) {
    XSetForeground(x, gc, (n * 0x0A1F37) & 0xFFFFFF);
    XFillRectangle(x, window, gc, 0, 0, DisplayWidth(x, screen), DisplayHeight(x, screen));
    XSync(x, False);
    std::this_thread::sleep_for(16ms);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* bus = std::getenv("KELTRANE_PORTAL_BUS_ADDRESS");
  const char* xwayland = std::getenv("KELTRANE_XWAYLAND_DISPLAY");
  if (!bus || !*bus || !xwayland || !*xwayland) {
    std::printf("screen cast: no portal (run start_wayland_session and start_screencast_services first)\n");
    return 0;
  }
  const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
  const pid_t animation = StartAnimation(xwayland);

  ScreenLightOptions options;
  options.backend = keltrane::platform::ScreenBackend::kPortal;
  options.portalBus = bus;
  ScreenLight light(options);
  light.Start(18, 6);
  light.SetEnabled(true);
  const auto opened = Clock::now();
  while (light.GridsMade() == 0 && !light.Unavailable() && Clock::now() - opened < 15s)
    std::this_thread::sleep_for(10ms);
  if (light.GridsMade() == 0) {
    std::printf("screen cast: no frame arrived (%s)\n", light.Unavailable() ? "unavailable" : "timed out");
    kill(animation, SIGTERM);
    waitpid(animation, nullptr, 0);
    return 1;
  }
  std::printf("screen cast: first grid %.0f ms after the enable (portal session, PipeWire stream)\n",
              std::chrono::duration<double, std::milli>(Clock::now() - opened).count());

  // The measured stretch: counts and CPU from here.
  const std::uint64_t grids0 = light.GridsMade(), ns0 = light.GridNanoseconds(), delivered0 = light.FramesDelivered(),
                      dropped0 = light.FramesDropped();
  const double cpu0 = CpuSeconds();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds() - cpu0;
  const std::uint64_t grids = light.GridsMade() - grids0, ns = light.GridNanoseconds() - ns0,
                      delivered = light.FramesDelivered() - delivered0, dropped = light.FramesDropped() - dropped0;
  light.Stop();
  kill(animation, SIGTERM);
  waitpid(animation, nullptr, 0);

  const double perGridMs = grids ? ns / 1e6 / grids : 0.0;
  const double cpuPercent = 100.0 * cpu / wall;
  std::printf(
      "screen cast over %.1f s: %llu frames delivered, %llu dropped as extra, %llu grids (%.1f per s; sync "
      "period %d ms)\n",
      wall, static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(dropped),
      static_cast<unsigned long long>(grids), grids / wall, kScreenFrameMs);
  std::printf("time per grid (read and shrink a frame): %.3f ms (goal <= 5 ms) %s\n", perGridMs,
              perGridMs <= 5.0 ? "met" : "NOT met");
  std::printf("process CPU: %.2f %% of a core (goal <= 3 %%) %s\n", cpuPercent, cpuPercent <= 3.0 ? "met" : "NOT met");
  return 0;
}
