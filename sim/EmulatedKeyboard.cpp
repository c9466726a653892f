// Firmware stand-in for one keyboard.
#include "sim/EmulatedKeyboard.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace keltrane::sim {
namespace {

constexpr int kBootUsagePage = 0x01;
constexpr int kBootUsage = 0x06;
constexpr int kConsumerUsagePage = 0x0C;
constexpr int kConsumerUsage = 0x01;
constexpr std::uint8_t kWrongReportId = 0x06;

std::atomic<int> g_nextSerial{1};

}  // namespace

EmulatedKeyboard::EmulatedKeyboard(KeyboardIdentity identity)
    : m_identity(std::move(identity)), m_serial(g_nextSerial.fetch_add(1)) {}

std::vector<HidDeviceInfo> EmulatedKeyboard::Interfaces() const {
  struct Collection {
    int iface;
    int page;
    int usage;
    bool present;
  };
  const Collection collections[] = {
      {kBootInterface, kBootUsagePage, kBootUsage, true},
      {kCommandInterface, kVendorUsagePage, kVendorUsage, m_identity.vendorChannel},
      {kConsumerInterface, kConsumerUsagePage, kConsumerUsage, true},
      {kLightInterface, kVendorUsagePage, kVendorUsage, m_identity.lightChannel},
  };
  std::vector<HidDeviceInfo> out;
  for (const Collection& c : collections) {
    if (!c.present) continue;
    char path[96];
    std::snprintf(path, sizeof path, "sim:%d:%04x:%04x:%02d", m_serial, m_identity.vendorId, m_identity.productId,
                  c.iface);
    HidDeviceInfo info;
    info.path = path;
    info.vendorId = m_identity.vendorId;
    info.productId = m_identity.productId;
    info.release = m_identity.release;
    info.usagePage = c.page;
    info.usage = c.usage;
    info.interfaceNumber = c.iface;
    info.product = m_identity.product;
    out.push_back(std::move(info));
  }
  return out;
}

void EmulatedKeyboard::Delay() const {
  int ms;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    ms = m_failure.answerDelayMs;
  }
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void EmulatedKeyboard::Record(ReportKind kind, int iface, const std::uint8_t* data, std::size_t length, bool accepted) {
  RecordedReport r;
  r.time = std::chrono::steady_clock::now();
  r.kind = kind;
  r.interfaceNumber = iface;
  r.bytes.assign(data, data + length);
  r.accepted = accepted;
  m_reports.push_back(std::move(r));
}

bool EmulatedKeyboard::AcceptWrite() {
  if (!m_plugged.load() || m_failure.refuseWrites) return false;
  if (m_failure.refuseNextWrites > 0) {
    --m_failure.refuseNextWrites;
    return false;
  }
  if (m_failure.vanishAfterReports == 0) {
    m_plugged.store(false);
    return false;
  }
  if (m_failure.vanishAfterReports > 0) --m_failure.vanishAfterReports;
  return true;
}

int EmulatedKeyboard::OnWrite(int iface, const std::uint8_t* data, std::size_t length) {
  Delay();
  std::lock_guard<std::mutex> guard(m_lock);
  if (data == nullptr || length == 0) return -1;
  bool ok = AcceptWrite();
  Record(ReportKind::Output, iface, data, length, ok);
  if (!ok) return -1;
  HandleOutput(iface, data, length);
  return static_cast<int>(length);
}

int EmulatedKeyboard::OnSetFeature(int iface, const std::uint8_t* data, std::size_t length) {
  Delay();
  std::lock_guard<std::mutex> guard(m_lock);
  if (data == nullptr || length == 0) return -1;
  // Feature report 7 belongs to the command interface; the other interfaces have none.
  bool ok = iface == kCommandInterface && AcceptWrite() && data[0] == kFeatureReportId;
  Record(ReportKind::SetFeature, iface, data, length, ok);
  if (!ok) return -1;
  HandleFeature(data, length);
  return static_cast<int>(length);
}

int EmulatedKeyboard::OnGetFeature(int iface, std::uint8_t* data, std::size_t length) {
  Delay();
  std::lock_guard<std::mutex> guard(m_lock);
  if (data == nullptr || length == 0 || !m_plugged.load() || iface != kCommandInterface || m_failure.refuseReads) {
    if (data != nullptr && length > 0) Record(ReportKind::GetFeature, iface, data, 1, false);
    return -1;
  }
  std::array<std::uint8_t, kFeatureReportSize> answer{};
  answer[0] = kFeatureReportId;
  if (m_pending == Pending::SlotTable && m_readCursor < protoB::kSlotTableReads) {
    auto table = SlotTableLocked();
    for (int i = 0; i < protoB::kSlotTableChunk; ++i)
      answer[static_cast<std::size_t>(1 + i)] =
          table[static_cast<std::size_t>(protoB::kSlotTableChunk * m_readCursor + i)];
    ++m_readCursor;
  } else if (m_pending == Pending::Version) {
    answer[1] = static_cast<std::uint8_t>(m_state.firmwareVersion >> 8);
    answer[2] = static_cast<std::uint8_t>(m_state.firmwareVersion & 0xFF);
  }
  if (m_failure.wrongReportId) answer[0] = kWrongReportId;
  if (m_failure.garbageAnswers)
    for (auto& b : answer) b = static_cast<std::uint8_t>(m_random() & 0xFF);
  std::size_t n = std::min(length, answer.size());
  std::copy(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(n), data);
  Record(ReportKind::GetFeature, iface, data, n, true);
  return static_cast<int>(n);
}

void EmulatedKeyboard::StoreChunk(std::uint8_t* target, std::size_t targetSize, const std::uint8_t* report,
                                  int dataStart) {
  // [2] declared length, [3] offset low, [4] offset high, data from dataStart.
  int length = report[2];
  int offset = report[3] | (report[4] << 8);
  int room = static_cast<int>(kOutputReportSize) - dataStart;
  for (int i = 0; i < std::min(length, room); ++i) {
    std::size_t at = static_cast<std::size_t>(offset + i);
    if (at < targetSize) target[at] = report[dataStart + i];
  }
}

void EmulatedKeyboard::HandleOutput(int iface, const std::uint8_t* data, std::size_t length) {
  OutputReport r{};
  std::copy(data, data + std::min(length, r.size()), r.begin());
  const std::uint8_t* p = r.data() + 1;
  // Commands travel on the command interface, frames on the light interface; the
  // boot keyboard and consumer control interfaces carry neither.
  bool frame = p[0] == protoA::kHostColourFrame;
  if (iface != (frame ? kLightInterface : kCommandInterface)) return;
  if (std::equal(protoB::kWirelessSignature.begin(), protoB::kWirelessSignature.end(), p)) {
    HandleWireless(p);
    return;
  }
  switch (p[0]) {
    case protoA::kSelectMode:
      m_state.selectedModeA = p[2];
      m_state.lightMode = p[2];
      break;
    case protoA::kLightParams:
      std::copy(r.begin() + 1, r.begin() + 8, m_state.lightParamsA.begin() + 1);
      break;
    case protoA::kKeyMap:
      StoreChunk(m_state.keyMap.data(), m_state.keyMap.size(), r.data(), 5);
      break;
    case protoA::kMacro: {
      int slot = r[5];
      int offset = r[3] | (r[4] << 8);
      auto& buffer = m_state.macrosA[slot];
      if (offset == 0 || buffer.empty()) buffer.assign(protoA::kMacroBufferSize, 0);
      StoreChunk(buffer.data(), buffer.size(), r.data(), 6);
      // A shortcut packet declares only its 3 x n step bytes, yet carries play
      // count and n ahead of them (a macro's first packet declares 3 x n + 3 or
      // 59, never 3 x n): the keyboard keeps the whole shortcut.
      int steps = r[7];
      if (offset == 0 && r[2] == 3 * steps) {
        int end = std::min(static_cast<int>(kOutputReportSize), 8 + 3 * steps);
        std::copy(r.begin() + 6, r.begin() + end, buffer.begin());
      }
      break;
    }
    case protoA::kColourTable:
      StoreChunk(m_state.colourTable.data(), m_state.colourTable.size(), r.data(), 5);
      break;
    case protoA::kHostColourSwitch0:
      if (p[1] == protoA::kHostColourSwitch1 && p[2] == protoA::kHostColourSwitch2) m_state.hostColours = true;
      break;
    case protoA::kHostColourFrame:
      StoreChunk(m_state.frame.data(), m_state.frame.size(), r.data(), 5);
      if ((r[3] | (r[4] << 8)) == (protoA::kFramePackets - 1) * protoA::kFrameChunk) ++m_state.framesShown;
      break;
    case protoA::kFactoryReset[0]:
      if (std::equal(protoA::kFactoryReset.begin(), protoA::kFactoryReset.end(), p)) FactoryReset();
      break;
    default:
      break;
  }
}

void EmulatedKeyboard::HandleWireless(const std::uint8_t* p) {
  bool fill = true;
  for (int i = 0; i < protoB::kWirelessResetFillCount; ++i) fill = fill && p[4 + i] == protoB::kWirelessResetFill;
  if (fill) {
    m_wirelessResetArmed = true;
    return;
  }
  bool zero = std::all_of(p + 4, p + kOutputPayloadSize, [](std::uint8_t b) { return b == 0; });
  if (zero) {
    if (m_wirelessResetArmed) FactoryReset();
    m_wirelessResetArmed = false;
    return;
  }
  if (p[4] == protoB::kWirelessLighting) {
    m_state.lightMode = p[5];
    m_state.lightBrightness = p[6];
    m_state.lightSpeed = p[7];
    m_state.lightSlot = p[9];
    m_state.lightDirection = p[10];
  }
}

void EmulatedKeyboard::HandleFeature(const std::uint8_t* data, std::size_t length) {
  FeatureReport f{};
  std::copy(data, data + std::min(length, f.size()), f.begin());
  // A report that is not the next piece of a macro image ends the image.
  if (f[1] != 0x00) m_imageReports = -1;
  switch (f[1]) {
    case protoB::kMacroSlot:
      m_image.fill(0);
      std::copy(f.begin() + 2, f.end(), m_image.begin());
      m_imageReports = 1;
      break;
    case 0x00:
      if (m_imageReports >= 1 && m_imageReports < protoB::kMacroImageReports) {
        std::copy(f.begin() + 2, f.end(), m_image.begin() + m_imageReports * protoB::kMacroImageChunk);
        if (++m_imageReports == protoB::kMacroImageReports) {
          int slot = m_image[1];
          if (slot >= 1 && slot <= protoB::kMacroSlots) m_state.macroSlots[static_cast<std::size_t>(slot)] = m_image;
          m_imageReports = -1;
        }
      }
      break;
    case protoB::kRemapSlot:
      if (f[3] >= 1 && f[3] <= protoB::kRemapSlots) m_state.remapSlots[f[3]] = {f[4], f[6]};
      break;
    case protoB::kSlotTable:
      m_pending = Pending::SlotTable;
      m_readCursor = 0;
      break;
    case protoB::kFirmwareVersion:
      m_pending = Pending::Version;
      break;
    case protoB::kLighting0:
      if (f[2] != protoB::kLighting1) break;
      m_state.lastLightingFeature = f;
      m_state.lightMode = f[3];
      m_state.lightBrightness = f[4];
      m_state.lightSpeed = f[5];
      m_state.lightSlot = f[6];
      m_state.lightDirection = f[7];
      break;
    case protoB::kFactoryReset0:
      if (f[2] == protoB::kFactoryReset1) FactoryReset();
      break;
    case protoB::kMusicLevel[0]:
      if (std::equal(protoB::kMusicLevel.begin(), protoB::kMusicLevel.end(), f.begin() + 1)) {
        m_state.musicMode = f[5];
        m_state.musicLevel = f[6];
        ++m_state.musicReports;
      }
      break;
    default:
      break;
  }
}

void EmulatedKeyboard::FactoryReset() {
  KeyboardState fresh;
  fresh.firmwareVersion = m_state.firmwareVersion;
  fresh.factoryResets = m_state.factoryResets + 1;
  fresh.musicReports = m_state.musicReports;
  m_state = fresh;
}

void EmulatedKeyboard::LosePower() {
  std::lock_guard<std::mutex> guard(m_lock);
  KeyboardState fresh;
  fresh.firmwareVersion = m_state.firmwareVersion;
  fresh.factoryResets = m_state.factoryResets;
  fresh.musicReports = m_state.musicReports;
  fresh.powerLosses = m_state.powerLosses + 1;
  m_state = fresh;
  m_imageReports = -1;
  m_pending = Pending::None;
  m_readCursor = 0;
}

std::array<std::uint8_t, protoB::kSlotTableSize> EmulatedKeyboard::SlotTableLocked() const {
  std::array<std::uint8_t, protoB::kSlotTableSize> t{};
  for (int s = 1; s <= protoB::kMacroSlots; ++s) {
    const auto& image = m_state.macroSlots[static_cast<std::size_t>(s)];
    t[static_cast<std::size_t>(s)] = image[0] == protoB::kMacroImageMarker ? image[2] : 0;
  }
  for (int s = 1; s <= protoB::kRemapSlots; ++s)
    t[static_cast<std::size_t>(protoB::kFirstRemapByte - 1 + s)] =
        static_cast<std::uint8_t>(m_state.remapSlots[static_cast<std::size_t>(s)].first);
  return t;
}

std::array<std::uint8_t, protoB::kSlotTableSize> EmulatedKeyboard::SlotTableBytes() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return SlotTableLocked();
}

KeyboardState EmulatedKeyboard::State() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_state;
}

std::vector<RecordedReport> EmulatedKeyboard::Reports() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_reports;
}

void EmulatedKeyboard::ClearReports() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_reports.clear();
}

void EmulatedKeyboard::SetFailure(const FailureMode& failure) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_failure = failure;
}

void EmulatedKeyboard::SetFirmwareVersion(std::uint16_t version) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_state.firmwareVersion = version;
}

void EmulatedKeyboard::PresetMacroSlot(int slot, int keyCode) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (slot < 1 || slot > protoB::kMacroSlots) return;
  auto& image = m_state.macroSlots[static_cast<std::size_t>(slot)];
  image.fill(0);
  image[0] = protoB::kMacroImageMarker;
  image[1] = static_cast<std::uint8_t>(slot);
  image[2] = static_cast<std::uint8_t>(keyCode);
}

void EmulatedKeyboard::PresetRemapSlot(int slot, int keyCode, int target) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (slot < 1 || slot > protoB::kRemapSlots) return;
  m_state.remapSlots[static_cast<std::size_t>(slot)] = {keyCode, target};
}

}  // namespace keltrane::sim
