// One running copy per user and device name: a lock file held for the life of
// the first copy, and a local socket on which later copies ask it to come forward
// or hand it a command line to carry out.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace keltrane::platform {

// What the running copy answers a command: its exit code and its output lines.
struct CommandResponse {
  int code = 1;
  std::vector<std::string> out;  // standard output lines
  std::vector<std::string> err;  // standard error lines
};

// The socket's framing, line by line (every line ends in '\n'):
//   "activate"                      come forward (the request of older copies too)
//   "command <n>" + n word lines    carry out the command line of n words
// and the answer to a command:
//   "exit <code> <n>" + n lines, each "1 <text>" (standard output) or "2 <text>" (standard error).
// Words and lines hold no newline; the limits below bound what either side reads.
namespace instance_protocol {
inline constexpr std::size_t kMaxWords = 64;
inline constexpr std::size_t kMaxLineBytes = 4096;
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;
inline constexpr std::size_t kMaxResponseLines = 10000;
inline constexpr std::size_t kMaxResponseBytes = 1024 * 1024;

enum class Parse { Incomplete, Activate, Command, Bad };
// The request for `words`; empty when a word holds a newline or NUL, is too long, or there are too many.
std::string EncodeCommand(const std::vector<std::string>& words);
// Reads a request from what arrived so far.
Parse DecodeRequest(const std::string& buffer, std::vector<std::string>& words);
// The answer's bytes; lines past the limits are cut (and said so in a last standard error line).
std::string EncodeResponse(const CommandResponse& response);
// True with `response` filled once a whole, well-formed answer arrived; `bad` is set when it never can be.
bool DecodeResponse(const std::string& buffer, CommandResponse& response, bool& bad);
}  // namespace instance_protocol

class SingleInstance {
 public:
  enum class Result {
    First,        // this copy holds the lock and runs normally
    AlreadyRuns,  // another copy holds the lock; it was asked to come forward if it listens
    NoName,       // empty device name: no detection takes place, run normally
    Failed,       // the lock cannot be had for another reason; Error() says why
  };

  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock named by `deviceName` in the private runtime folder
  // (RuntimeFolder: $XDG_RUNTIME_DIR, else a folder in the user's cache).
  // When another copy holds it, sends that copy a "come forward" request
  // over its socket (silently skipped when it is not listening yet, and not
  // sent at all when `comeForward` is false) and returns AlreadyRuns. Failed when the folder is not private to the
  // user, the lock file is a symbolic link or not the user's, or the lock cannot be opened or taken for any other
  // reason than a running copy. Called once, on the main thread.
  Result Acquire(const std::string& deviceName, bool comeForward = true);

  // Starts accepting requests on a background thread: `onActivate` is called
  // for each "come forward" (the caller posts it to its window), `onCommand`
  // for each command line, whose answer goes back to the asking copy (no
  // handler: exit code 1). Peers of another user are refused (SO_PEERCRED);
  // a request must arrive whole within a second and within the limits.
  // Clients are served one at a time. Only after Acquire returned First.
  // False when the socket cannot be made.
  using CommandHandler = std::function<CommandResponse(const std::vector<std::string>& words)>;
  bool Listen(std::function<void()> onActivate, CommandHandler onCommand = {});

  // A later copy: sends `words` to the copy that listens for `deviceName` and
  // waits up to `timeoutMs` for its answer. False with `error` set when no
  // copy listens, the peer is not this user's, or no whole answer came.
  static bool SendCommand(const std::string& deviceName, const std::vector<std::string>& words,
                          CommandResponse& response, std::string& error, int timeoutMs = 60000);

  // Stops listening and releases the lock (also done by the destructor).
  void Release();

  // Whether the last Acquire that returned AlreadyRuns reached a listening
  // copy with its "come forward" request. False when the holder of the lock
  // does not listen (a window still starting, or a command running by itself).
  bool AskedToComeForward() const { return m_askedForward; }

  // Why the last Acquire failed; empty otherwise.
  const std::string& Error() const { return m_error; }

  // Where the lock file and socket of a device name live; empty when the
  // runtime folder is unusable.
  static std::string LockPath(const std::string& deviceName);
  static std::string SocketPath(const std::string& deviceName);

 private:
  int m_lockFd{-1};
  int m_listenFd{-1};
  int m_wakePipe[2]{-1, -1};
  std::string m_socketPath;
  std::string m_error;
  bool m_askedForward = false;
  std::thread m_thread;
};

}  // namespace keltrane::platform
