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
// in '/'. The device name goes through SafeFileName, so it never leads out of
// the data home. Creates nothing.
std::string DataFolder(const std::string& deviceName);

// `name` made fit to be one file or folder name inside a parent folder: '/',
// '\\' (read as a separator by NormalizePath), NUL and other control
// characters become '_', and leading dots are dropped so that ".." or a hidden
// name cannot come out. An empty result stays empty: callers add a suffix
// (" Files", "_data_v1.db", ".lock") that makes it a plain name.
std::string SafeFileName(const std::string& name);

// The private folder for the single-instance lock and socket, ending in '/':
// $XDG_RUNTIME_DIR when it is set to an absolute path, otherwise
// "keltrane-runtime" in $XDG_CACHE_HOME (default ~/.cache), created with mode
// 0700 when missing. The folder is used only when it is a real directory (not
// a symbolic link) owned by the user with no group or other access; otherwise
// the result is empty and `error` says why.
std::string RuntimeFolder(std::string& error);

// True when `path` is a directory afterwards; creates every missing level.
bool EnsureDirectory(const std::string& path);

// Collapses doubled separators and turns backslashes into '/', so design-style
// names ("layouts\\x.xml", "icon//a.png") find their files.
std::string NormalizePath(const std::string& path);

}  // namespace keltrane::platform
