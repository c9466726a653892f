// Single instance on flock() plus a Unix-domain socket.
#include "platform/SingleInstance.h"

#include "platform/Paths.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace keltrane::platform {

namespace {
constexpr char kActivateRequest[] = "activate\n";

// Socket paths are limited to sizeof(sun_path); long names are cut, which is
// harmless because the lock, not the socket, decides who runs.
bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

}  // namespace

std::string SingleInstance::LockPath(const std::string& deviceName) {
    std::string error;
    const std::string folder = RuntimeFolder(error);
    return folder.empty() ? std::string() : folder + SafeFileName(deviceName) + ".lock";
}

std::string SingleInstance::SocketPath(const std::string& deviceName) {
    std::string error;
    const std::string folder = RuntimeFolder(error);
    return folder.empty() ? std::string() : folder + SafeFileName(deviceName) + ".sock";
}

SingleInstance::~SingleInstance() { Release(); }

SingleInstance::Result SingleInstance::Acquire(const std::string& deviceName) {
    m_error.clear();
    if (deviceName.empty()) return Result::NoName;
    const std::string folder = RuntimeFolder(m_error);
    if (folder.empty()) return Result::Failed;
    const std::string name = folder + SafeFileName(deviceName);
    const std::string lockPath = name + ".lock";
    // O_NOFOLLOW: a symbolic link in place of the lock file is refused, never
    // followed to create or lock a file elsewhere.
    m_lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (m_lockFd < 0) {
        m_error = lockPath + ": " + std::strerror(errno);
        return Result::Failed;
    }
    struct stat st{};
    if (::fstat(m_lockFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        m_error = lockPath + " is not a file of this user";
        ::close(m_lockFd);
        m_lockFd = -1;
        return Result::Failed;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
        m_socketPath = name + ".sock";
        return Result::First;
    }
    const int lockError = errno;
    ::close(m_lockFd);
    m_lockFd = -1;
    if (lockError != EWOULDBLOCK) {
        m_error = lockPath + ": " + std::strerror(lockError);
        return Result::Failed;
    }

    // Another copy runs: ask it to come forward. When it is not listening yet
    // there is nothing to bring forward and this copy still gives way.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr;
    if (fd >= 0 && FillAddress(name + ".sock", addr) &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        ssize_t ignored = ::send(fd, kActivateRequest, sizeof kActivateRequest - 1, MSG_NOSIGNAL);
        (void)ignored;
    }
    if (fd >= 0) ::close(fd);
    return Result::AlreadyRuns;
}

bool SingleInstance::Listen(std::function<void()> onActivate) {
    if (m_lockFd < 0 || m_listenFd >= 0) return false;
    sockaddr_un addr;
    if (!FillAddress(m_socketPath, addr)) return false;
    // We hold the lock, so any socket file left here belongs to a copy that died.
    ::unlink(m_socketPath.c_str());
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) return false;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listenFd, 4) != 0 || ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    int listenFd = m_listenFd;
    int wakeFd = m_wakePipe[0];
    m_thread = std::thread([listenFd, wakeFd, onActivate = std::move(onActivate)] {
        for (;;) {
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // Read the request with a short timeout so a silent peer cannot stall us.
            pollfd cp{client, POLLIN, 0};
            char buf[32] = {};
            if (::poll(&cp, 1, 1000) > 0) {
                ssize_t n = ::recv(client, buf, sizeof buf - 1, 0);
                if (n > 0 && std::strncmp(buf, kActivateRequest, sizeof kActivateRequest - 1) == 0)
                    onActivate();
            }
            ::close(client);
        }
    });
    return true;
}

void SingleInstance::Release() {
    if (m_thread.joinable()) {
        char c = 'q';
        ssize_t ignored = ::write(m_wakePipe[1], &c, 1);
        (void)ignored;
        m_thread.join();
    }
    for (int* fd : {&m_wakePipe[0], &m_wakePipe[1], &m_listenFd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (m_lockFd >= 0) {
        if (!m_socketPath.empty()) ::unlink(m_socketPath.c_str());
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

}  // namespace keltrane::platform
