// Installing and removing the access rules for the virtual device and the
// keyboards, through the driver script run as root by pkexec.
#pragma once

#include <string>

#include "host/VHidev.h"

namespace keltrane::host {

enum class DriverScriptResult {
  kDone,
  kNoPkexec,  // pkexec is not installed
  kNoScript,  // the driver script is missing
  kRefused,   // the user did not consent, or is not allowed
  kFailed,    // the script ran and failed, or could not be started
};

struct DriverSetupPaths {
  std::string pkexec;  // empty: looked up in $PATH
  std::string script;  // empty: the driver folder's keltrane-driver.sh
  std::string root;    // non-empty: passed to the script as --root (packaging, tests)
};

// The driver folder's script: <module folder>driver/keltrane-driver.sh.
std::string DefaultDriverScript();

// Runs "pkexec /bin/sh <script> <action> [--root <root>]" and waits for it.
DriverScriptResult RunDriverScript(const std::string& action, const DriverSetupPaths& paths);

// Removes the rules.
bool RemoveDriver(const DriverSetupPaths& paths = {});
// True at once when the virtual device is found; otherwise removes, installs
// and looks for the device again, returning whether it is found now.
bool InstallDriver(VHidev& device, const DriverSetupPaths& paths = {});

}  // namespace keltrane::host
