// Parsing of the keltrane command line.
#include "ui/Cli.h"

#include "base/Text.h"

#include <cstddef>

namespace keltrane::ui {

namespace {

constexpr int kMaxSettingValue = 1000;

struct Subcommand {
  const char* word;
  CliCommand command;
  const char* help;
};

constexpr Subcommand kSubcommands[] = {
    {"list", CliCommand::List,
     "Usage: keltrane list [--simulate]\n"
     "Lists the catalogue's keyboards, one a line: name, device type and \"connected\" or \"-\", separated by tabs.\n"},
    {"profiles", CliCommand::Profiles,
     "Usage: keltrane profiles [--simulate]\n"
     "Lists the current keyboard model's profiles, one a line: id, name and \"*\" for the active one or \"-\",\n"
     "separated by tabs.\n"},
    {"profile", CliCommand::ProfileUse,
     "Usage: keltrane profile use NAME|ID [--simulate]\n"
     "Makes a profile the active one, as a click in the profiles list does; prints its id and name.\n"},
    {"light", CliCommand::Light,
     "Usage: keltrane light MODE [--brightness N] [--speed N] [--colour RRGGBB] [--simulate]\n"
     "Chooses the light mode MODE (its number or its name in the light page's list), with the settings given,\n"
     "stores it and sends it to the keyboard. Needs a connected keyboard.\n"},
    {"export", CliCommand::Export,
     "Usage: keltrane export profile|macro NAME FILE [--simulate]\n"
     "Writes a profile (with the macros its keys play) or a macro to FILE. NAME may also be the id.\n"},
    {"import", CliCommand::Import,
     "Usage: keltrane import FILE [--simulate]\n"
     "Reads a profile file (it becomes the active profile) or a macro file; prints what was created.\n"},
    {"reset", CliCommand::Reset,
     "Usage: keltrane reset --yes [--simulate]\n"
     "Factory reset, as the settings page does: the settings and the keyboard model's data back to their\n"
     "defaults, and the keyboard itself. Needs a connected keyboard and --yes.\n"},
};

CliParse Fail(const std::string& message) {
  CliParse parse;
  parse.error = "keltrane: " + message + " (" + kCliHint + ")";
  return parse;
}

// A whole non-negative decimal number up to kMaxSettingValue.
bool ParseSetting(const std::string& text, int& value) {
  if (text.empty() || text.size() > 4) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= kMaxSettingValue;
}

bool ParseColour(std::string text, std::uint32_t& value) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  if (text.size() != 6) return false;
  value = 0;
  for (char c : text) {
    const int digit = text::HexDigitValue(c);
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

}  // namespace

std::string GlobalHelp() {
  return "Usage: keltrane [--simulate] [--minimized]\n"
         "       keltrane COMMAND [ARGUMENTS] [--simulate]\n"
         "Without a command the main window starts.\n"
         "\n"
         "Commands (carried out by the running keltrane when one runs, otherwise by this one):\n"
         "  list                               the catalogue's keyboards and which is connected\n"
         "  profiles                           the current model's profiles, the active one marked\n"
         "  profile use NAME|ID                make a profile the active one\n"
         "  light MODE [--brightness N] [--speed N] [--colour RRGGBB]\n"
         "                                     choose and set a light mode\n"
         "  export profile|macro NAME FILE     write a profile or a macro file\n"
         "  import FILE                        read a profile or a macro file\n"
         "  reset --yes                        factory reset\n"
         "\n"
         "Options:\n"
         "  --simulate    use the keyboard emulator instead of the USB keyboards\n"
         "  --minimized   start the window hidden in the tray\n"
         "  --help        this help; `keltrane COMMAND --help` explains a command\n"
         "  --version     the program's version\n"
         "\n"
         "Exit codes: 0 done, 1 the operation failed, 2 bad usage, 3 no keyboard connected.\n";
}

bool NeedsKeyboard(CliCommand command) { return command == CliCommand::Light || command == CliCommand::Reset; }

CliParse ParseCommandLine(const std::vector<std::string>& args) {
  CliParse parse;
  CliRequest& request = parse.request;
  const Subcommand* sub = nullptr;
  std::vector<std::string> words;  // the subcommand's own words, options taken out
  bool help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasValue = false;
    if (arg.rfind("--", 0) == 0) {
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.erase(eq);
        hasValue = true;
      }
    }
    auto takeValue = [&](std::string& out) {
      if (hasValue) {
        out = value;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (arg == "--simulate" && !hasValue) {
      request.simulate = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--minimized" && !hasValue && !sub) {
      request.minimized = true;
    } else if (sub && sub->command == CliCommand::Light &&
               (arg == "--brightness" || arg == "--speed" || arg == "--colour" || arg == "--color")) {
      std::string text;
      if (!takeValue(text)) return Fail(arg + " needs a value");
      if (arg == "--colour" || arg == "--color") {
        std::uint32_t colour = 0;
        if (!ParseColour(text, colour)) return Fail("colour '" + text + "' is not RRGGBB in hexadecimal");
        request.colour = colour;
      } else {
        int number = 0;
        if (!ParseSetting(text, number)) return Fail(arg + " '" + text + "' is not a number from 0 to 1000");
        (arg == "--speed" ? request.speed : request.brightness) = number;
      }
    } else if (sub && sub->command == CliCommand::Reset && arg == "--yes" && !hasValue) {
      request.confirmed = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + args[i] + "'" + (sub ? std::string(" for ") + sub->word : std::string()));
    } else if (!sub) {
      for (const Subcommand& s : kSubcommands)
        if (arg == s.word) sub = &s;
      if (!sub) return Fail("unknown command '" + arg + "'");
      request.command = sub->command;
    } else {
      words.push_back(arg);
    }
  }
  if (help) {
    request.command = CliCommand::Help;
    request.helpText = sub ? sub->help : GlobalHelp();
    return parse;
  }
  if (!sub) return parse;  // the window
  if (request.minimized) return Fail("--minimized belongs to the window, not to " + std::string(sub->word));
  const std::string name = sub->word;
  auto count = [&](std::size_t wanted, const char* what) -> CliParse {
    if (words.size() < wanted) return Fail(name + " needs " + what);
    if (words.size() > wanted) return Fail("unexpected argument '" + words[wanted] + "' for " + name);
    return {};
  };
  CliParse check;
  switch (request.command) {
    case CliCommand::List:
    case CliCommand::Profiles:
      check = count(0, "no arguments");
      break;
    case CliCommand::ProfileUse:
      if (words.empty() || words[0] != "use")
        return Fail(words.empty() ? "profile needs 'use NAME|ID'" : "unknown profile action '" + words[0] + "'");
      words.erase(words.begin());
      check = count(1, "a profile name or id after 'use'");
      if (check.ok()) request.target = words[0];
      break;
    case CliCommand::Light:
      check = count(1, "a light mode");
      if (check.ok()) request.target = words[0];
      break;
    case CliCommand::Export:
      if (!words.empty() && words[0] != "profile" && words[0] != "macro")
        return Fail("export takes 'profile' or 'macro', not '" + words[0] + "'");
      check = count(3, "'profile' or 'macro', a name and a file");
      if (check.ok()) {
        request.target = words[0];
        request.name = words[1];
        request.file = words[2];
      }
      break;
    case CliCommand::Import:
      check = count(1, "a file");
      if (check.ok()) request.file = words[0];
      break;
    case CliCommand::Reset:
      check = count(0, "no arguments");
      if (check.ok() && !request.confirmed) return Fail("reset erases every setting and profile; add --yes to do it");
      break;
    default:
      break;
  }
  if (!check.ok()) return check;
  for (const std::string* text : {&request.target, &request.name, &request.file})
    if (text->find('\n') != std::string::npos) return Fail("arguments cannot hold line breaks");
  return parse;
}

}  // namespace keltrane::ui
