// Evdev nodes in the real-kernel guest: finding them by name, reading their key
// events, and a uinput keyboard with the catalogue's ids as a key source.
#pragma once

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/EvdevKeyFilter.h"

namespace keltrane::vmtest {

// The path of the event node for which `matches` holds (the last in directory order); empty when none.
inline std::string FindEventNode(const std::function<bool(libevdev*)>& matches) {
  DIR* dir = opendir("/dev/input");
  if (dir == nullptr) return {};
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    const std::string path = std::string("/dev/input/") + entry->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    libevdev* dev = nullptr;
    if (libevdev_new_from_fd(fd, &dev) == 0) {
      if (matches(dev)) found = path;
      libevdev_free(dev);
    }
    close(fd);
  }
  closedir(dir);
  return found;
}

// The path of the event node whose name is `name`; empty when none.
inline std::string NodeNamed(const std::string& name) {
  return FindEventNode([&](libevdev* dev) { return name == libevdev_get_name(dev); });
}

// The event node whose name ends in `suffix` and that has key `code`; empty when none.
inline std::string NodeEndingWith(const std::string& suffix, int code) {
  return FindEventNode([&](libevdev* dev) {
    const std::string name = libevdev_get_name(dev);
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           libevdev_has_event_code(dev, EV_KEY, code);
  });
}

// Reads key events (other types skipped) from an event node.
class NodeReader {
 public:
  explicit NodeReader(const std::string& path) { m_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
  ~NodeReader() {
    if (m_fd >= 0) close(m_fd);
  }
  bool ok() const { return m_fd >= 0; }
  // Up to `count` key events, waiting at most `timeoutMs` for each; stops
  // early when the node goes away (`gone` is set then).
  std::vector<std::pair<int, int>> Keys(std::size_t count, int timeoutMs = 3000) {
    std::vector<std::pair<int, int>> keys;
    while (keys.size() < count) {
      pollfd p{m_fd, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) break;
      input_event ev;
      const ssize_t n = read(m_fd, &ev, sizeof ev);
      if (n < 0 && errno == ENODEV) {
        gone = true;
        break;
      }
      if (n != static_cast<ssize_t>(sizeof ev)) continue;
      if (ev.type == EV_KEY) keys.emplace_back(ev.code, ev.value);
    }
    return keys;
  }
  bool gone = false;

 private:
  int m_fd = -1;
};

using Keys = std::vector<std::pair<int, int>>;

// A keyboard with the catalogue's ids, made with uinput, as the filter's source.
struct SourceKeyboard {
  libevdev_uinput* uinput = nullptr;
  std::string path;
  explicit SourceKeyboard(bool repeats = false) {
    libevdev* dev = libevdev_new();
    if (repeats) {
      const int delay = 250, period = 33;
      libevdev_enable_event_code(dev, EV_REP, REP_DELAY, &delay);
      libevdev_enable_event_code(dev, EV_REP, REP_PERIOD, &period);
    }
    libevdev_set_name(dev, "catalogue keyboard");
    libevdev_set_id_bustype(dev, BUS_USB);
    libevdev_set_id_vendor(dev, host::kCatalogueVendorId);
    libevdev_set_id_product(dev, host::kCatalogueFirstProduct);
    for (int code = KEY_ESC; code <= KEY_SPACE; ++code) libevdev_enable_event_code(dev, EV_KEY, code, nullptr);
    libevdev_uinput_create_from_device(dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput);
    libevdev_free(dev);
    if (uinput != nullptr && libevdev_uinput_get_devnode(uinput) != nullptr) path = libevdev_uinput_get_devnode(uinput);
  }
  ~SourceKeyboard() {
    if (uinput != nullptr) libevdev_uinput_destroy(uinput);
  }
  void Key(int code, int value) {
    libevdev_uinput_write_event(uinput, EV_KEY, code, value);
    libevdev_uinput_write_event(uinput, EV_SYN, SYN_REPORT, 0);
  }
};

}  // namespace keltrane::vmtest
