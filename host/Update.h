// Online update: the version rules and the updater that runs the software and firmware checks and downloads on
// the device worker, with the HTTPS client (host/UpdateClient.h) and the package check (host/UpdatePackage.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "host/UpdateClient.h"
#include "host/UpdatePackage.h"
#include "host/UpdateUnpack.h"

namespace keltrane::host {

// Splits both at "." and compares part by part as decimal numbers: 2 when the
// part counts differ; 1 when the first differing part of local is smaller; -1
// when it is larger; 0 when equal.
int CompareVersions(const std::string& local, const std::string& latest);
// 1 to 10 characters, digits and dots only, no empty part.
bool IsVersionText(const std::string& text);
// Whether `latest` is newer than `local`; missing parts count as 0 (1.0 = 1.0.0),
// so a shorter latest version is never taken for an update.
bool IsNewerVersion(const std::string& local, const std::string& latest);
// Whether the server's firmware version is newer than the keyboard's 16-bit
// version. The keyboard's number is written as hexadecimal digits and read as a
// decimal number (0x0105 -> 105); a dotted server version is read the same way
// with the keyboard's last two digits as the minor part (0x0105 -> 1.05). A
// negative (unknown) keyboard version or one with hexadecimal letters is never
// older.
bool IsNewerFirmware(int keyboardVersion, const std::string& latest);
// What the updater needs from the program. Called on the worker thread.
class UpdateHost {
 public:
  virtual ~UpdateHost() = default;
  virtual void PostProgress(int percent) = 0;                    // message 1690 to the main window
  virtual void SetUpgradeStatus(bool firmware, int status) = 0;  // badge of button 241 / 242
  virtual void ReportFailure(int textKey) = 0;                   // a lang:: key of the update texts
  virtual int ReadKeyboardFirmwareVersion() = 0;                 // -1 when unknown
  virtual void CloseKeyboardHandles() = 0;
  virtual void RunDetection() = 0;
  virtual bool OpenWithDefaultHandler(const std::string& path) = 0;  // the desktop's software installer
  virtual bool StartProgram(const std::string& path) = 0;            // executable started directly, no shell
  virtual void EndProgram() = 0;                                     // quit the program, exit code 0
};

struct UpdateSources {
  std::string softwareVersion, softwareUrl, publicKey;  // catalogue: software version, upgrade url, upgrade key
  std::string firmwareUrl, firmwareFile;                // layout's firmware element
  std::string tempFolder;                               // data folder + "temp/"
  std::string programFolder;                            // where "firmware/<file>" is looked for (task 16)
};

// The update tasks 12 to 16 of the device worker. Every task runs on the worker;
// SetSources and the version getters may be called from any thread (m_mutex).
// Nothing is written outside the temporary folder; nothing is started before the
// package's checksum and signature were checked and it was unpacked.
class Updater {
 public:
  Updater(UpdateClient& client, UpdateHost& host);
  // May be called from the main thread; copied under a mutex.
  void SetSources(const UpdateSources& sources);
  // Task 12: only the badge (consent): nothing downloaded or started.
  void CheckSoftware();
  // Task 13: only the badge (no automatic task 15).
  void CheckFirmware();
  // Task 14 (user confirmed): download, verify, unpack, open the .deb, end the
  // program; nothing when the server's version is not newer than the program's.
  void DownloadSoftware();
  // Task 15 (user confirmed): "Quillon-%s.zip" -> "Quillon-%s" (0755), started
  // directly, end the program.
  void DownloadFirmwareTool();
  // Task 16: "<program folder>/firmware/<file>" started directly, end the program;
  // when it does not start, detect the keyboard again after the retry delay.
  void StartFirmwareTool();
  std::string LatestSoftwareVersion() const;
  std::string LatestFirmwareVersion() const;

  // Pause before the detection runs again when the firmware tool did not start (2000 ms).
  void SetRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }
  // Limits of the package unpack (defaults of UnpackLimits).
  void SetUnpackLimits(UnpackLimits limits) { m_limits = limits; }

 private:
  UpdateSources Sources() const;
  // Asks `url` + "version"; the answer when it is a version text, else empty.
  std::string FetchVersion(const std::string& url);
  // Download, check, unpack; the unpacked file's path, or empty after telling the user.
  std::string FetchPackage(const UpdateSources& sources, const std::string& url, const std::string& zipName,
                           const std::string& innerName);

  UpdateClient& m_client;
  UpdateHost& m_host;
  mutable std::mutex m_mutex;  // guards m_sources and both latest versions
  UpdateSources m_sources;
  std::string m_latestSoftware;
  std::string m_latestFirmware;
  std::chrono::milliseconds m_retryDelay{2000};
  UnpackLimits m_limits;
};

}  // namespace keltrane::host
