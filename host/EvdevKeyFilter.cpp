// The key filter engine's evdev backend: finding, grabbing and cloning the
// keyboard's nodes, and the reader thread that routes their events.
#include "host/EvdevKeyFilter.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/KeyUsage.h"
#include "platform/ThreadName.h"

namespace keltrane::host {

namespace {

// How often the nodes are looked for: while none is held, and while some are.
constexpr auto kIdleScanPeriod = std::chrono::milliseconds(10);
constexpr auto kHeldScanPeriod = std::chrono::milliseconds(1000);

}  // namespace

bool IsCatalogueKeyboard(const libevdev* dev) {
  const int product = libevdev_get_id_product(dev);
  return libevdev_get_id_bustype(dev) != BUS_VIRTUAL && libevdev_get_id_vendor(dev) == kCatalogueVendorId &&
         product >= kCatalogueFirstProduct && product <= kCatalogueLastProduct && libevdev_has_event_type(dev, EV_KEY);
}

std::vector<std::string> EventNodesToOpen(const std::string& folder, std::set<std::string>& others,
                                          const std::function<bool(const std::string&)>& isOpen) {
  std::vector<std::string> paths;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (std::strncmp(entry->d_name, "event", 5) == 0) paths.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
  }
  std::sort(paths.begin(), paths.end());
  std::erase_if(others, [&](const std::string& path) { return !std::binary_search(paths.begin(), paths.end(), path); });
  std::erase_if(paths, [&](const std::string& path) { return others.count(path) != 0 || isOpen(path); });
  return paths;
}

ThreadStartHook TimeCriticalThreadStart(const char* name, platform::SchedulingCalls& calls) {
  return [name, &calls] { platform::RaiseCurrentThread(name, calls); };
}

struct EvdevKeyFilter::Node {
  std::string path;
  int source = 0;
  int fd = -1;
  libevdev* dev = nullptr;
  libevdev_uinput* clone = nullptr;
  bool gone = false;

  ~Node() {
    if (clone != nullptr) libevdev_uinput_destroy(clone);
    if (dev != nullptr) {
      libevdev_grab(dev, LIBEVDEV_UNGRAB);
      libevdev_free(dev);
    }
    if (fd >= 0) close(fd);
  }
};

EvdevKeyFilter::EvdevKeyFilter(std::string inputDir, ThreadStartHook threadStart)
    : m_inputDir(std::move(inputDir)), m_threadStart(std::move(threadStart)), m_core(TableKeyCodeOfEvdev) {
  m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

EvdevKeyFilter::~EvdevKeyFilter() {
  if (m_running.exchange(false)) {
    const std::uint64_t one = 1;
    if (write(m_wakeFd, &one, sizeof one) < 0) {
      // The thread still ends within one poll period.
    }
    m_thread.join();
  }
  std::lock_guard<std::mutex> hold(m_nodesLock);
  while (!m_nodes.empty()) DropNode(m_nodes.size() - 1);
  if (m_wakeFd >= 0) close(m_wakeFd);
}

bool EvdevKeyFilter::SetKeyTable(const std::uint8_t* data, std::size_t size) { return m_core.SetKeyTable(data, size); }
bool EvdevKeyFilter::CommitTable() { return m_core.CommitTable(); }
WaitResult EvdevKeyFilter::WaitKeyEvent(KeyEvent* event) { return m_core.WaitKeyEvent(event); }
void EvdevKeyFilter::CancelWait() { m_core.CancelWait(); }

bool EvdevKeyFilter::Activate() {
  {
    std::lock_guard<std::mutex> hold(m_nodesLock);
    Scan();
    if (!m_running.exchange(true))
      m_thread = std::thread([this] {
        platform::NameThisThread("key-filter");
        Run();
      });
    if (!m_nodes.empty()) return true;
  }
  return false;
}

void EvdevKeyFilter::SetPassTap(PassTap tap) {
  std::lock_guard<std::mutex> hold(m_nodesLock);
  m_tap = std::move(tap);
}

std::vector<std::string> EvdevKeyFilter::HeldNodes() const {
  std::lock_guard<std::mutex> hold(m_nodesLock);
  std::vector<std::string> paths;
  for (const auto& node : m_nodes) paths.push_back(node->path);
  return paths;
}

// Opens every catalogue keyboard node not held yet; grabs it only when its
// clone could be made, so no key is ever swallowed for want of a way out.
void EvdevKeyFilter::Scan() {
  // Other devices' nodes are opened once, not at every scan.
  const auto isOpen = [&](const std::string& path) {
    return std::any_of(m_nodes.begin(), m_nodes.end(), [&](const auto& n) { return n->path == path; });
  };
  for (const std::string& path : EventNodesToOpen(m_inputDir, m_otherNodes, isOpen)) {
    auto node = std::make_unique<Node>();
    node->path = path;
    node->fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (node->fd < 0 || libevdev_new_from_fd(node->fd, &node->dev) < 0) continue;
    if (!IsCatalogueKeyboard(node->dev)) {
      m_otherNodes.insert(path);
      continue;
    }
    // The source's own repeats are passed on, so the clone must not repeat as
    // well; the clone is marked virtual so that it is never taken for a source.
    libevdev_disable_event_type(node->dev, EV_REP);
    const std::string name = std::string(libevdev_get_name(node->dev)) + " (filtered)";
    libevdev_set_name(node->dev, name.c_str());
    const int bustype = libevdev_get_id_bustype(node->dev);
    libevdev_set_id_bustype(node->dev, BUS_VIRTUAL);
    const int rc = libevdev_uinput_create_from_device(node->dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &node->clone);
    libevdev_set_id_bustype(node->dev, bustype);
    if (rc < 0) {
      node->clone = nullptr;
      continue;
    }
    if (libevdev_grab(node->dev, LIBEVDEV_GRAB) < 0) continue;
    node->source = m_nextSource++;
    m_nodes.push_back(std::move(node));
  }
  m_core.SetAvailable(!m_nodes.empty());
}

void EvdevKeyFilter::ReadNode(Node& node) {
  std::vector<InputEvent> events;
  input_event ev;
  unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
  for (;;) {
    const int rc = libevdev_next_event(node.dev, flag, &ev);
    if (rc == LIBEVDEV_READ_STATUS_SYNC) {
      // After a buffer overrun libevdev hands out the state changes it missed.
      flag = LIBEVDEV_READ_FLAG_SYNC;
      events.push_back({ev.type, ev.code, ev.value});
      continue;
    }
    if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
      events.push_back({ev.type, ev.code, ev.value});
      continue;
    }
    if (rc == -EAGAIN && flag == LIBEVDEV_READ_FLAG_SYNC) {
      flag = LIBEVDEV_READ_FLAG_NORMAL;
      continue;
    }
    if (rc != -EAGAIN) node.gone = true;
    break;
  }
  std::vector<InputEvent> passed;
  m_core.Feed(node.source, events.data(), events.size(), &passed);
  for (const InputEvent& out : passed) {
    if (m_tap && m_tap(out)) continue;
    libevdev_uinput_write_event(node.clone, out.type, out.code, out.value);
  }
}

void EvdevKeyFilter::DropNode(std::size_t index) {
  Node& node = *m_nodes[index];
  std::vector<InputEvent> passed;
  m_core.DeviceGone(node.source, &passed);
  for (const InputEvent& out : passed) {
    if (m_tap) m_tap(out);
    libevdev_uinput_write_event(node.clone, out.type, out.code, out.value);
  }
  m_nodes.erase(m_nodes.begin() + static_cast<std::ptrdiff_t>(index));
  m_core.SetAvailable(!m_nodes.empty());
}

void EvdevKeyFilter::Run() {
  if (m_threadStart) m_threadStart();
  auto lastScan = std::chrono::steady_clock::now();
  std::vector<pollfd> fds;
  while (m_running.load()) {
    {
      std::lock_guard<std::mutex> hold(m_nodesLock);
      const auto now = std::chrono::steady_clock::now();
      if (now - lastScan >= (m_nodes.empty() ? kIdleScanPeriod : kHeldScanPeriod)) {
        Scan();
        lastScan = now;
      }
      fds.assign(1, pollfd{m_wakeFd, POLLIN, 0});
      for (const auto& node : m_nodes) fds.push_back(pollfd{node->fd, POLLIN, 0});
    }
    const int timeout =
        static_cast<int>((fds.size() == 1 ? kIdleScanPeriod : kHeldScanPeriod) / std::chrono::milliseconds(1));
    if (poll(fds.data(), fds.size(), timeout) <= 0) continue;
    std::lock_guard<std::mutex> hold(m_nodesLock);
    // The node list only changes on this thread or under the lock in Activate,
    // which only appends, so the first entries still match the polled fds.
    for (std::size_t i = 1; i < fds.size() && i - 1 < m_nodes.size(); ++i) {
      if (fds[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) ReadNode(*m_nodes[i - 1]);
    }
    for (std::size_t i = m_nodes.size(); i-- > 0;) {
      if (m_nodes[i]->gone) DropNode(i);
    }
  }
}

}  // namespace keltrane::host
