// Firmware stand-in for one keyboard: presents its HID interfaces, accepts every
// report of both command sets, keeps the state they change, answers the read-backs,
// records every report with its time, and can be told to fail.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "device/HidTransport.h"
#include "device/ProtocolConstants.h"

namespace keltrane::sim {

enum class ReportKind { Output, SetFeature, GetFeature };

// One report as the keyboard saw it.
struct RecordedReport {
  std::chrono::steady_clock::time_point time;
  ReportKind kind = ReportKind::Output;
  int interfaceNumber = 0;
  std::vector<std::uint8_t> bytes;  // as sent, or as answered for a read
  bool accepted = true;             // false when the keyboard refused it
};

// What the keyboard keeps. Protocol A and B state live side by side: the emulator
// accepts both command sets whatever its identity.
struct KeyboardState {
  // Lighting as last set by 07 FF FF (wired), the wireless lighting report, 0x88 or 0x89.
  int lightMode = 0;
  int lightBrightness = 0;
  int lightSpeed = 0;
  int lightSlot = 0;
  int lightDirection = 0;
  std::array<std::uint8_t, 8> lastLightingFeature{};
  std::array<std::uint8_t, 8> lightParamsA{};  // bytes 1..7 of the last 0x89 report
  int selectedModeA = -1;

  // Protocol A.
  std::array<std::uint8_t, protoA::kKeyMapBufferSize> keyMap{};
  std::map<int, std::vector<std::uint8_t>> macrosA;  // slot -> macro buffer as received
  std::array<std::uint8_t, protoA::kColourBufferSize> colourTable{};
  bool hostColours = false;
  std::array<std::uint8_t, protoA::kColourBufferSize> frame{};
  int framesShown = 0;

  // Protocol B: slot images 1..13 and remap slots 1..10 (key code, target).
  std::array<std::array<std::uint8_t, protoB::kMacroImageSize>, protoB::kMacroSlots + 1> macroSlots{};
  std::array<std::pair<int, int>, protoB::kRemapSlots + 1> remapSlots{};
  int musicMode = 0;
  int musicLevel = 0;
  int musicReports = 0;

  std::uint16_t firmwareVersion = 0x0102;
  int factoryResets = 0;
  int powerLosses = 0;  // times the keyboard was plugged in again after an unplug
};

// Failure injection; every field off by default.
struct FailureMode {
  bool refuseWrites = false;    // output and feature writes fail
  int refuseNextWrites = 0;     // the next this many writes fail, later ones pass
  bool garbageAnswers = false;  // feature reads answer random bytes
  bool refuseReads = false;     // feature reads fail (the keyboard stays plugged)
  bool wrongReportId = false;   // feature reads answer with report id 6
  int answerDelayMs = 0;        // every transfer takes this long
  int vanishAfterReports = -1;  // unplug after this many more accepted writes
};

struct KeyboardIdentity {
  std::uint16_t vendorId = 0x1209;
  std::uint16_t productId = 0x0001;
  std::uint16_t release = 0x0100;
  std::string product = "Keltrane K7 Pro";
  bool lightChannel = true;   // presents the vendor collection on interface 3
  bool vendorChannel = true;  // presents the vendor collection on interface 1
};

class EmulatedKeyboard {
 public:
  static constexpr int kBootInterface = 0;
  static constexpr int kCommandInterface = 1;
  static constexpr int kConsumerInterface = 2;
  static constexpr int kLightInterface = kLightChannelInterface;

  explicit EmulatedKeyboard(KeyboardIdentity identity = {});

  const KeyboardIdentity& Identity() const { return m_identity; }
  // The interfaces the keyboard presents, paths unique to this keyboard.
  std::vector<HidDeviceInfo> Interfaces() const;

  bool Plugged() const { return m_plugged.load(); }
  void SetPlugged(bool plugged) { m_plugged.store(plugged); }

  // Transfers from the host, by interface number. Each returns what hidapi would:
  // bytes transferred, -1 on failure. Every call is recorded. Commands act only on
  // the command interface and frames (0xF1) only on the light interface; feature
  // reports exist only on the command interface (-1 elsewhere).
  int OnWrite(int interfaceNumber, const std::uint8_t* data, std::size_t length);
  int OnSetFeature(int interfaceNumber, const std::uint8_t* data, std::size_t length);
  int OnGetFeature(int interfaceNumber, std::uint8_t* data, std::size_t length);

  // Copies of the state and the record; safe from any thread.
  KeyboardState State() const;
  std::vector<RecordedReport> Reports() const;
  void ClearReports();
  void SetFailure(const FailureMode& failure);
  void SetFirmwareVersion(std::uint16_t version);
  // The 28 bytes the keyboard answers to 07 FB.
  std::array<std::uint8_t, protoB::kSlotTableSize> SlotTableBytes() const;
  // Puts a key code into a macro or remap slot, as if written earlier.
  void PresetMacroSlot(int slot, int keyCode);
  void PresetRemapSlot(int slot, int keyCode, int target);
  // The keyboard lost power (unplugged and plugged in again): what the host set (lighting, key map, macros, colour
  // tables, music state) is back at its power-on values; the firmware version and the counters stay.
  void LosePower();

 private:
  // All below run under m_lock.
  bool AcceptWrite();
  void Record(ReportKind kind, int iface, const std::uint8_t* data, std::size_t length, bool accepted);
  void HandleOutput(int iface, const std::uint8_t* data, std::size_t length);
  void HandleFeature(const std::uint8_t* data, std::size_t length);
  void HandleWireless(const std::uint8_t* payload);
  void StoreChunk(std::uint8_t* target, std::size_t targetSize, const std::uint8_t* report, int dataStart);
  void FactoryReset();
  std::array<std::uint8_t, protoB::kSlotTableSize> SlotTableLocked() const;
  void Delay() const;

  const KeyboardIdentity m_identity;
  const int m_serial;
  std::atomic<bool> m_plugged{true};

  // Guards everything below; taken by the host's thread for each transfer and by
  // readers of the state or the record.
  mutable std::mutex m_lock;
  KeyboardState m_state;
  FailureMode m_failure;
  std::vector<RecordedReport> m_reports;
  std::mt19937 m_random{12345};
  // Macro image being received through 07 F1 and the reports seen so far.
  std::array<std::uint8_t, protoB::kMacroImageSize> m_image{};
  int m_imageReports = -1;
  // Pending read-back: 07 FB answers the slot table in four reads, 07 FD the version.
  enum class Pending { None, SlotTable, Version } m_pending = Pending::None;
  int m_readCursor = 0;
  bool m_wirelessResetArmed = false;
};

}  // namespace keltrane::sim
