// FileBytes: reads a regular file of bounded size without blocking on FIFOs or devices.
#include "FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

namespace LumoUI {

bool ReadFileBytes(const std::string& path, size_t maxBytes, std::string& bytes) {
  bytes.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<unsigned long long>(st.st_size) <= maxBytes;
  std::string buffer;
  size_t used = 0;
  try {
    if (ok) buffer.resize(std::min<size_t>(std::max<size_t>(static_cast<size_t>(st.st_size) + 1, 4096), maxBytes + 1));
    while (ok) {
      if (used == buffer.size()) buffer.resize(std::min(buffer.size() * 2, maxBytes + 1));
      const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ok = got == 0;
        break;
      }
      used += static_cast<size_t>(got);
      ok = used <= maxBytes;  // grew past the limit while being read
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  } catch (const std::length_error&) {
    ok = false;
  }
  ::close(fd);
  if (!ok) return false;
  buffer.resize(used);
  bytes = std::move(buffer);
  return true;
}

}  // namespace LumoUI
