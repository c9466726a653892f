// The process-wide HID link and its transport operations.
#include "device/DeviceLink.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "device/HidapiTransport.h"
#include "platform/Realtime.h"

namespace keltrane {

DeviceLink& DeviceLink::Instance() {
  static DeviceLink link;
  return link;
}

DeviceLink::DeviceLink() = default;

DeviceLink::DeviceLink(std::shared_ptr<HidTransport> transport)
    : m_transport(std::move(transport)), m_transportSet(true) {}

DeviceLink::~DeviceLink() {
  std::lock_guard<std::mutex> guard(m_lock);
  ReleaseHandlesLocked();
}

void DeviceLink::SetTransport(std::shared_ptr<HidTransport> transport) {
  std::lock_guard<std::mutex> guard(m_lock);
  ReleaseHandlesLocked();
  m_currentType = 0;
  m_transport = std::move(transport);
  m_transportSet = true;
}

void DeviceLink::AddMode(const CatalogueEntry& entry) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_modes.push_back(entry);
}

void DeviceLink::AddMode(int vid, int pid, const std::string& productName, int deviceType, int modeValue,
                         const std::string& hidInterface) {
  CatalogueEntry entry;
  entry.vendorId = static_cast<std::uint32_t>(vid);
  entry.productId = static_cast<std::uint32_t>(pid);
  entry.name = productName;
  entry.deviceType = deviceType;
  entry.modeValue = modeValue;
  entry.hidInterface = hidInterface;
  AddMode(entry);
}

void DeviceLink::ClearModes() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_modes.clear();
}

std::vector<CatalogueEntry> DeviceLink::Modes() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_modes;
}

void DeviceLink::Refresh() {
  std::lock_guard<std::mutex> guard(m_lock);
  ReleaseHandlesLocked();
  if (!m_transportSet) {
    m_transport = std::make_shared<HidapiTransport>();
    m_transportSet = true;
  }
  if (!m_transport) return;
  for (const HidDeviceInfo& info : m_transport->Enumerate()) {
    const CatalogueEntry* accept = nullptr;
    for (const CatalogueEntry& m : m_modes) {
      if (m.vendorId == info.vendorId && m.productId == info.productId && (m.name.empty() || m.name == info.product)) {
        accept = &m;
        break;
      }
    }
    if (accept == nullptr) continue;
    std::shared_ptr<HidHandle> handle = m_transport->Open(info.path);
    if (!handle) continue;  // held exclusively elsewhere, or gone
    if (info.usagePage != kVendorUsagePage || info.usage != kVendorUsage) continue;  // closed again
    if (info.interfaceNumber == kLightChannelInterface) {
      m_lightChannel = handle;  // with several, the last one found is used
      continue;
    }
    DeviceRecord r;
    r.index = static_cast<int>(m_records.size());
    r.vid = info.vendorId;
    r.pid = info.productId;
    r.path = info.path;
    r.product = info.product;
    r.interfaceNumber = info.interfaceNumber;
    r.release = info.release;
    // Type and kind come from the first filter with equal ids, as the product
    // name plays no part here.
    for (const CatalogueEntry& m : m_modes) {
      if (m.vendorId == info.vendorId && m.productId == info.productId) {
        r.deviceType = m.deviceType;
        r.connectionKind = m.modeValue;
        break;
      }
    }
    r.online = r.connectionKind == kConnectionWired ? 1 : 0;
    r.handle = std::move(handle);
    m_records.push_back(std::move(r));
  }
}

void DeviceLink::CloseAll() {
  std::lock_guard<std::mutex> guard(m_lock);
  CloseAllLocked();
}

void DeviceLink::CloseAllLocked() {
  if (!m_opened) return;
  ReleaseHandlesLocked();
}

void DeviceLink::ReleaseHandlesLocked() {
  m_records.clear();  // the handles close when the last user lets go of them
  m_lightChannel.reset();
  m_current.reset();
}

void DeviceLink::SetOpened(bool opened) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_opened = opened;
}

bool DeviceLink::Opened() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_opened;
}

void DeviceLink::SetCurrentType(int type) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_currentType = type;
  m_current.reset();
}

int DeviceLink::CurrentType() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_currentType;
}

void DeviceLink::ClearCurrentHandle() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_current.reset();
}

std::shared_ptr<HidHandle> DeviceLink::CurrentHandleLocked() {
  if (m_current) return m_current;
  for (int kind : {kConnectionWired, kConnectionReceiver, kConnectionWireless}) {
    for (const DeviceRecord& r : m_records) {
      if (r.deviceType == m_currentType && r.connectionKind == kind) {
        m_current = r.handle;
        return m_current;
      }
    }
  }
  return nullptr;
}

std::shared_ptr<HidHandle> DeviceLink::CommandChannelLocked() { return m_opened ? CurrentHandleLocked() : nullptr; }

std::shared_ptr<HidHandle> DeviceLink::LightChannelLocked() { return m_opened ? m_lightChannel : nullptr; }

std::shared_ptr<HidHandle> DeviceLink::CurrentHandle() {
  std::lock_guard<std::mutex> guard(m_lock);
  return CurrentHandleLocked();
}

bool DeviceLink::HasLightChannel() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lightChannel != nullptr;
}

bool DeviceLink::CurrentLost() {
  std::lock_guard<std::mutex> guard(m_lock);
  auto h = CurrentHandleLocked();
  return h && h->Disconnected();
}

int DeviceLink::ConnectionKindOfCurrentType() const {
  std::lock_guard<std::mutex> guard(m_lock);
  auto has = [&](int kind) {
    return std::any_of(m_records.begin(), m_records.end(), [&](const DeviceRecord& r) {
      return r.deviceType == m_currentType && r.connectionKind == kind;
    });
  };
  if (has(kConnectionWired)) return kConnectionWired;
  if (has(kConnectionWireless)) return kConnectionWireless;
  if (has(kConnectionReceiver)) return kConnectionReceiver;
  return -1;
}

bool DeviceLink::RecordsOfCurrentType(std::vector<DeviceRecord>& out) const {
  std::lock_guard<std::mutex> guard(m_lock);
  out.clear();
  if (m_records.empty()) return false;
  for (const DeviceRecord& r : m_records)
    if (m_currentType == 0 || r.deviceType == m_currentType) out.push_back(r);
  return true;
}

int DeviceLink::FindRecord(int vid, int pid, const std::string& productName, int connectionKind) const {
  std::lock_guard<std::mutex> guard(m_lock);
  for (std::size_t i = 0; i < m_records.size(); ++i) {
    const DeviceRecord& r = m_records[i];
    if (r.vid == vid && r.pid == pid && r.connectionKind == connectionKind &&
        (productName.empty() || r.product == productName))
      return static_cast<int>(i);
  }
  return -1;
}

int DeviceLink::WriteOn(const std::shared_ptr<HidHandle>& handle, const OutputReport& report) {
  std::size_t length = std::max(handle->OutputReportLength(), report.size());
  std::vector<std::uint8_t> bytes(length, 0);
  std::copy(report.begin(), report.end(), bytes.begin());
  int r = handle->Write(bytes.data(), bytes.size());
  if (r < 0) m_lastError = handle->LastError();
  return r;
}

bool DeviceLink::WriteWithRetry(ChannelLookup channel, const OutputReport& report, int retryPauseMs) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1 && !Pause(retryPauseMs)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    // Looked up again for the retry: the keyboard may have gone during the pause.
    auto h = (this->*channel)();
    if (!h) return false;
    if (WriteOn(h, report) > 0) return true;
  }
  return false;
}

bool DeviceLink::WriteReport(const OutputReport& report) {
  return WriteWithRetry(&DeviceLink::CommandChannelLocked, report, pause::kWriteRetry);
}

// A packet that did not go out is reported, so that a frame stops at its first
// failed packet instead of spending a retry on every packet of a vanished keyboard.
bool DeviceLink::WriteLightReport(const OutputReport& report) {
  return WriteWithRetry(&DeviceLink::LightChannelLocked, report, pause::kWriteRetry);
}

bool DeviceLink::WriteData(const OutputPayload& payload) {
  OutputReport report{};
  report[0] = kOutputReportId;
  std::copy(payload.begin(), payload.end(), report.begin() + 1);
  return WriteWithRetry(&DeviceLink::CommandChannelLocked, report, pause::kWriteDataRetry);
}

DeviceLink::Burst::Burst(DeviceLink& link) : m_link(link) {
  std::unique_lock<std::mutex> lock(m_link.m_lock);
  auto self = std::this_thread::get_id();
  m_link.m_burstEnd.wait(lock, [&] { return m_link.m_burstDepth == 0 || m_link.m_burstOwner == self; });
  m_link.m_burstOwner = self;
  ++m_link.m_burstDepth;
}

DeviceLink::Burst::~Burst() {
  {
    std::lock_guard<std::mutex> guard(m_link.m_lock);
    if (--m_link.m_burstDepth == 0) m_link.m_burstOwner = std::thread::id();
  }
  m_link.m_burstEnd.notify_all();
}

bool DeviceLink::SendFeature(const FeatureReport& report) {
  {
    std::unique_lock<std::mutex> lock(m_lock);
    auto self = std::this_thread::get_id();
    m_burstEnd.wait(lock, [&] { return m_burstDepth == 0 || m_burstOwner == self; });
    if (!CommandChannelLocked()) return false;
  }
  if (!Pause(pause::kFeature)) return false;
  SendFeatureChecked(report);
  return false;
}

bool DeviceLink::SendFeatureChecked(const FeatureReport& report) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_burstDepth > 0 && m_burstOwner != std::this_thread::get_id()) return false;
  auto h = CommandChannelLocked();
  if (!h) return false;
  if (h->SendFeatureReport(report.data(), report.size()) < 0) {
    m_lastError = h->LastError();
    return false;
  }
  return true;
}

bool DeviceLink::ReadSlotTable(SlotTable& table) {
  bool complete = false;
  return ReadSlotTable(table, complete);
}

bool DeviceLink::ReadSlotTable(SlotTable& table, bool& complete) {
  complete = false;
  int answered = 0;
  Burst burst(*this);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto h = CommandChannelLocked();
    if (!h) return false;
    FeatureReport request = protoB::EncodeSlotTableRequest();
    if (h->SendFeatureReport(request.data(), request.size()) < 0) m_lastError = h->LastError();
  }
  for (int i = 0; i < protoB::kSlotTableReads; ++i) {
    FeatureReport buffer = protoB::EncodeSlotTableRequest();
    if (!Pause(pause::kFeature)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    auto h = CommandChannelLocked();
    if (!h) return false;
    int got = h->GetFeatureReport(buffer.data(), buffer.size());
    if (got <= 0) {
      m_lastError = h->LastError();
      continue;
    }
    // A full answer of report 7 counts towards a complete table; the bytes of any
    // answer are taken all the same.
    if (got > protoB::kSlotTableChunk && buffer[0] == kFeatureReportId) ++answered;
    // Only the bytes that arrived are taken, never more than this read's share.
    int n = std::min(got - 1, protoB::kSlotTableChunk);
    for (int k = 0; k < n; ++k)
      table.bytes[static_cast<std::size_t>(protoB::kSlotTableChunk * i + k)] = buffer[static_cast<std::size_t>(1 + k)];
  }
  complete = answered == protoB::kSlotTableReads;
  return true;
}

bool DeviceLink::ReadFirmwareVersion(int& version) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!CommandChannelLocked()) return false;
  }
  Burst burst(*this);
  if (!Pause(pause::kFeature)) return false;
  if (!SendFeatureChecked(protoB::EncodeVersionRequest())) return false;
  // Only an answer that was read gives a version: a keyboard that vanished or refused the read
  // must not look like firmware 0, which every update check would take for an old one.
  FeatureReport answer{};
  bool answered = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Pause(pause::kFeature)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    auto h = CommandChannelLocked();
    if (!h) return false;
    answer[0] = kFeatureReportId;
    if (h->GetFeatureReport(answer.data(), answer.size()) < 0) {
      m_lastError = h->LastError();
      return false;
    }
    answered = true;
    if (answer[0] == kFeatureReportId) break;
  }
  if (!answered) return false;
  version = (answer[1] << 8) | answer[2];
  return true;
}

bool DeviceLink::Pause(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  return platform::SleepUntil(until, [this] { return m_interrupted.load(); });
}

void DeviceLink::Interrupt() { m_interrupted.store(true); }

void DeviceLink::ClearInterrupt() { m_interrupted.store(false); }

bool DeviceLink::Interrupted() const { return m_interrupted.load(); }

std::string DeviceLink::LastError() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lastError;
}

}  // namespace keltrane
