// The HID transport over hidapi's hidraw backend.
#include "device/HidapiTransport.h"

#include <hidapi/hidapi.h>

#include <unistd.h>

#include <cerrno>

#include "base/TextCodec.h"

namespace keltrane {
namespace {

// hidapi hands out wide strings; the program keeps UTF-8.
std::string ToUtf8(const wchar_t* w) {
  std::string out;
  if (w == nullptr) return out;
  // Code points that are no characters (surrogates, above U+10FFFF) are dropped.
  for (; *w != 0; ++w) text::AppendUtf8(out, static_cast<char32_t>(*w));
  return out;
}

class HidapiHandle : public HidHandle {
 public:
  HidapiHandle(hid_device* dev, std::string path) : m_dev(dev), m_path(std::move(path)) {}
  ~HidapiHandle() override { hid_close(m_dev); }

  int Write(const std::uint8_t* data, std::size_t length) override { return Check(hid_write(m_dev, data, length)); }
  int SendFeatureReport(const std::uint8_t* data, std::size_t length) override {
    return Check(hid_send_feature_report(m_dev, data, length));
  }
  int GetFeatureReport(std::uint8_t* data, std::size_t length) override {
    return Check(hid_get_feature_report(m_dev, data, length));
  }
  bool Disconnected() const override { return m_gone; }
  std::string LastError() const override { return m_error; }

 private:
  // Keeps the failure text, and notes a vanished device: hidraw answers ENODEV
  // once the keyboard is unplugged, and its node goes away; every later transfer
  // would fail too.
  int Check(int result) {
    if (result < 0) {
      int err = errno;
      if (err == ENODEV || err == ENOENT || err == ESHUTDOWN || ::access(m_path.c_str(), F_OK) != 0) m_gone = true;
      m_error = ToUtf8(hid_error(m_dev));
      std::size_t cr = m_error.find('\r');
      if (cr != std::string::npos) m_error.resize(cr);
    }
    return result;
  }
  hid_device* m_dev;
  std::string m_path;
  bool m_gone = false;
  std::string m_error;
};

}  // namespace

HidapiTransport::HidapiTransport() = default;

HidapiTransport::~HidapiTransport() {
  if (m_initialised) hid_exit();
}

bool HidapiTransport::EnsureInit() {
  if (!m_initialised) m_initialised = hid_init() == 0;
  return m_initialised;
}

std::vector<HidDeviceInfo> HidapiTransport::Enumerate() {
  std::vector<HidDeviceInfo> out;
  if (!EnsureInit()) return out;
  hid_device_info* list = hid_enumerate(0, 0);
  for (hid_device_info* d = list; d != nullptr; d = d->next) {
    HidDeviceInfo info;
    info.path = d->path != nullptr ? d->path : "";
    info.vendorId = d->vendor_id;
    info.productId = d->product_id;
    info.release = d->release_number;
    info.usagePage = d->usage_page;
    info.usage = d->usage;
    info.interfaceNumber = d->interface_number;
    info.product = ToUtf8(d->product_string);
    out.push_back(std::move(info));
  }
  hid_free_enumeration(list);
  return out;
}

std::unique_ptr<HidHandle> HidapiTransport::Open(const std::string& path) {
  if (!EnsureInit()) return nullptr;
  hid_device* dev = hid_open_path(path.c_str());
  if (dev == nullptr) return nullptr;
  return std::make_unique<HidapiHandle>(dev, path);
}

}  // namespace keltrane
