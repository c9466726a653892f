// The command line's operations, shared by the running window (WindowCommands) and a process without one
// (StandaloneCommands): they read and change the store as the pages do and hand the keyboard's part to the host,
// which pushes it onto its device worker.
#pragma once

#include <string>
#include <vector>

#include "model/CatalogueEntry.h"
#include "platform/SingleInstance.h"
#include "ui/Cli.h"

namespace keltrane {
class KeyboardLayout;
class ProfileStore;
}  // namespace keltrane

namespace keltrane::ui {

using CommandReply = platform::CommandResponse;

// What a command needs of the program it runs in. Called on the thread that runs the command.
class CommandHost {
 public:
  virtual ~CommandHost() = default;
  virtual ProfileStore& Store() = 0;
  virtual KeyboardLayout& Layout() = 0;
  // The catalogue's keyboard models.
  virtual std::vector<DeviceEntry> Models() = 0;
  // The device type of the connected keyboard; 0 when none is connected (or it is not present behind its receiver).
  virtual int ConnectedDeviceType() = 0;
  virtual int ConnectionKind() = 0;
  // Makes `profileId` (an existing profile) current as the profiles panel does; false when it could not be stored.
  virtual bool UseProfile(int profileId) = 0;
  // A profile or macro file was imported (a new profile is already the active one in the store).
  virtual void Imported(bool profile, int id) = 0;
  // The light mode `mode` with bit set `flags` was stored as the current one: the host takes it as the mode the
  // worker writes (selecting the mode first) and, when `write`, pushes the lighting task; when `settingsChanged` on a
  // command set A keyboard a second one follows, as a changed setting on the light page does (set A takes a mode's
  // settings in a report of their own, after the one that selects it; set B in the same report).
  virtual void LightModeChosen(int mode, int flags, bool write, bool settingsChanged) = 0;
  // The factory reset as the settings page does it (settings, the model's database, the keyboard's task).
  virtual bool FactoryReset() = 0;
};

// Carries out a parsed command (not Window or Help). The tasks it pushed may still run when it returns: the caller
// waits for the worker's list to empty before it reports the reply.
CommandReply RunCommand(const CliRequest& request, CommandHost& host);

// A reply of `code` with one standard error line.
CommandReply ErrorReply(int code, const std::string& message);

// Parses `words` and carries them out on `host`; help and usage errors are answered without touching it, the
// window's own start (no command) is refused.
CommandReply RunCommandWords(const std::vector<std::string>& words, CommandHost& host);

}  // namespace keltrane::ui
