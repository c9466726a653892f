// Where the program finds the files that ship with it and where it keeps the
// files it writes for the user.
#pragma once

#include <string>

namespace keltrane::platform {

// The folder of the data that ships with the program, ending in '/': the
// executable's folder when it holds config.xml, otherwise an installed build's
// <prefix>/share/keltrane/. Falls back to the executable's folder.
std::string ModuleFolder();

// The same folder without the trailing separator.
std::string ModuleFolderNoSlash();

// Overrides the module folder (tests point it at a fixture); empty restores the default.
void SetModuleFolderForTesting(const std::string& folder);

// Full path of the running executable (from /proc/self/exe); empty when it
// cannot be read.
std::string ExecutablePath();

// The folder an XDG base-directory variable names when it holds an absolute
// path, otherwise $HOME (/tmp without a home) + `homeRelative` (for example
// "XDG_CONFIG_HOME" and "/.config"). Always ends in '/'. Creates nothing.
std::string XdgFolder(const char* variable, const char* homeRelative);

// XdgFolder("XDG_DATA_HOME", "/.local/share") + "<deviceName> Files/"; always
// ends in '/'. Creates nothing.
std::string DataFolder(const std::string& deviceName);

// True when `path` is a directory afterwards; creates every missing level.
bool EnsureDirectory(const std::string& path);

// Collapses doubled separators and turns backslashes into '/', so names
// written with Windows separators ("layouts\\x.xml", "icon//a.png") find their files.
std::string NormalizePath(const std::string& path);

}  // namespace keltrane::platform
