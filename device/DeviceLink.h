// The process-wide HID link: the catalogue's filters, the opened vendor interfaces
// of accepted keyboards, the light channel, the current handle, and the transport
// operations with their pauses and retries.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/HidTransport.h"
#include "device/ProtocolB.h"
#include "device/ProtocolConstants.h"
#include "model/CatalogueEntry.h"

namespace keltrane {

// One opened vendor interface.
struct DeviceRecord {
  int index = 0;
  std::uint16_t vid = 0;
  std::uint16_t pid = 0;
  std::string path;
  std::string product;
  int interfaceNumber = -1;
  int release = 0;
  int deviceType = 0;
  int connectionKind = 0;
  int online = 0;
  std::shared_ptr<HidHandle> handle;
};

// Thread use: the catalogue reader adds filters on the main thread before the
// worker starts; everything else runs on the device worker, except the music
// level (audio thread). Every member is guarded by m_lock so that a detection
// step on the worker can never free a handle that another thread is writing to.
// Pauses are taken outside the lock.
class DeviceLink {
 public:
  // The process-wide link, created on first use with the hidapi transport.
  static DeviceLink& Instance();

  DeviceLink();
  explicit DeviceLink(std::shared_ptr<HidTransport> transport);
  ~DeviceLink();
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Replaces the transport (the emulator in simulated mode and in tests); closes
  // every handle of the old one and forgets the current type.
  void SetTransport(std::shared_ptr<HidTransport> transport);

  // Appends a catalogue filter (one mode of one catalogue keyboard), in file order.
  // A filter with a product name accepts only devices whose product string equals it.
  void AddMode(const CatalogueEntry& entry);
  void AddMode(int vid, int pid, const std::string& productName, int deviceType, int modeValue,
               const std::string& hidInterface);
  void ClearModes();
  std::vector<CatalogueEntry> Modes() const;

  // Clears the list, enumerates and opens the accepted vendor interfaces: records
  // for every interface but number 3, which becomes the light channel.
  void Refresh();
  // Closes every handle and the light channel and empties the list; does nothing
  // while the link is not opened.
  void CloseAll();

  void SetOpened(bool opened);
  bool Opened() const;
  void SetCurrentType(int type);  // also clears the cached handle
  int CurrentType() const;
  void ClearCurrentHandle();

  // The handle of the current type, preferring connection kind 0, then 1, then 2;
  // null when no record has the current type.
  std::shared_ptr<HidHandle> CurrentHandle();
  bool HasLightChannel() const;
  // True when the current handle exists and reports its device gone.
  bool CurrentLost();

  // 0 if a record of the current type is wired, else 2, else 1; -1 when none.
  int ConnectionKindOfCurrentType() const;
  // Copies all records (current type 0) or those of the current type; false when
  // there are no records at all.
  bool RecordsOfCurrentType(std::vector<DeviceRecord>& out) const;
  // Index of the first record with these ids and kind (and product string when
  // `productName` is not empty); -1 when none.
  int FindRecord(int vid, int pid, const std::string& productName, int connectionKind) const;

  // Transport operations. Each returns false at once while the link is not opened
  // or when there is no current handle (WriteLightReport: no light channel).

  // Writes 65 bytes on the command channel (padded to the interface's output report
  // length); on failure waits 10 ms and writes once more. True if a write went out.
  bool WriteReport(const OutputReport& report);
  // The same on the light channel. True if a write went out; false when there is
  // no light channel or both writes failed.
  bool WriteLightReport(const OutputReport& report);
  // Writes [0x00, payload] on the command channel; on failure waits 32 ms and writes
  // once more. True if the last write went out.
  bool WriteData(const OutputPayload& payload);
  // Waits 16 ms, then sends the feature report. Always returns false; callers that
  // need to know whether the keyboard vanished ask CurrentLost().
  bool SendFeature(const FeatureReport& report);
  // Sends the feature report with no pause. True on success.
  bool SendFeatureChecked(const FeatureReport& report);
  // Requests the slot table and reads it in four feature reads (16 ms before each).
  // A failed read leaves its 7 bytes as they were. True unless the link is closed,
  // there is no current handle, or the link was interrupted during the reads.
  bool ReadSlotTable(SlotTable& table);
  // The same; `complete` is set to true only when all four reads returned a full
  // answer of report 7.
  bool ReadSlotTable(SlotTable& table, bool& complete);
  // Reads the firmware version: (byte 1 << 8) | byte 2 of the answer, the read
  // retried once when the answer's report id is not 7 (the second answer counts).
  // False, with `version` untouched, when the request could not be sent, a read
  // failed, the keyboard went away or the link was interrupted.
  bool ReadFirmwareVersion(int& version);

  // Waits `ms` milliseconds on the monotonic clock, the one place the keyboard's
  // pauses are slept. Returns false at once (or within 20 ms) when the link has been
  // interrupted, so that long operations end promptly.
  bool Pause(int ms);
  // Ends every pause and makes later pauses fail until ClearInterrupt.
  void Interrupt();
  void ClearInterrupt();
  bool Interrupted() const;

  // Text of the last failed transfer, empty when none.
  std::string LastError() const;

  // Marks a run of feature reports that the keyboard must see without another
  // report in between (a macro image, a read-back). While a burst is open on one
  // thread, SendFeatureChecked from any other thread (the music level) is dropped
  // and returns false, and SendFeature from another thread waits for its end.
  class Burst {
   public:
    explicit Burst(DeviceLink& link);
    ~Burst();
    Burst(const Burst&) = delete;
    Burst& operator=(const Burst&) = delete;

   private:
    DeviceLink& m_link;
  };

 private:
  // A channel as found under m_lock; null when the link is not opened or the
  // channel is missing.
  using ChannelLookup = std::shared_ptr<HidHandle> (DeviceLink::*)();

  std::shared_ptr<HidHandle> CurrentHandleLocked();
  // The current handle while the link is opened.
  std::shared_ptr<HidHandle> CommandChannelLocked();
  // The light channel while the link is opened.
  std::shared_ptr<HidHandle> LightChannelLocked();
  // CloseAll's work when the link is opened.
  void CloseAllLocked();
  // Lets go of every record, the light channel and the current handle, whether
  // or not the link is opened.
  void ReleaseHandlesLocked();
  int WriteOn(const std::shared_ptr<HidHandle>& handle, const OutputReport& report);
  // Writes the report on the channel, and once more after `retryPauseMs` when the
  // first write fails. False when there is no channel, the pause is interrupted
  // or neither write went out.
  bool WriteWithRetry(ChannelLookup channel, const OutputReport& report, int retryPauseMs);

  mutable std::mutex m_lock;  // guards every member below
  std::shared_ptr<HidTransport> m_transport;
  bool m_transportSet = false;
  std::vector<CatalogueEntry> m_modes;
  std::vector<DeviceRecord> m_records;
  std::shared_ptr<HidHandle> m_lightChannel;
  std::shared_ptr<HidHandle> m_current;
  int m_currentType = 0;
  bool m_opened = false;
  std::string m_lastError;
  std::thread::id m_burstOwner;
  int m_burstDepth = 0;
  std::condition_variable m_burstEnd;  // waits on m_lock

  std::atomic<bool> m_interrupted{false};
};

}  // namespace keltrane
