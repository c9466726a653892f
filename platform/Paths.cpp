// Module folder, data folder and directory creation on Linux.
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>

namespace keltrane::platform {

namespace {

std::mutex g_overrideMutex;
std::string g_moduleOverride;  // guarded by g_overrideMutex

bool IsDirectory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExecutableFolder() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string exe(buf, static_cast<size_t>(n));
    auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

// The private folder's name in the user's cache folder.
constexpr const char* kRuntimeFolderName = "keltrane-runtime";

std::string OctalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

}  // namespace

std::string ModuleFolder() {
    {
        std::lock_guard lock(g_overrideMutex);
        if (!g_moduleOverride.empty()) return g_moduleOverride;
    }
    static const std::string folder = [] {
        std::string exeDir = ExecutableFolder();
        if (IsFile(exeDir + "config.xml")) return exeDir;
        // An installed build keeps its data in <prefix>/share/keltrane.
        std::string installed = exeDir + "../share/keltrane/";
        if (IsDirectory(installed)) return installed;
#ifdef KELTRANE_INSTALL_DATADIR
        if (IsDirectory(KELTRANE_INSTALL_DATADIR)) return WithSlash(KELTRANE_INSTALL_DATADIR);
#endif
        return exeDir;
    }();
    return folder;
}

std::string ModuleFolderNoSlash() {
    std::string folder = ModuleFolder();
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void SetModuleFolderForTesting(const std::string& folder) {
    std::lock_guard lock(g_overrideMutex);
    g_moduleOverride = folder.empty() ? std::string() : WithSlash(folder);
}

std::string DataFolder(const std::string& deviceName) {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    return WithSlash(base) + SafeFileName(deviceName) + " Files/";
}

std::string SafeFileName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (out.empty() && c == '.') continue;
        out.push_back(c == '/' || c == '\\' || u < 0x20 || u == 0x7F ? '_' : c);
    }
    return out;
}

std::string RuntimeFolder(std::string& error) {
    error.clear();
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        folder = runtime;
    } else {
        std::string cache;
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        if (xdg && xdg[0] == '/') {
            cache = xdg;
        } else {
            const char* home = std::getenv("HOME");
            if (!home || home[0] != '/') {
                error = "neither XDG_RUNTIME_DIR nor HOME is set";
                return {};
            }
            cache = std::string(home) + "/.cache";
        }
        // The cache folder itself is the user's; made private when missing.
        ::mkdir(cache.c_str(), 0700);
        folder = WithSlash(cache) + kRuntimeFolderName;
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = folder + ": " + std::strerror(errno);
            return {};
        }
    }
    // lstat: a symbolic link planted in place of the folder is refused, not followed.
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0) {
        error = folder + ": " + std::strerror(errno);
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        error = folder + " is not a directory";
        return {};
    }
    if (st.st_uid != ::geteuid()) {
        error = folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        return {};
    }
    if ((st.st_mode & 077) != 0) {
        error = folder + " is open to other users (mode " + OctalMode(st.st_mode) + ")";
        return {};
    }
    return WithSlash(folder);
}

bool EnsureDirectory(const std::string& rawPath) {
    std::string path = NormalizePath(rawPath);
    if (path.empty()) return false;
    if (IsDirectory(path)) return true;
    // Create each missing ancestor in turn; failures on existing levels are harmless.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        ::mkdir(path.substr(0, pos).c_str(), 0755);
    }
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return IsDirectory(path);
    return IsDirectory(path);
}

std::string NormalizePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    return out;
}

}  // namespace keltrane::platform
