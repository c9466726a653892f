// The command line of the keltrane executable: the subcommands and their options, parsed into a request. Pure: no
// output, no files; the caller prints the help or the error and carries the request out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keltrane::ui {

// Exit codes of a command.
inline constexpr int kCliOk = 0;
inline constexpr int kCliFailed = 1;      // the operation failed (one line on standard error)
inline constexpr int kCliUsage = 2;       // bad usage (one line on standard error, with the hint below)
inline constexpr int kCliNoKeyboard = 3;  // the command needs a keyboard and none is connected

// Ends every usage error line.
inline constexpr char kCliHint[] = "see keltrane --help";

enum class CliCommand {
  Window,      // no subcommand: the main window
  Help,        // --help, globally or of a subcommand: `helpText` is printed
  List,        // list
  Profiles,    // profiles
  ProfileUse,  // profile use NAME|ID
  Light,       // light MODE [--brightness N] [--speed N] [--colour RRGGBB]
  Export,      // export profile|macro NAME FILE
  Import,      // import FILE
  Reset,       // reset --yes
};

struct CliRequest {
  CliCommand command = CliCommand::Window;
  bool simulate = false;   // --simulate: the keyboard emulator stands in for the HID bus
  bool minimized = false;  // --minimized: the window starts hidden in the tray (window only)
  std::string helpText;
  std::string target;  // profile use: NAME|ID; light: MODE; export: "profile" or "macro"
  std::string name;    // export: the profile or macro
  std::string file;    // export, import
  std::optional<int> brightness;
  std::optional<int> speed;
  std::optional<std::uint32_t> colour;  // 0xRRGGBB as typed
  bool confirmed = false;               // reset --yes
};

struct CliParse {
  CliRequest request;
  std::string error;  // a usage error (one line, ending in the hint); empty when the arguments were understood
  bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name.
CliParse ParseCommandLine(const std::vector<std::string>& args);

// Whether the subcommand's work needs a connected keyboard (light, reset).
bool NeedsKeyboard(CliCommand command);

// The global help (lists every subcommand and the global options, --version among them).
std::string GlobalHelp();

}  // namespace keltrane::ui
