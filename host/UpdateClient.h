// The update's HTTPS client: text answers and file downloads over libcurl, with the download progress the main
// window shows. Only https:// addresses are fetched.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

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

// "%s/%s" without doubling the slash when `base` already ends with one.
std::string JoinUrl(const std::string& base, const std::string& name);

}  // namespace keltrane::host
