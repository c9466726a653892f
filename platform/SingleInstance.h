// One running copy per user and device name: a lock file held for the life of
// the first copy, and a local socket on which later copies ask it to come forward.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace keltrane::platform {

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
    // over its socket (silently skipped when it is not listening yet) and
    // returns AlreadyRuns. Failed when the folder is not private to the user,
    // the lock file is a symbolic link or not the user's, or the lock cannot be
    // opened or taken for any other reason than a running copy. Called once,
    // on the main thread.
    Result Acquire(const std::string& deviceName);

    // Starts accepting "come forward" requests; `onActivate` is called on a
    // background thread for each one (the caller posts it to its window).
    // Only after Acquire returned First. False when the socket cannot be made.
    bool Listen(std::function<void()> onActivate);

    // Stops listening and releases the lock (also done by the destructor).
    void Release();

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
    std::thread m_thread;
};

}  // namespace keltrane::platform
