// The driver set-up: finding pkexec and the script, running it and waiting.
#include "host/DriverSetup.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/Paths.h"

extern char** environ;

namespace keltrane::host {

namespace {

// pkexec's exit statuses when the user dismissed the dialog or is not authorised.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace

std::string DefaultDriverScript() { return platform::ModuleFolder() + "driver/keltrane-driver.sh"; }

DriverScriptResult RunDriverScript(const std::string& action, const DriverSetupPaths& paths) {
  const std::string pkexec = paths.pkexec.empty() ? FindInPath("pkexec") : paths.pkexec;
  if (pkexec.empty() || !IsExecutableFile(pkexec)) return DriverScriptResult::kNoPkexec;
  const std::string script = paths.script.empty() ? DefaultDriverScript() : paths.script;
  struct stat info;
  if (stat(script.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return DriverScriptResult::kNoScript;

  std::vector<std::string> args = {pkexec, "/bin/sh", script, action};
  if (!paths.root.empty()) {
    args.push_back("--root");
    args.push_back(paths.root);
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, pkexec.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return DriverScriptResult::kFailed;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return DriverScriptResult::kFailed;
  }
  if (!WIFEXITED(status)) return DriverScriptResult::kFailed;
  const int code = WEXITSTATUS(status);
  if (code == 0) return DriverScriptResult::kDone;
  if (code == kPkexecDismissed || code == kPkexecNotAuthorised) return DriverScriptResult::kRefused;
  return DriverScriptResult::kFailed;
}

bool RemoveDriver(const DriverSetupPaths& paths) {
  return RunDriverScript("remove", paths) == DriverScriptResult::kDone;
}

bool InstallDriver(VHidev& device, const DriverSetupPaths& paths) {
  if (device.FindVirtualDevice()) return true;
  RemoveDriver(paths);
  RunDriverScript("install", paths);
  return device.FindVirtualDevice();
}

}  // namespace keltrane::host
