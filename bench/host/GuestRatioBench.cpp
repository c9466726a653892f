// Inside the real-kernel guest, where time is emulated: the remapped path (key on
// the grabbed keyboard -> filter -> monitor -> virtual device -> its event node)
// as a ratio to a plain uinput -> evdev round trip measured in the same run.
// Run it with scripts/vm-test.sh build/bench/host_guest_ratio_bench.
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/EvdevKeyFilter.h"
#include "host/HidUsbFilter.h"
#include "host/VHidev.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 300;

libevdev_uinput* MakeKeyboard(const char* name, int vendor) {
  libevdev* dev = libevdev_new();
  libevdev_set_name(dev, name);
  libevdev_set_id_bustype(dev, BUS_USB);
  libevdev_set_id_vendor(dev, vendor);
  libevdev_set_id_product(dev, keltrane::host::kCatalogueFirstProduct);
  for (int code = KEY_ESC; code <= KEY_SPACE; ++code) libevdev_enable_event_code(dev, EV_KEY, code, nullptr);
  libevdev_uinput* uinput = nullptr;
  libevdev_uinput_create_from_device(dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput);
  libevdev_free(dev);
  return uinput;
}

std::string NodeNamed(const std::string& name) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    DIR* dir = opendir("/dev/input");
    while (dir != nullptr) {
      const dirent* entry = readdir(dir);
      if (entry == nullptr) break;
      if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
      const std::string path = std::string("/dev/input/") + entry->d_name;
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      libevdev* dev = nullptr;
      if (fd >= 0 && libevdev_new_from_fd(fd, &dev) == 0) {
        const bool match = name == libevdev_get_name(dev);
        libevdev_free(dev);
        if (match) {
          close(fd);
          closedir(dir);
          return path;
        }
      }
      if (fd >= 0) close(fd);
    }
    if (dir != nullptr) closedir(dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

// Waits for the next key event on `fd`; false after a second without one.
bool NextKey(int fd) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) return false;
    input_event ev;
    if (read(fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev) && ev.type == EV_KEY) return true;
  }
}

// Median microseconds from a key written on `source` to a key read on `readFd`.
double Median(libevdev_uinput* source, int readFd, int code) {
  std::vector<double> micros;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    libevdev_uinput_write_event(source, EV_KEY, code, i % 2 == 0 ? 1 : 0);
    libevdev_uinput_write_event(source, EV_SYN, SYN_REPORT, 0);
    if (!NextKey(readFd)) break;
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  if (micros.empty()) return 0;
  std::sort(micros.begin(), micros.end());
  return micros[micros.size() / 2];
}

struct KeyPresser {
  keltrane::host::VHidev* device;
  int OnKey(std::uint8_t, std::uint16_t keyCode, int pressed) {
    device->SetKey(keyCode, pressed != 0);
    return 0;
  }
};

}  // namespace

int main() {
  libevdev_uinput* plain = MakeKeyboard("ratio plain", 0x1234);
  libevdev_uinput* grabbed = MakeKeyboard("ratio grabbed", keltrane::host::kCatalogueVendorId);
  if (plain == nullptr || grabbed == nullptr) {
    std::fprintf(stderr, "no uinput: run this inside scripts/vm-test.sh\n");
    return 77;
  }
  const int plainFd = open(NodeNamed("ratio plain").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const double plainMedian = Median(plain, plainFd, KEY_B);

  std::vector<std::unique_ptr<keltrane::host::VirtualInputOutput>> outputs;
  outputs.push_back(keltrane::host::MakeUinputOutput());
  keltrane::host::VHidev device(std::move(outputs), nullptr);
  device.FindVirtualDevice();
  const int virtualFd = open(NodeNamed("vhidev").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  keltrane::host::EvdevKeyFilter filter;
  keltrane::host::HidUsbFilter monitor(&filter, [&] { device.ReleaseAll(); });
  KeyPresser presser{&device};
  monitor.AddObserver(&presser, &KeyPresser::OnKey);
  monitor.ConfigureFilter({keltrane::KeyMapping{.keyCode = 4, .macroType = 2, .macroValue = 4}});  // A
  NodeNamed("ratio grabbed (filtered)");
  const double remappedMedian = Median(grabbed, virtualFd, KEY_A);
  monitor.ShutdownFilter();

  std::printf("plain uinput->evdev   median %8.1f us\n", plainMedian);
  std::printf("remapped key path     median %8.1f us\n", remappedMedian);
  std::printf("ratio                 %8.2f\n", plainMedian > 0 ? remappedMedian / plainMedian : 0.0);
  close(plainFd);
  close(virtualFd);
  libevdev_uinput_destroy(plain);
  libevdev_uinput_destroy(grabbed);
  return 0;
}
