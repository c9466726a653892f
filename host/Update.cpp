// Online update over HTTPS (libcurl), package check (libsodium) and the update tasks.
#include "host/Update.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "model/LanguageKeys.h"
#include "platform/FileRead.h"

namespace keltrane::host {

namespace {

constexpr const char* kAgent = "IIC2.0/PC 5.5.0000";

void InitLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (sodium_init() < 0) std::fprintf(stderr, "update: libsodium failed to initialise\n");
  });
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

std::vector<std::uint64_t> VersionParts(const std::string& text) {
  std::vector<std::uint64_t> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('.', start);
    std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::uint64_t value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') break;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    parts.push_back(value);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string Trim(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// A checksum or signature file beside a package: a regular file of a few bytes, never a FIFO or a device.
bool ReadSmallFile(const std::string& path, std::string& out) {
  return platform::ReadRegularFile(path, platform::kMaxUpdateNoteBytes, out).ok() && !out.empty();
}

bool WriteSmallFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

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

UpdateClient::UpdateClient(UpdateHttpSettings settings) : m_settings(std::move(settings)) { InitLibraries(); }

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

// --- Versions -----------------------------------------------------------------

int CompareVersions(const std::string& local, const std::string& latest) {
  std::vector<std::uint64_t> a = VersionParts(local), b = VersionParts(latest);
  if (a.size() != b.size()) return 2;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] < b[i]) return 1;
    if (a[i] > b[i]) return -1;
  }
  return 0;
}

bool IsVersionText(const std::string& text) {
  if (text.empty() || text.size() > 10) return false;
  char previous = '.';
  for (char c : text) {
    if (c == '.' && previous == '.') return false;
    if (c != '.' && (c < '0' || c > '9')) return false;
    previous = c;
  }
  return previous != '.';
}

bool IsNewerVersion(const std::string& local, const std::string& latest) {
  if (!IsVersionText(latest)) return false;
  std::vector<std::uint64_t> a = VersionParts(local), b = VersionParts(latest);
  std::size_t n = std::max(a.size(), b.size());
  a.resize(n, 0);
  b.resize(n, 0);
  return a < b;
}

bool IsNewerFirmware(int keyboardVersion, const std::string& latest) {
  if (keyboardVersion < 0 || !IsVersionText(latest)) return false;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(keyboardVersion));
  std::string digits = hex;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  if (latest.find('.') == std::string::npos) return std::stoull(digits) < std::stoull(latest);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string dotted = digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
  return IsNewerVersion(dotted, latest);
}

std::string JoinUrl(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  return base.back() == '/' ? base + name : base + "/" + name;
}

// --- Package check ------------------------------------------------------------

bool VerifyPackage(const std::string& packagePath, const std::string& publicKeyBase64, std::string& error) {
  InitLibraries();
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  std::size_t keyLength = 0;
  std::string keyText = Trim(publicKeyBase64);
  if (sodium_base642bin(key, sizeof key, keyText.c_str(), keyText.size(), nullptr, &keyLength, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      keyLength != sizeof key) {
    error = "the public key is not base64 of 32 bytes";
    return false;
  }
  std::string digestText, signatureText;
  if (!ReadSmallFile(packagePath + ".sha256", digestText)) {
    error = "no checksum file";
    return false;
  }
  if (!ReadSmallFile(packagePath + ".sig", signatureText)) {
    error = "no signature file";
    return false;
  }
  // "<hex digest>[ <name>]": the first word.
  digestText = Trim(digestText);
  std::string digestHex = digestText.substr(0, digestText.find_first_of(" \t\r\n"));
  unsigned char expected[crypto_hash_sha256_BYTES];
  std::size_t digestLength = 0;
  if (digestHex.size() != 2 * sizeof expected ||
      sodium_hex2bin(expected, sizeof expected, digestHex.c_str(), digestHex.size(), nullptr, &digestLength, nullptr) !=
          0 ||
      digestLength != sizeof expected) {
    error = "the checksum file holds no SHA-256 digest";
    return false;
  }
  signatureText = Trim(signatureText);
  unsigned char signature[crypto_sign_BYTES];
  std::size_t signatureLength = 0;
  if (sodium_base642bin(signature, sizeof signature, signatureText.c_str(), signatureText.size(), nullptr,
                        &signatureLength, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      signatureLength != sizeof signature) {
    error = "the signature file holds no base64 Ed25519 signature";
    return false;
  }

  int fd = ::open(packagePath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    if (fd >= 0) ::close(fd);
    error = "the package is missing or empty";
    return false;
  }
  std::size_t size = static_cast<std::size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) {
    error = "the package cannot be read";
    return false;
  }
  ::madvise(map, size, MADV_SEQUENTIAL);
  const auto* bytes = static_cast<const unsigned char*>(map);
  unsigned char actual[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(actual, bytes, size);
  bool ok = true;
  if (sodium_memcmp(actual, expected, sizeof actual) != 0) {
    error = "the package's SHA-256 digest does not match";
    ok = false;
  } else if (crypto_sign_verify_detached(signature, bytes, size, key) != 0) {
    error = "the package's signature does not match the key";
    ok = false;
  }
  ::munmap(map, size);
  return ok;
}

// --- Updater ------------------------------------------------------------------

Updater::Updater(UpdateClient& client, UpdateHost& host) : m_client(client), m_host(host) {}

void Updater::SetSources(const UpdateSources& sources) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sources = sources;
}

UpdateSources Updater::Sources() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sources;
}

std::string Updater::LatestSoftwareVersion() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_latestSoftware;
}

std::string Updater::LatestFirmwareVersion() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_latestFirmware;
}

std::string Updater::FetchVersion(const std::string& url) {
  if (url.empty()) return {};
  std::string text;
  if (m_client.FetchText(JoinUrl(url, "version"), text) != 1) return {};
  text = Trim(text);
  if (!IsVersionText(text)) {
    std::fprintf(stderr, "update: ignored the version answer of \"%s\"\n", url.c_str());
    return {};
  }
  return text;
}

void Updater::CheckSoftware() {
  UpdateSources sources = Sources();
  std::string latest = FetchVersion(sources.softwareUrl);
  if (latest.empty()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latestSoftware = latest;
  }
  if (IsNewerVersion(sources.softwareVersion, latest)) m_host.SetUpgradeStatus(false, 1);
}

void Updater::CheckFirmware() {
  UpdateSources sources = Sources();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latestFirmware.clear();
  }
  std::string latest = FetchVersion(sources.firmwareUrl);
  if (latest.empty()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latestFirmware = latest;
  }
  if (IsNewerFirmware(m_host.ReadKeyboardFirmwareVersion(), latest)) m_host.SetUpgradeStatus(true, 1);
}

std::string Updater::FetchPackage(const UpdateSources& sources, const std::string& url, const std::string& zipName,
                                  const std::string& innerName) {
  std::string temp = WithSlash(sources.tempFolder);
  std::error_code ec;
  std::filesystem::create_directories(temp, ec);
  std::string package = temp + zipName;
  std::string digestFile = package + ".sha256", signatureFile = package + ".sig";
  auto removePackage = [&] {
    RemoveFile(package);
    RemoveFile(digestFile);
    RemoveFile(signatureFile);
  };
  removePackage();
  if (temp.empty() || ec ||
      m_client.Download(JoinUrl(url, zipName), package, [this](int percent) { m_host.PostProgress(percent); }) != 1) {
    m_host.ReportFailure(lang::kUpdateDownloadFailed);
    return {};
  }
  std::string digest, signature, error;
  bool fetched = m_client.FetchText(JoinUrl(url, zipName + ".sha256"), digest) == 1 &&
                 m_client.FetchText(JoinUrl(url, zipName + ".sig"), signature) == 1 &&
                 WriteSmallFile(digestFile, digest) && WriteSmallFile(signatureFile, signature);
  if (!fetched) error = "checksum or signature could not be fetched";
  if (!fetched || !VerifyPackage(package, sources.publicKey, error)) {
    std::fprintf(stderr, "update: \"%s\" deleted: %s\n", package.c_str(), error.c_str());
    removePackage();
    m_host.ReportFailure(lang::kUpdateNotVerified);
    return {};
  }
  UnpackResult unpacked = Unpack(package, temp, m_limits);
  removePackage();
  if (unpacked != UnpackResult::Ok) {
    std::fprintf(stderr, "update: \"%s\" could not be unpacked (%d)\n", package.c_str(), static_cast<int>(unpacked));
    m_host.ReportFailure(lang::kUpdateUnpackFailed);
    return {};
  }
  std::string inner = temp + innerName;
  struct stat info {};
  if (::lstat(inner.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fprintf(stderr, "update: the package holds no \"%s\"\n", innerName.c_str());
    m_host.ReportFailure(lang::kUpdateStartFailed);
    return {};
  }
  return inner;
}

void Updater::DownloadSoftware() {
  UpdateSources sources = Sources();
  std::string version = LatestSoftwareVersion();
  if (version.empty()) {
    version = FetchVersion(sources.softwareUrl);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latestSoftware = version;
  }
  if (version.empty()) {
    m_host.ReportFailure(lang::kUpdateDownloadFailed);
    return;
  }
  // The installer replaces the program: never with the same or an older version.
  if (!IsNewerVersion(sources.softwareVersion, version)) {
    std::fprintf(stderr, "update: version %s is not newer than %s; nothing to install\n", version.c_str(),
                 sources.softwareVersion.c_str());
    return;
  }
  std::string installer = FetchPackage(sources, sources.softwareUrl, "Keyboard-Software-" + version + ".zip",
                                       "Keyboard-Software-" + version + ".deb");
  if (installer.empty()) return;
  if (!m_host.OpenWithDefaultHandler(installer)) {
    m_host.ReportFailure(lang::kUpdateStartFailed);
    return;
  }
  m_host.EndProgram();
}

void Updater::DownloadFirmwareTool() {
  UpdateSources sources = Sources();
  std::string version = LatestFirmwareVersion();
  if (version.empty()) {
    version = FetchVersion(sources.firmwareUrl);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latestFirmware = version;
  }
  if (version.empty()) {
    m_host.ReportFailure(lang::kUpdateDownloadFailed);
    return;
  }
  std::string tool = FetchPackage(sources, sources.firmwareUrl, "Quillon-" + version + ".zip", "Quillon-" + version);
  if (tool.empty()) return;
  // The tool talks to the keyboard itself: the program lets go of it first.
  ::chmod(tool.c_str(), 0755);
  m_host.CloseKeyboardHandles();
  if (!m_host.StartProgram(tool)) {
    m_host.ReportFailure(lang::kUpdateStartFailed);
    m_host.RunDetection();
    return;
  }
  m_host.EndProgram();
}

void Updater::StartFirmwareTool() {
  UpdateSources sources = Sources();
  const std::string& file = sources.firmwareFile;
  if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos) return;
  std::string path = WithSlash(sources.programFolder) + "firmware/" + file;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  m_host.CloseKeyboardHandles();
  if (m_host.StartProgram(path)) {
    m_host.EndProgram();
    return;
  }
  m_host.ReportFailure(lang::kUpdateStartFailed);
  std::this_thread::sleep_for(m_retryDelay);
  m_host.RunDetection();
}

}  // namespace keltrane::host
