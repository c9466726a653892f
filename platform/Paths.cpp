// Executable, module and data folders, the XDG folder lookup and directory
// creation on Linux.
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    const std::string exe = ExecutablePath();
    auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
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

std::string ExecutablePath() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string XdgFolder(const char* variable, const char* homeRelative) {
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return WithSlash(xdg);
    const char* home = std::getenv("HOME");
    return WithSlash(std::string(home && *home ? home : "/tmp") + homeRelative);
}

std::string DataFolder(const std::string& deviceName) {
    return XdgFolder("XDG_DATA_HOME", "/.local/share") + deviceName + " Files/";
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
