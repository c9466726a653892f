// Unpacking of update packages with minizip, every entry kept inside the target folder.
#include "host/UpdateUnpack.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace keltrane::host {

namespace {

bool IsSlash(char c) { return c == '/' || c == '\\'; }

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(-1); }
  void Reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

// Opens (creating when missing) the folder `path` below `root`, one part at a
// time, refusing any part that is a link. Returns -1 on failure.
int OpenFolder(int root, const std::string& path) {
  int dir = ::dup(root);
  std::size_t start = 0;
  while (dir >= 0 && start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (::mkdirat(dir, part.c_str(), 0755) != 0 && errno != EEXIST) {
      ::close(dir);
      return -1;
    }
    int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    dir = next;
  }
  return dir;
}

// The entry is a symbolic link when the Unix mode in the high half of the
// external attributes says so (whatever system the archive names as its maker).
bool IsSymlink(const unz_file_info64& info) { return S_ISLNK(static_cast<mode_t>((info.external_fa >> 16) & 0xFFFF)); }

}  // namespace

std::optional<std::string> EntryPath(const std::string& entryName) {
  std::size_t pos = 0;
  if (entryName.size() >= 2 && entryName[1] == ':' &&
      ((entryName[0] >= 'A' && entryName[0] <= 'Z') || (entryName[0] >= 'a' && entryName[0] <= 'z')))
    pos = 2;
  std::string out;
  while (pos < entryName.size()) {
    while (pos < entryName.size() && IsSlash(entryName[pos])) ++pos;
    std::size_t end = pos;
    while (end < entryName.size() && !IsSlash(entryName[end])) ++end;
    std::string part = entryName.substr(pos, end - pos);
    pos = end;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    if (!out.empty()) out += '/';
    out += part;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

UnpackResult Unpack(const std::string& zipPath, const std::string& folder, UnpackLimits limits) {
  unzFile zip = unzOpen64(zipPath.c_str());
  if (!zip) return UnpackResult::CannotOpen;
  Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::vector<std::string> written;  // files created by this call, removed again on failure
  auto fail = [&](UnpackResult result) {
    unzClose(zip);
    for (const auto& file : written) ::unlinkat(root.Get(), file.c_str(), 0);
    return result;
  };
  if (root.Get() < 0) return fail(UnpackResult::WriteFailed);

  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return fail(UnpackResult::CannotOpen);
  if (global.number_entry > limits.maxEntries) return fail(UnpackResult::TooLarge);

  // First pass: every name and type is checked before anything is written, and
  // the sizes the headers announce are added up.
  std::uint64_t announced = 0;
  std::size_t entries = 0;
  int status = unzGoToFirstFile(zip);
  while (status == UNZ_OK) {
    unz_file_info64 info{};
    char name[4096];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name)
      return fail(UnpackResult::BadEntry);
    if (++entries > limits.maxEntries) return fail(UnpackResult::TooLarge);
    if (IsSymlink(info) || (info.flag & 1) != 0 || !EntryPath(name)) return fail(UnpackResult::BadEntry);
    announced += info.uncompressed_size;
    if (announced > limits.maxTotalBytes) return fail(UnpackResult::TooLarge);
    status = unzGoToNextFile(zip);
  }
  if (status != UNZ_END_OF_LIST_OF_FILE) return fail(UnpackResult::CannotOpen);

  // Second pass: extract, counting the bytes really inflated (headers may lie).
  std::uint64_t total = 0;
  std::vector<char> buffer(256 * 1024);
  for (status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    char name[4096];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
      return fail(UnpackResult::BadEntry);
    std::string path = *EntryPath(name);
    std::string rawName = name;
    bool isFolder = IsSlash(rawName.back());
    std::size_t slash = isFolder ? path.size() : path.rfind('/');
    std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    Fd dir(OpenFolder(root.Get(), parent));
    if (dir.Get() < 0) return fail(UnpackResult::WriteFailed);
    if (isFolder) continue;

    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // An old file of the same name (even a link placed there) is replaced, never followed.
    ::unlinkat(dir.Get(), leaf.c_str(), 0);
    Fd out(::openat(dir.Get(), leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.Get() < 0) return fail(UnpackResult::WriteFailed);
    written.push_back(path);
    if (unzOpenCurrentFile(zip) != UNZ_OK) return fail(UnpackResult::BadEntry);
    for (;;) {
      int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (n < 0) {
        unzCloseCurrentFile(zip);
        return fail(UnpackResult::BadEntry);
      }
      if (n == 0) break;
      total += static_cast<std::uint64_t>(n);
      if (total > limits.maxTotalBytes) {
        unzCloseCurrentFile(zip);
        return fail(UnpackResult::TooLarge);
      }
      for (int done = 0; done < n;) {
        ssize_t w = ::write(out.Get(), buffer.data() + done, static_cast<std::size_t>(n - done));
        if (w <= 0) {
          unzCloseCurrentFile(zip);
          return fail(UnpackResult::WriteFailed);
        }
        done += static_cast<int>(w);
      }
    }
    // A wrong checksum of the inflated data shows here.
    if (unzCloseCurrentFile(zip) != UNZ_OK) return fail(UnpackResult::BadEntry);
  }
  if (status != UNZ_END_OF_LIST_OF_FILE) return fail(UnpackResult::CannotOpen);
  unzClose(zip);
  return UnpackResult::Ok;
}

}  // namespace keltrane::host
