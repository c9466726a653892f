// The uinput backend of the virtual device: reports become evdev key and button
// events of a uinput device made with libevdev.
#include <errno.h>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include "host/KeyUsage.h"
#include "host/VirtualInput.h"

namespace keltrane::host {

namespace {

// Mouse part bits 0..4: left, right, middle, button 4, button 5.
constexpr int kButtonCodes[kVHidevMouseButtons] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA};

class UinputOutput : public VirtualInputOutput {
 public:
  ~UinputOutput() override { Close(); }

  bool Open(int* error) override {
    if (m_uinput != nullptr) return true;
    const int fd = open("/dev/uinput", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      if (error != nullptr) *error = errno;
      return false;
    }
    libevdev* dev = libevdev_new();
    libevdev_set_name(dev, "vhidev");
    libevdev_set_id_bustype(dev, BUS_VIRTUAL);
    libevdev_set_id_vendor(dev, kVHidevVendorId);
    libevdev_set_id_product(dev, kVHidevProductId);
    libevdev_enable_event_type(dev, EV_KEY);
    for (int usage = 1; usage < 256; ++usage) {
      if (const int code = EvdevOfKeyboardUsage(usage)) libevdev_enable_event_code(dev, EV_KEY, code, nullptr);
    }
    for (const ConsumerKey& key : ConsumerKeys()) libevdev_enable_event_code(dev, EV_KEY, key.evdev, nullptr);
    for (int code : kButtonCodes) libevdev_enable_event_code(dev, EV_KEY, code, nullptr);
    // Relative axes make desktops take the buttons as a pointer's.
    libevdev_enable_event_type(dev, EV_REL);
    libevdev_enable_event_code(dev, EV_REL, REL_X, nullptr);
    libevdev_enable_event_code(dev, EV_REL, REL_Y, nullptr);
    const int rc = libevdev_uinput_create_from_device(dev, fd, &m_uinput);
    libevdev_free(dev);
    if (rc < 0) {
      close(fd);
      m_uinput = nullptr;
      if (error != nullptr) *error = -rc;
      return false;
    }
    m_fd = fd;
    return true;
  }

  void Close() override {
    if (m_uinput == nullptr) return;
    std::vector<VHidevChange> changes;
    m_decoder.ReleaseAll(&changes);
    Emit(changes);
    libevdev_uinput_destroy(m_uinput);
    close(m_fd);
    m_uinput = nullptr;
    m_fd = -1;
  }

  bool IsOpen() const override { return m_uinput != nullptr; }

  bool WriteReport(const VHidevReport& report) override {
    if (m_uinput == nullptr) return false;
    std::vector<VHidevChange> changes;
    m_decoder.Apply(report, &changes);
    return Emit(changes);
  }

 private:
  bool Emit(const std::vector<VHidevChange>& changes) {
    bool ok = true;
    for (const VHidevChange& change : changes) {
      int code = 0;
      switch (change.kind) {
        case VHidevChange::kKey:
          code = EvdevOfKeyboardUsage(change.code);
          break;
        case VHidevChange::kMouseButton:
          code = kButtonCodes[change.code];
          break;
        case VHidevChange::kConsumer:
          code = EvdevOfConsumerUsage(change.code);
          break;
      }
      if (code == 0) continue;
      ok = libevdev_uinput_write_event(m_uinput, EV_KEY, code, change.pressed ? 1 : 0) == 0 && ok;
      ok = libevdev_uinput_write_event(m_uinput, EV_SYN, SYN_REPORT, 0) == 0 && ok;
    }
    return ok;
  }

  libevdev_uinput* m_uinput = nullptr;
  int m_fd = -1;
  VHidevDecoder m_decoder;
};

}  // namespace

std::unique_ptr<VirtualInputOutput> MakeUinputOutput() { return std::make_unique<UinputOutput>(); }

}  // namespace keltrane::host
