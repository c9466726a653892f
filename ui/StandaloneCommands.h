// Commands carried out without a window (no copy of the program runs): the catalogue, the model's layout and
// database and, for commands that need the keyboard, the device worker with its detection, in this process.
#pragma once

#include "ui/Cli.h"

namespace keltrane::ui {

// Runs `request` (a command, not the window) and prints its output lines and error line; returns the exit code.
// The device link's transport (hidapi or the emulator) is set by the caller.
int RunStandaloneCommand(const CliRequest& request);

}  // namespace keltrane::ui
