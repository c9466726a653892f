// Process-wide values set at start-up and read everywhere: the device name and
// the current language id.
#pragma once

#include <string>

namespace keltrane {

// The `name` of the catalogue's `software` element; empty when the catalogue is
// missing or unreadable. Names the single-instance lock, the settings file, the
// autostart entry, the data folder and the main window's title.
// Set on the main thread at start-up; read from any thread afterwards.
std::string DeviceName();
void SetDeviceName(const std::string& name);

// The current language id (1033 English, 1046 Brazilian Portuguese). 1033 at
// every start; changed by the settings page and the reset.
int CurrentLanguageId();
void SetCurrentLanguageId(int lcid);

}  // namespace keltrane
