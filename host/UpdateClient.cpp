#include "host/UpdateClient.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace keltrane::host {

namespace {

constexpr const char* kAgent = "IIC2.0/PC 5.5.0000";

void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

// State shared with the libcurl callbacks of one transfer.
struct TransferState {
  CURL* curl = nullptr;
  const std::function<bool(const char*, std::size_t)>* sink = nullptr;
  DownloadProgress* progress = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  bool answered = false;
  bool sinkFailed = false;
  std::int64_t length = -1;
  std::uint64_t received = 0;
};

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  std::size_t n = size * count;
  bool blankLine = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
  if (blankLine && !state->answered) {
    long code = 0;
    curl_easy_getinfo(state->curl, CURLINFO_RESPONSE_CODE, &code);
    // Interim and redirect answers are followed; the final answer opens the body.
    if (code >= 200 && code < 300) {
      state->answered = true;
      curl_off_t length = -1;
      curl_easy_getinfo(state->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      state->length = length;
      if (state->progress) state->progress->Answered(length);
    }
  }
  return n;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  std::size_t n = size * count;
  if (state->cancel->load()) return CURL_WRITEFUNC_ERROR;
  if (!(*state->sink)(data, n)) {
    state->sinkFailed = true;
    return CURL_WRITEFUNC_ERROR;
  }
  state->received += n;
  if (state->progress) state->progress->Received(state->received);
  return n;
}

int OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<TransferState*>(user)->cancel->load() ? 1 : 0;
}

}  // namespace

// --- DownloadProgress ---------------------------------------------------------

void DownloadProgress::Post(int value) {
  if (value == m_last) return;
  m_last = value;
  if (m_post) m_post(value);
}

void DownloadProgress::Start() {
  m_length = 0;
  Post(0);
}

void DownloadProgress::HandleOpened() { Post(2); }

void DownloadProgress::Answered(std::int64_t length) {
  m_length = length > 0 ? length : 0;
  Post(8);
  Post(10);
}

void DownloadProgress::Received(std::uint64_t totalBytes) {
  if (m_length <= 0) return;
  std::uint64_t blocks = (totalBytes + kBlockSize - 1) / kBlockSize;
  // A length below one block would divide by zero: count it as one block.
  std::uint64_t divisor = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(m_length) / kBlockSize);
  std::uint64_t value = 10 + 90 * blocks / divisor;
  Post(static_cast<int>(std::min<std::uint64_t>(value, 100)));
}

void DownloadProgress::Finished() { Post(100); }

// --- UpdateClient -------------------------------------------------------------

UpdateClient::UpdateClient(UpdateHttpSettings settings) : m_settings(std::move(settings)) { InitCurl(); }

void UpdateClient::Cancel() { m_cancel.store(true); }

void UpdateClient::Close() {
  m_closed.store(true);
  m_cancel.store(true);
}

int UpdateClient::Transfer(const std::string& url, const std::function<bool(const char*, std::size_t)>& sink,
                           DownloadProgress* progress, std::uint64_t* received, std::int64_t* length) {
  m_cancel.store(false);
  // A Close before the flag was cleared is seen here; one after it leaves the flag set for the transfer.
  if (m_closed.load()) return -2;
  if (!StartsWithNoCase(url, "https://")) {
    std::fprintf(stderr, "update: refused \"%s\": updates are fetched over https:// only\n", url.c_str());
    return -1;
  }
  if (progress) progress->Start();
  CURL* curl = curl_easy_init();
  if (!curl) return 0;
  if (progress) progress->HandleOpened();

  TransferState state;
  state.curl = curl;
  state.sink = &sink;
  state.progress = progress;
  state.cancel = &m_cancel;
  char error[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: */*");
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!m_settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, m_settings.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgent);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(DownloadProgress::kBlockSize));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, m_settings.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_settings.stallTimeoutS);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  if (received) *received = state.received;
  if (length) *length = state.length;

  if (m_cancel.load() && (code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_WRITE_ERROR)) return -2;
  if (code != CURLE_OK) {
    std::fprintf(stderr, "update: \"%s\": %s%s%s\n", url.c_str(), curl_easy_strerror(code), error[0] ? ": " : "",
                 error);
    return -1;
  }
  if (state.length >= 0 && state.received != static_cast<std::uint64_t>(state.length)) {
    std::fprintf(stderr, "update: \"%s\": received %llu bytes of %lld\n", url.c_str(),
                 static_cast<unsigned long long>(state.received), static_cast<long long>(state.length));
    return -1;
  }
  if (progress) progress->Finished();
  return 1;
}

int UpdateClient::FetchText(const std::string& url, std::string& text) {
  text.clear();
  std::function<bool(const char*, std::size_t)> sink = [&text](const char* data, std::size_t n) {
    if (text.size() + n > kMaxTextBytes) return false;
    text.append(data, n);
    return true;
  };
  int result = Transfer(url, sink, nullptr, nullptr, nullptr);
  if (result != 1) text.clear();
  return result;
}

int UpdateClient::Download(const std::string& url, const std::string& path,
                           const std::function<void(int percent)>& progress) {
  RemoveFile(path);
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) {
    std::fprintf(stderr, "update: cannot write \"%s\"\n", path.c_str());
    return -1;
  }
  std::vector<char> buffer(1 << 20);
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  std::function<bool(const char*, std::size_t)> sink = [file](const char* data, std::size_t n) {
    return std::fwrite(data, 1, n, file) == n;
  };
  DownloadProgress posted(progress, m_lastPosted);
  int result = Transfer(url, sink, &posted, nullptr, nullptr);
  m_lastPosted = posted.LastPosted();
  if (std::fclose(file) != 0 && result == 1) result = -1;
  if (result != 1) RemoveFile(path);
  return result;
}

std::string JoinUrl(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  return base.back() == '/' ? base + name : base + "/" + name;
}

}  // namespace keltrane::host
