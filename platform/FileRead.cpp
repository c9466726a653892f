// Reads a regular file of bounded size without ever blocking on FIFOs or devices.
#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace keltrane::platform {

namespace {

// Closes the descriptor when it leaves scope.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

FileReadResult Fail(ReadError error, int systemError = 0) {
    FileReadResult result;
    result.error = error;
    result.systemError = systemError;
    return result;
}

FileStamp StampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    return stamp;
}

}  // namespace

FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    // A look before opening: opening some devices has effects of its own.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return Fail(ReadError::CannotOpen, errno);
    if (!S_ISREG(st.st_mode)) return Fail(ReadError::NotRegular);

    // O_NONBLOCK: should the path have been swapped for a FIFO since the look,
    // the open returns at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Fail(ReadError::CannotOpen, errno);
    FdCloser closer{fd};
    // What counts is the file actually opened.
    if (::fstat(fd, &st) != 0) return Fail(ReadError::ReadFailed, errno);
    if (!S_ISREG(st.st_mode)) return Fail(ReadError::NotRegular);
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) return Fail(ReadError::TooLarge);

    FileReadResult result;
    result.stamp = StampOf(st);
    // Files whose size says 0 (those of /proc) are read in steps up to the limit.
    std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
    if (capacity < 4096) capacity = 4096;
    if (capacity > maxBytes + 1) capacity = maxBytes + 1;
    std::string buffer;
    try {
        buffer.resize(capacity);
    } catch (const std::bad_alloc&) {
        return Fail(ReadError::OutOfMemory, ENOMEM);
    } catch (const std::length_error&) {
        return Fail(ReadError::OutOfMemory, ENOMEM);
    }

    std::size_t used = 0;
    for (;;) {
        if (used == buffer.size()) {
            // Grown to the limit and still not at the end: too large.
            if (buffer.size() > maxBytes) return Fail(ReadError::TooLarge);
            std::size_t next = buffer.size() * 2;
            if (next > maxBytes + 1) next = maxBytes + 1;
            try {
                buffer.resize(next);
            } catch (const std::bad_alloc&) {
                return Fail(ReadError::OutOfMemory, ENOMEM);
            } catch (const std::length_error&) {
                return Fail(ReadError::OutOfMemory, ENOMEM);
            }
        }
        const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Fail(ReadError::ReadFailed, errno);
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
        if (used > maxBytes) return Fail(ReadError::TooLarge);
    }
    buffer.resize(used);
    bytes = std::move(buffer);
    return result;
}

std::string DescribeReadError(const FileReadResult& result) {
    switch (result.error) {
    case ReadError::None:
        return "read";
    case ReadError::CannotOpen:
        return std::string("cannot open: ") + std::strerror(result.systemError);
    case ReadError::NotRegular:
        return "not a regular file";
    case ReadError::TooLarge:
        return "file too large";
    case ReadError::OutOfMemory:
        return "out of memory";
    case ReadError::ReadFailed:
        return std::string("read error: ") + std::strerror(result.systemError);
    }
    return "unknown error";
}

}  // namespace keltrane::platform
