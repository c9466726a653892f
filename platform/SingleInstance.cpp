// Single instance on flock() plus a Unix-domain socket.
#include "platform/SingleInstance.h"

#include "platform/Paths.h"
#include "platform/ThreadName.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// Whether the process at the other end of `fd` runs as this user.
bool PeerIsThisUser(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred && cred.uid == ::geteuid();
}

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Writes all of `bytes` before `deadline`.
bool SendAll(int fd, const std::string& bytes, Clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads whatever arrives within `timeoutMs` into `buffer`; false at the end of the stream, an error or the
// timeout.
bool ReceiveSome(int fd, std::string& buffer, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int ready;
  do ready = ::poll(&p, 1, timeoutMs);
  while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  char chunk[4096];
  const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
  if (n <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// The line of `buffer` starting at `pos` (without its newline); false when it has not arrived whole.
bool NextLine(const std::string& buffer, std::size_t& pos, std::string& line) {
  const std::size_t end = buffer.find('\n', pos);
  if (end == std::string::npos) return false;
  line.assign(buffer, pos, end - pos);
  pos = end + 1;
  return true;
}

// A decimal count without sign or spaces, at most `max`; false otherwise.
bool ParseCount(const std::string& text, std::size_t max, std::size_t& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value <= max;
}

}  // namespace

namespace instance_protocol {

std::string EncodeCommand(const std::vector<std::string>& words) {
  if (words.size() > kMaxWords) return {};
  std::string out = "command " + std::to_string(words.size()) + "\n";
  for (const std::string& word : words) {
    if (word.size() > kMaxLineBytes || word.find('\n') != std::string::npos || word.find('\0') != std::string::npos)
      return {};
    out += word;
    out += '\n';
  }
  return out.size() > kMaxRequestBytes ? std::string() : out;
}

Parse DecodeRequest(const std::string& buffer, std::vector<std::string>& words) {
  words.clear();
  std::size_t pos = 0;
  std::string line;
  if (!NextLine(buffer, pos, line)) return buffer.size() > kMaxLineBytes ? Parse::Bad : Parse::Incomplete;
  if (line == "activate") return Parse::Activate;
  std::size_t count = 0;
  if (line.rfind("command ", 0) != 0 || !ParseCount(line.substr(8), kMaxWords, count)) return Parse::Bad;
  while (words.size() < count) {
    if (!NextLine(buffer, pos, line)) {
      if (buffer.size() > kMaxRequestBytes || buffer.size() - pos > kMaxLineBytes) return Parse::Bad;
      return Parse::Incomplete;
    }
    if (line.size() > kMaxLineBytes || line.find('\0') != std::string::npos) return Parse::Bad;
    words.push_back(line);
  }
  return pos == buffer.size() ? Parse::Command : Parse::Bad;
}

std::string EncodeResponse(const CommandResponse& response) {
  std::vector<std::string> lines;
  std::size_t bytes = 0;
  bool cut = false;
  auto add = [&](char stream, const std::string& text) {
    std::string line = std::string(1, stream) + ' ' + text.substr(0, kMaxLineBytes - 2);
    for (char& c : line)
      if (c == '\n' || c == '\0') c = ' ';
    if (lines.size() + 1 >= kMaxResponseLines || bytes + line.size() + 1 > kMaxResponseBytes - kMaxLineBytes) {
      cut = true;
      return;
    }
    bytes += line.size() + 1;
    lines.push_back(std::move(line));
  };
  for (const std::string& text : response.out) add('1', text);
  for (const std::string& text : response.err) add('2', text);
  if (cut) lines.push_back("2 keltrane: the answer was cut at its size limit");
  std::string out = "exit " + std::to_string(response.code) + " " + std::to_string(lines.size()) + "\n";
  for (const std::string& line : lines) out += line + '\n';
  return out;
}

bool DecodeResponse(const std::string& buffer, CommandResponse& response, bool& bad) {
  bad = false;
  response = CommandResponse{};
  std::size_t pos = 0;
  std::string line;
  if (!NextLine(buffer, pos, line)) {
    bad = buffer.size() > kMaxLineBytes;
    return false;
  }
  const std::size_t space = line.find(' ', 5);
  std::size_t code = 0, count = 0;
  if (line.rfind("exit ", 0) != 0 || space == std::string::npos || !ParseCount(line.substr(5, space - 5), 255, code) ||
      !ParseCount(line.substr(space + 1), kMaxResponseLines, count)) {
    bad = true;
    return false;
  }
  response.code = static_cast<int>(code);
  for (std::size_t i = 0; i < count; ++i) {
    if (!NextLine(buffer, pos, line)) {
      bad = buffer.size() > kMaxResponseBytes;
      return false;
    }
    if (line.size() < 2 || (line[0] != '1' && line[0] != '2') || line[1] != ' ') {
      bad = true;
      return false;
    }
    (line[0] == '1' ? response.out : response.err).push_back(line.substr(2));
  }
  return true;
}

}  // namespace instance_protocol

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

SingleInstance::Result SingleInstance::Acquire(const std::string& deviceName, bool comeForward) {
  m_error.clear();
  m_askedForward = false;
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
  struct stat st {};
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
  if (!comeForward) return Result::AlreadyRuns;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr;
  if (fd >= 0 && FillAddress(name + ".sock", addr) &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const ssize_t sent = ::send(fd, kActivateRequest, sizeof kActivateRequest - 1, MSG_NOSIGNAL);
    m_askedForward = sent == static_cast<ssize_t>(sizeof kActivateRequest - 1);
  }
  if (fd >= 0) ::close(fd);
  return Result::AlreadyRuns;
}

bool SingleInstance::Listen(std::function<void()> onActivate, CommandHandler onCommand) {
  if (m_lockFd < 0 || m_listenFd >= 0) return false;
  sockaddr_un addr;
  if (!FillAddress(m_socketPath, addr)) return false;
  // We hold the lock, so any socket file left here belongs to a copy that died.
  ::unlink(m_socketPath.c_str());
  m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) return false;
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 4) != 0 ||
      ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
    ::close(m_listenFd);
    m_listenFd = -1;
    return false;
  }
  int listenFd = m_listenFd;
  int wakeFd = m_wakePipe[0];
  m_thread = std::thread([listenFd, wakeFd, onActivate = std::move(onActivate), onCommand = std::move(onCommand)] {
    NameThisThread("instance");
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
      if (!PeerIsThisUser(client)) {
        ::close(client);
        continue;
      }
      // The whole request within a second, so a silent or slow peer cannot stall us.
      const auto deadline = Clock::now() + std::chrono::seconds(1);
      std::string buffer;
      std::vector<std::string> words;
      auto parse = instance_protocol::Parse::Incomplete;
      while (parse == instance_protocol::Parse::Incomplete && ReceiveSome(client, buffer, MillisecondsLeft(deadline)))
        parse = instance_protocol::DecodeRequest(buffer, words);
      if (parse == instance_protocol::Parse::Activate) {
        onActivate();
      } else if (parse == instance_protocol::Parse::Command) {
        CommandResponse response;
        response.err.push_back("keltrane: the running copy takes no commands");
        if (onCommand) response = onCommand(words);
        SendAll(client, instance_protocol::EncodeResponse(response), Clock::now() + std::chrono::seconds(5));
      }
      ::close(client);
    }
  });
  return true;
}

bool SingleInstance::SendCommand(const std::string& deviceName, const std::vector<std::string>& words,
                                 CommandResponse& response, std::string& error, int timeoutMs) {
  const std::string request = instance_protocol::EncodeCommand(words);
  if (request.empty()) {
    error = "the command line is too long or holds a line break";
    return false;
  }
  const std::string path = SocketPath(deviceName);
  sockaddr_un addr;
  if (path.empty() || !FillAddress(path, addr)) {
    error = "no usable runtime folder";
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = std::string("the running copy does not listen: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  bool ok = false;
  if (!PeerIsThisUser(fd)) {
    error = "the socket's owner is another user";
  } else if (!SendAll(fd, request, Clock::now() + std::chrono::seconds(2))) {
    error = "the request could not be sent";
  } else {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string buffer;
    bool bad = false;
    while (!(ok = instance_protocol::DecodeResponse(buffer, response, bad)) && !bad &&
           ReceiveSome(fd, buffer, MillisecondsLeft(deadline))) {
    }
    if (!ok) error = bad ? "the running copy's answer is malformed" : "no answer from the running copy";
  }
  ::close(fd);
  return ok;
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
