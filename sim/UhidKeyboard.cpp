// Presents an emulated keyboard to the kernel through /dev/uhid.
#include "sim/UhidKeyboard.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "device/ProtocolConstants.h"
#include "platform/ThreadName.h"

namespace keltrane::sim {
namespace {

constexpr int kBusUsb = 0x03;
constexpr std::uint8_t kFirstModifier = 0xE0;
constexpr std::uint8_t kLastModifier = 0xE7;
constexpr std::size_t kBootKeySlots = 6;

std::atomic<int> g_nextInstance{1};

// The boot keyboard: 8-byte input report (modifiers, reserved, six keys), LED output.
const std::vector<std::uint8_t> kBootDescriptor = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

// Consumer control: one 16-bit usage held at a time.
const std::vector<std::uint8_t> kConsumerDescriptor = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                                                       0x26, 0xFF, 0x03, 0x19, 0x00, 0x2A, 0xFF, 0x03,
                                                       0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};

// The vendor collection (usage page 0xFF01, usage 1): 64-byte input and output
// reports and a 7-byte feature report, unnumbered; the command sets put their own
// report number in front of feature reports.
const std::vector<std::uint8_t> kVendorDescriptor = {0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF,
                                                     0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40,
                                                     0x09, 0x01, 0x91, 0x02, 0x95, 0x07, 0x09, 0x01, 0xB1, 0x02, 0xC0};

bool WriteEvent(int fd, const uhid_event& ev) {
  for (;;) {
    const ssize_t n = write(fd, &ev, sizeof ev);
    if (n == static_cast<ssize_t>(sizeof ev)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

void CopyText(std::uint8_t* target, std::size_t size, const std::string& text) {
  std::snprintf(reinterpret_cast<char*>(target), size, "%s", text.c_str());
}

}  // namespace

UhidKeyboard::UhidKeyboard(std::shared_ptr<EmulatedKeyboard> keyboard)
    : m_keyboard(std::move(keyboard)), m_instance(g_nextInstance.fetch_add(1)) {}

UhidKeyboard::~UhidKeyboard() { Unplug(); }

std::string UhidKeyboard::Phys(int interfaceNumber) const {
  return "keltrane-emu-" + std::to_string(getpid()) + "-" + std::to_string(m_instance) + "/input" +
         std::to_string(interfaceNumber);
}

bool UhidKeyboard::Create(int interfaceNumber, const std::vector<std::uint8_t>& descriptor) {
  const int fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    m_error = std::string("cannot open /dev/uhid: ") + std::strerror(errno);
    return false;
  }
  uhid_event ev{};
  ev.type = UHID_CREATE2;
  const KeyboardIdentity& id = m_keyboard->Identity();
  CopyText(ev.u.create2.name, sizeof ev.u.create2.name, id.product);
  CopyText(ev.u.create2.phys, sizeof ev.u.create2.phys, Phys(interfaceNumber));
  ev.u.create2.rd_size = static_cast<std::uint16_t>(descriptor.size());
  ev.u.create2.bus = kBusUsb;
  ev.u.create2.vendor = id.vendorId;
  ev.u.create2.product = id.productId;
  ev.u.create2.version = id.release;
  std::memcpy(ev.u.create2.rd_data, descriptor.data(), descriptor.size());
  if (!WriteEvent(fd, ev)) {
    m_error = std::string("UHID_CREATE2 refused: ") + std::strerror(errno);
    close(fd);
    return false;
  }
  m_devices.push_back({interfaceNumber, fd});
  return true;
}

bool UhidKeyboard::Plug() {
  if (Plugged()) return true;
  m_error.clear();
  m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const KeyboardIdentity& id = m_keyboard->Identity();
  bool ok = m_stopFd >= 0 && Create(EmulatedKeyboard::kBootInterface, kBootDescriptor);
  if (ok) ok = Create(EmulatedKeyboard::kConsumerInterface, kConsumerDescriptor);
  if (ok && id.vendorChannel) ok = Create(EmulatedKeyboard::kCommandInterface, kVendorDescriptor);
  if (ok && id.lightChannel) ok = Create(EmulatedKeyboard::kLightInterface, kVendorDescriptor);
  if (!ok) {
    if (m_error.empty()) m_error = "cannot create the stop event";
    const std::string error = m_error;
    Unplug();
    m_error = error;
    return false;
  }
  m_thread = std::thread([this] {
    platform::NameThisThread("uhid-keyboard");
    Run();
  });
  return true;
}

void UhidKeyboard::Unplug() {
  if (m_thread.joinable()) {
    const std::uint64_t one = 1;
    if (write(m_stopFd, &one, sizeof one) < 0) {
      // An eventfd counter cannot overflow from one write.
    }
    m_thread.join();
  }
  for (const Device& d : m_devices) {
    uhid_event ev{};
    ev.type = UHID_DESTROY;
    WriteEvent(d.fd, ev);  // closing destroys the device as well
    close(d.fd);
  }
  m_devices.clear();
  if (m_stopFd >= 0) close(m_stopFd);
  m_stopFd = -1;
  std::lock_guard<std::mutex> guard(m_keysLock);
  m_modifiers = 0;
  m_keys.clear();
}

void UhidKeyboard::Run() {
  std::vector<pollfd> fds;
  for (const Device& d : m_devices) fds.push_back({d.fd, POLLIN, 0});
  fds.push_back({m_stopFd, POLLIN, 0});
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds.back().revents != 0) return;
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
      if (fds[i].revents & POLLIN) Serve(m_devices[i]);
      // A device the kernel hung up on is no longer polled.
      if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) fds[i].fd = -1;
    }
  }
}

// Answers one kernel request: output reports and feature transfers go to the emulator.
void UhidKeyboard::Serve(const Device& device) {
  uhid_event ev{};
  const ssize_t n = read(device.fd, &ev, sizeof ev);
  if (n <= 0) return;
  const int iface = device.interfaceNumber;
  switch (ev.type) {
    case UHID_OUTPUT: {
      const std::size_t size = std::min<std::size_t>(ev.u.output.size, UHID_DATA_MAX);
      m_keyboard->OnWrite(iface, ev.u.output.data, size);
      break;
    }
    case UHID_GET_REPORT: {
      uhid_event reply{};
      reply.type = UHID_GET_REPORT_REPLY;
      reply.u.get_report_reply.id = ev.u.get_report.id;
      int got = -1;
      if (ev.u.get_report.rtype == UHID_FEATURE_REPORT) {
        std::uint8_t buffer[kFeatureReportSize] = {ev.u.get_report.rnum};
        got = m_keyboard->OnGetFeature(iface, buffer, sizeof buffer);
        if (got > 0) std::memcpy(reply.u.get_report_reply.data, buffer, static_cast<std::size_t>(got));
      }
      reply.u.get_report_reply.err = got < 0 ? EIO : 0;
      reply.u.get_report_reply.size = static_cast<std::uint16_t>(got < 0 ? 0 : got);
      WriteEvent(device.fd, reply);
      break;
    }
    case UHID_SET_REPORT: {
      uhid_event reply{};
      reply.type = UHID_SET_REPORT_REPLY;
      reply.u.set_report_reply.id = ev.u.set_report.id;
      int sent = -1;
      if (ev.u.set_report.rtype == UHID_FEATURE_REPORT) {
        const std::size_t size = std::min<std::size_t>(ev.u.set_report.size, UHID_DATA_MAX);
        sent = m_keyboard->OnSetFeature(iface, ev.u.set_report.data, size);
      } else if (ev.u.set_report.rtype == UHID_OUTPUT_REPORT) {
        const std::size_t size = std::min<std::size_t>(ev.u.set_report.size, UHID_DATA_MAX);
        sent = m_keyboard->OnWrite(iface, ev.u.set_report.data, size);
      }
      reply.u.set_report_reply.err = sent < 0 ? EIO : 0;
      WriteEvent(device.fd, reply);
      break;
    }
    default:
      break;  // start, stop, open, close: nothing to do
  }
}

bool UhidKeyboard::SendInput(int interfaceNumber, const std::uint8_t* data, std::size_t size) {
  const auto device = std::find_if(m_devices.begin(), m_devices.end(),
                                   [&](const Device& d) { return d.interfaceNumber == interfaceNumber; });
  if (device == m_devices.end() || size > UHID_DATA_MAX) return false;
  uhid_event ev{};
  ev.type = UHID_INPUT2;
  ev.u.input2.size = static_cast<std::uint16_t>(size);
  std::memcpy(ev.u.input2.data, data, size);
  return WriteEvent(device->fd, ev);
}

bool UhidKeyboard::SendKeys() {
  std::uint8_t report[8] = {m_modifiers};
  for (std::size_t i = 0; i < m_keys.size(); ++i) report[2 + i] = m_keys[i];
  return SendInput(EmulatedKeyboard::kBootInterface, report, sizeof report);
}

bool UhidKeyboard::PressConsumer(std::uint16_t usage) {
  std::lock_guard<std::mutex> guard(m_keysLock);
  const std::uint8_t report[2] = {static_cast<std::uint8_t>(usage & 0xFF), static_cast<std::uint8_t>(usage >> 8)};
  return Plugged() && SendInput(EmulatedKeyboard::kConsumerInterface, report, sizeof report);
}

bool UhidKeyboard::ReleaseConsumer() {
  std::lock_guard<std::mutex> guard(m_keysLock);
  const std::uint8_t report[2] = {0, 0};
  return Plugged() && SendInput(EmulatedKeyboard::kConsumerInterface, report, sizeof report);
}

bool UhidKeyboard::PressKey(std::uint8_t usage) {
  std::lock_guard<std::mutex> guard(m_keysLock);
  if (!Plugged() || usage == 0) return false;
  if (usage >= kFirstModifier && usage <= kLastModifier) {
    m_modifiers |= static_cast<std::uint8_t>(1u << (usage - kFirstModifier));
  } else if (std::find(m_keys.begin(), m_keys.end(), usage) == m_keys.end()) {
    if (m_keys.size() >= kBootKeySlots) return false;
    m_keys.push_back(usage);
  }
  return SendKeys();
}

bool UhidKeyboard::ReleaseKey(std::uint8_t usage) {
  std::lock_guard<std::mutex> guard(m_keysLock);
  if (!Plugged()) return false;
  if (usage >= kFirstModifier && usage <= kLastModifier) {
    m_modifiers &= static_cast<std::uint8_t>(~(1u << (usage - kFirstModifier)));
  } else {
    m_keys.erase(std::remove(m_keys.begin(), m_keys.end(), usage), m_keys.end());
  }
  return SendKeys();
}

}  // namespace keltrane::sim
