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

// $XDG_DATA_HOME (default ~/.local/share) + "/<deviceName> Files/"; always ends
// in '/'. Creates nothing.
std::string DataFolder(const std::string& deviceName);

// True when `path` is a directory afterwards; creates every missing level.
bool EnsureDirectory(const std::string& path);

// Collapses doubled separators and turns backslashes into '/', so design-style
// names ("layouts\\x.xml", "icon//a.png") find their files.
std::string NormalizePath(const std::string& path);

}  // namespace keltrane::platform
