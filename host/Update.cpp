#include "host/Update.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "base/Text.h"
#include "model/LanguageKeys.h"

namespace keltrane::host {

namespace {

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

bool WriteSmallFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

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
  text = text::TrimSpace(text);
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
    for (const std::string& file : {package, digestFile, signatureFile}) ::unlink(file.c_str());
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
