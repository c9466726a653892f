// Online update: the HTTPS client, the version rules, the package check and the
// updater that runs the software and firmware checks and downloads on the device worker.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "host/UpdateUnpack.h"

namespace keltrane::host {

struct UpdateHttpSettings {
  std::string caFile;  // extra trusted authority (tests); empty = system store only
  long connectTimeoutMs = 10000;
  long stallTimeoutS = 30;  // abort when below 1 byte/s for this long
};

// Download progress in percent as posted to the main window: 0 at the start (only
// when the last posted value was not 0), 2 once the client handle exists, 8 once
// the server answered, 10 once the content length is known, then
// 10 + 90 * blocks / (length / 10240) per block of 10240 bytes and 100 at the end.
// Without a length no block values are posted. Only changes are posted. Pure
// logic: the caller hands in the posting function.
class DownloadProgress {
 public:
  static constexpr std::uint64_t kBlockSize = 10240;

  // `lastPosted` is the value the previous download ended on (-1: none yet).
  explicit DownloadProgress(std::function<void(int)> post, int lastPosted = -1)
      : m_post(std::move(post)), m_last(lastPosted) {}
  void Start();                        // 0, unless 0 was the last value posted
  void HandleOpened();                 // 2
  void Answered(std::int64_t length);  // 8 and 10; length <= 0 means unknown
  void Received(std::uint64_t totalBytes);
  void Finished();  // 100
  int LastPosted() const { return m_last; }

 private:
  void Post(int value);

  std::function<void(int)> m_post;
  int m_last;
  std::int64_t m_length = 0;
};

// Results: 1 ok, 0 no client handle, -1 url/read failure (also:
// refused http://, TLS failure, bad length), -2 cancelled.
class UpdateClient {
 public:
  explicit UpdateClient(UpdateHttpSettings settings = {});
  // Reads the body of `url` to its end into `text`. Bodies over 64 KiB are refused (-1).
  int FetchText(const std::string& url, std::string& text);
  // Deletes any file at `path`, then stores the body of `url` there, calling
  // `progress` with the percentages of DownloadProgress (on this thread). On any
  // result but 1 the file is deleted again.
  int Download(const std::string& url, const std::string& path, const std::function<void(int percent)>& progress);
  // Thread-safe; a transfer in progress ends with -2. A transfer started after the
  // call runs normally (each transfer starts with the flag cleared).
  void Cancel();
  // Thread-safe, for the program's end: the transfer in progress ends with -2 and every later one returns -2
  // at once, so no check or download that had not started yet holds up the end.
  void Close();

  static constexpr std::size_t kMaxTextBytes = 64 * 1024;

 private:
  int Transfer(const std::string& url, const std::function<bool(const char*, std::size_t)>& sink,
               DownloadProgress* progress, std::uint64_t* received, std::int64_t* length);

  UpdateHttpSettings m_settings;
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_closed{false};
  int m_lastPosted = -1;  // the last percentage posted, kept between downloads
};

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
// "%s/%s" without doubling the slash when `base` already ends with one.
std::string JoinUrl(const std::string& base, const std::string& name);

// Checks "<package>.sha256" (hex digest, optionally followed by a name) and "<package>.sig" (base64 of the
// 64-byte detached Ed25519 signature of the package file) lying beside the package against the package
// and `publicKeyBase64` (32-byte key). False with a reason in `error` on any mismatch or missing file.
bool VerifyPackage(const std::string& packagePath, const std::string& publicKeyBase64, std::string& error);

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
