// The kernel's input nodes as the recorder's source and the capture's grab.
#include "host/EvdevInput.h"

#include <errno.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/KeyCodeTable.h"
#include "platform/ThreadName.h"

namespace keltrane::host {

namespace {

// Nodes plugged in while recording are looked for this often.
constexpr int kScanPeriodMs = 1000;

std::uint32_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void Signal(int fd) {
  const std::uint64_t one = 1;
  if (write(fd, &one, sizeof one) < 0) {
    // The counter is already non-zero (or full): the reader wakes anyway.
  }
}

void ClearSignal(int fd) {
  std::uint64_t count = 0;
  if (read(fd, &count, sizeof count) < 0) {
    // Nothing was signalled.
  }
}

// The X button of an evdev button; 0 for buttons X11 has no number for here.
int XButtonOf(int code) {
  switch (code) {
    case BTN_LEFT:
      return 1;
    case BTN_MIDDLE:
      return 2;
    case BTN_RIGHT:
      return 3;
    default:
      break;
  }
  // Side, extra, forward, back and task follow on from 8, as X numbers them.
  if (code >= BTN_SIDE && code <= BTN_TASK) return 8 + (code - BTN_SIDE);
  return 0;
}

}  // namespace

bool IsButtonCode(int code) {
  return (code >= BTN_MISC && code < KEY_OK) || (code >= BTN_DPAD_UP && code <= BTN_DPAD_RIGHT) ||
         code >= BTN_TRIGGER_HAPPY;
}

void AppendRawInput(const InputEvent& event, std::vector<RawInput>* inputs) {
  if (event.type == EV_KEY) {
    if (event.value != 0 && event.value != 1) return;  // repeats: X reports none as raw input
    const bool released = event.value == 0;
    if (!IsButtonCode(event.code)) {
      inputs->push_back({RawInputType::kKeyboard, released, event.code + platform::kXKeycodeOffset});
      return;
    }
    if (const int button = XButtonOf(event.code)) inputs->push_back({RawInputType::kMouse, released, button});
    return;
  }
  if (event.type == EV_REL && (event.code == REL_WHEEL || event.code == REL_HWHEEL) && event.value != 0) {
    int button = 0;
    if (event.code == REL_WHEEL) button = event.value > 0 ? 4 : 5;
    if (event.code == REL_HWHEEL) button = event.value > 0 ? 7 : 6;
    // One press and release per step, as X turns the wheel into buttons; a
    // runaway value gives a bounded number.
    const int steps = std::min(std::abs(event.value), 16);
    for (int i = 0; i < steps; ++i) {
      inputs->push_back({RawInputType::kMouse, false, button});
      inputs->push_back({RawInputType::kMouse, true, button});
    }
  }
}

struct EvdevInputHub::Node {
  std::string path;
  int fd = -1;
  bool keyboard = false;  // a catalogue keyboard node (its keys count); else a pointer (buttons only)
  bool grabbed = false;
  bool dropping = false;  // after SYN_DROPPED, until the next SYN_REPORT
  bool gone = false;
  ~Node() {
    if (fd < 0) return;
    if (grabbed) ioctl(fd, EVIOCGRAB, 0);
    close(fd);
  }
};

class EvdevInputHub::Recorder : public RawInputSource {
 public:
  explicit Recorder(EvdevInputHub& hub) : m_hub(hub) {}
  ~Recorder() override { Unregister(); }
  // False when there is nothing to read: no node may be opened and the key
  // filter holds none.
  bool RegisterRecorder() override {
    if (m_registered) return true;
    m_hub.Use(m_hub.m_raw, true);
    const bool filtered = m_hub.m_filter != nullptr && !m_hub.m_filter->HeldNodes().empty();
    if (m_hub.OpenNodes().empty() && !filtered) {
      m_hub.Use(m_hub.m_raw, false);
      return false;
    }
    m_registered = true;
    return true;
  }
  void Unregister() override {
    if (m_registered) m_hub.Use(m_hub.m_raw, false);
    m_registered = false;
  }
  bool IsRegistered() const override { return m_registered; }
  int ConnectionFd() const override { return m_registered ? m_hub.m_raw.fd : -1; }
  bool WaitForInput(int timeoutMs) override {
    if (!m_registered) return false;
    pollfd p{m_hub.m_raw.fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0;
  }
  void ReadPending(std::vector<RawInput>* inputs) override {
    if (!m_registered) return;
    std::vector<Timed> events;
    m_hub.Drain(m_hub.m_raw, &events);
    for (const Timed& timed : events) AppendRawInput(timed.event, inputs);
  }

 private:
  EvdevInputHub& m_hub;
  bool m_registered = false;
};

class EvdevInputHub::Grab : public KeyboardGrab {
 public:
  explicit Grab(EvdevInputHub& hub) : m_hub(hub) {}
  ~Grab() override { Release(); }
  bool Take() override {
    if (!m_taken) m_hub.Use(m_hub.m_keys, true);
    m_taken = true;
    return m_hub.TakeGrab();
  }
  void Release() override {
    if (!m_taken) return;
    m_hub.ReleaseGrab();
    m_hub.Use(m_hub.m_keys, false);
    m_taken = false;
  }
  void ReadKeys(std::vector<std::pair<unsigned, CapturedKey>>* keys) override {
    std::vector<Timed> events;
    m_hub.Drain(m_hub.m_keys, &events);
    for (const Timed& timed : events) {
      // The kernel's repeats of a held key are left out: under the X grab they come
      // as release and press pairs that the subscribers drop again.
      if (timed.event.value != 0 && timed.event.value != 1) continue;
      const bool released = timed.event.value == 0;
      CapturedKey key;
      key.time = timed.time;
      if (!platform::CaptureRecordFromEvdev(timed.event.code, released, &key.record)) continue;
      keys->emplace_back(CapturedKeyMessage(key.record.virtualKey, released, &m_altHeld), key);
    }
  }
  int ConnectionFd() const override { return m_hub.m_keys.fd; }

 private:
  EvdevInputHub& m_hub;
  bool m_taken = false;
  bool m_altHeld = false;
};

EvdevInputHub::EvdevInputHub(EvdevKeyFilter* filter, std::string inputDir, ThreadStartHook threadStart)
    : m_filter(filter), m_inputDir(std::move(inputDir)), m_threadStart(std::move(threadStart)) {
  m_raw.fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_keys.fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

EvdevInputHub::~EvdevInputHub() {
  StopReading();
  for (int fd : {m_raw.fd, m_keys.fd, m_wakeFd}) {
    if (fd >= 0) close(fd);
  }
}

std::unique_ptr<RawInputSource> EvdevInputHub::MakeRecorder() { return std::make_unique<Recorder>(*this); }
std::unique_ptr<KeyboardGrab> EvdevInputHub::MakeGrab() { return std::make_unique<Grab>(*this); }

std::vector<std::string> EvdevInputHub::OpenNodes() const {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<std::string> paths;
  for (const auto& node : m_nodes) paths.push_back(node->path);
  return paths;
}

void EvdevInputHub::Use(Queue& queue, bool on) {
  bool start = false, stop = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    queue.on = on;
    queue.items.clear();
    ClearSignal(queue.fd);
    const bool wanted = m_raw.on || m_keys.on;
    start = wanted && !m_running.load();
    stop = !wanted && m_running.load();
  }
  if (start) StartReading();
  if (stop) StopReading();
}

void EvdevInputHub::StartReading() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    Scan();
  }
  // The filter's lock is taken before the hub's on the filter's thread; the tap
  // is set without holding the hub's lock.
  if (m_filter != nullptr) m_filter->SetPassTap([this](const InputEvent& event) { return OnTap(event); });
  m_running = true;
  m_thread = std::thread([this] {
    platform::NameThisThread("input-hub");
    Run();
  });
}

void EvdevInputHub::StopReading() {
  if (m_filter != nullptr) m_filter->SetPassTap(nullptr);
  if (m_running.exchange(false)) {
    Signal(m_wakeFd);
    m_thread.join();
    ClearSignal(m_wakeFd);
  }
  std::lock_guard<std::mutex> hold(m_lock);
  m_nodes.clear();
  m_otherNodes.clear();
  m_passedDown.clear();
  m_capturing = false;
}

// Opens every readable catalogue keyboard node (keys and buttons) and every
// readable pointer node (buttons and wheel) not open yet. The filter's clones
// are virtual and left alone: what they carry comes through the tap.
void EvdevInputHub::Scan() {
  const auto isOpen = [&](const std::string& path) {
    return std::any_of(m_nodes.begin(), m_nodes.end(), [&](const auto& n) { return n->path == path; });
  };
  for (const std::string& path : EventNodesToOpen(m_inputDir, m_otherNodes, isOpen)) {
    auto node = std::make_unique<Node>();
    node->path = path;
    node->fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    libevdev* dev = nullptr;
    if (node->fd < 0 || libevdev_new_from_fd(node->fd, &dev) < 0) {
      m_otherNodes.insert(path);
      continue;
    }
    node->keyboard = IsCatalogueKeyboard(dev);
    // Any device with a left button counts as a pointer (the virtual device's
    // buttons too, as X11's recorder sees them) except the filter's clones,
    // whose events come through the tap.
    const bool clone = libevdev_get_id_bustype(dev) == BUS_VIRTUAL && libevdev_get_id_vendor(dev) == kCatalogueVendorId;
    const bool pointer = !node->keyboard && !clone && libevdev_has_event_code(dev, EV_KEY, BTN_LEFT);
    libevdev_free(dev);
    if (!node->keyboard && !pointer) {
      m_otherNodes.insert(path);
      continue;
    }
    if (node->keyboard && m_capturing) node->grabbed = ioctl(node->fd, EVIOCGRAB, 1) == 0;
    m_nodes.push_back(std::move(node));
  }
}

void EvdevInputHub::ReadNode(Node& node) {
  input_event events[64];
  for (;;) {
    const ssize_t n = read(node.fd, events, sizeof events);
    if (n < 0) {
      if (errno != EAGAIN && errno != EINTR) node.gone = true;
      return;
    }
    if (n == 0) return;
    const std::size_t count = static_cast<std::size_t>(n) / sizeof events[0];
    for (std::size_t i = 0; i < count; ++i) {
      const input_event& ev = events[i];
      if (ev.type == EV_SYN) {
        if (ev.code == SYN_DROPPED) node.dropping = true;
        if (ev.code == SYN_REPORT) node.dropping = false;
        continue;
      }
      // Events of a report cut short by an overrun are dropped whole.
      if (node.dropping) continue;
      const InputEvent event{ev.type, ev.code, ev.value};
      // A pointer node gives its buttons and wheel only.
      if (!node.keyboard && !(ev.type == EV_REL || (ev.type == EV_KEY && IsButtonCode(ev.code)))) continue;
      Deliver(event, node.keyboard);
    }
  }
}

// Under m_lock.
void EvdevInputHub::Deliver(const InputEvent& event, bool fromKeyboard) {
  const std::uint32_t now = NowMs();
  if (m_raw.on && (event.type == EV_KEY || event.type == EV_REL)) {
    if (m_raw.items.empty()) Signal(m_raw.fd);
    m_raw.items.push_back({event, now});
  }
  if (m_keys.on && m_capturing && fromKeyboard && event.type == EV_KEY && !IsButtonCode(event.code)) {
    if (m_keys.items.empty()) Signal(m_keys.fd);
    m_keys.items.push_back({event, now});
  }
}

// On the key filter's thread, for each event it passes on.
bool EvdevInputHub::OnTap(const InputEvent& event) {
  std::lock_guard<std::mutex> hold(m_lock);
  Deliver(event, true);
  if (event.type != EV_KEY || IsButtonCode(event.code)) return false;
  if (!m_capturing) {
    if (event.value == 1) m_passedDown.insert(event.code);
    if (event.value == 0) m_passedDown.erase(event.code);
    return false;
  }
  // While capturing, keys stay away from the desktop, except the release of a
  // key it saw pressed before: swallowing that would leave it held there.
  if (event.value == 0 && m_passedDown.erase(event.code) != 0) return false;
  return true;
}

bool EvdevInputHub::TakeGrab() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_capturing = true;
  bool held = false;
  for (const auto& node : m_nodes) {
    if (!node->keyboard) continue;
    // A node the filter holds refuses a second grab (EBUSY); the tap keeps its keys.
    if (!node->grabbed) node->grabbed = ioctl(node->fd, EVIOCGRAB, 1) == 0;
    held = held || node->grabbed;
  }
  return held || (m_filter != nullptr && !m_filter->HeldNodes().empty());
}

void EvdevInputHub::ReleaseGrab() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_capturing = false;
  for (const auto& node : m_nodes) {
    if (node->grabbed) ioctl(node->fd, EVIOCGRAB, 0);
    node->grabbed = false;
  }
}

void EvdevInputHub::Drain(Queue& queue, std::vector<Timed>* out) {
  std::lock_guard<std::mutex> hold(m_lock);
  ClearSignal(queue.fd);
  out->insert(out->end(), queue.items.begin(), queue.items.end());
  queue.items.clear();
}

void EvdevInputHub::Run() {
  if (m_threadStart) m_threadStart();
  std::vector<pollfd> fds;
  std::vector<Node*> polled;
  std::uint32_t lastScan = NowMs();
  while (m_running.load()) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      fds.assign(1, pollfd{m_wakeFd, POLLIN, 0});
      polled.clear();
      for (const auto& node : m_nodes) {
        fds.push_back(pollfd{node->fd, POLLIN, 0});
        polled.push_back(node.get());
      }
    }
    const int ready = poll(fds.data(), fds.size(), kScanPeriodMs);
    std::lock_guard<std::mutex> hold(m_lock);
    if (ready > 0) {
      // Nodes are only removed on this thread, so the polled ones still exist.
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) ReadNode(*polled[i - 1]);
      }
      std::erase_if(m_nodes, [](const auto& node) { return node->gone; });
    }
    if (NowMs() - lastScan >= static_cast<std::uint32_t>(kScanPeriodMs)) {
      Scan();
      lastScan = NowMs();
    }
  }
}

}  // namespace keltrane::host
