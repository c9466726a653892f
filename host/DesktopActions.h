// The desktop's side of the key action records: opening an address with the
// user's default program, and the GTK clipboard the paste action goes through.
#pragma once

#include <memory>
#include <string>

#include "host/KeyActions.h"

namespace keltrane::host {

// Opens `address` (with its scheme, see WebAddressOf) in the user's default
// program for it; false when the desktop cannot.
bool OpenAddressWithDesktop(const std::string& address);
// Opens the local file `path` with the desktop's default program for its
// content type (a package with the software installer); false when none took it.
bool OpenFileWithDesktop(const std::string& path);

// The GTK clipboard (CLIPBOARD selection). GTK must be initialised; used on
// the window thread only.
std::unique_ptr<ClipboardText> MakeGtkClipboardText();

// The pause of a paste on the window thread: runs the main loop until `ms`
// have passed, so the program can hand the text to the program pasting it.
bool PauseRunningMainLoop(int ms);

}  // namespace keltrane::host
