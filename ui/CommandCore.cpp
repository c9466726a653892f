// The command line's operations on the store and the keyboard host.
#include "ui/CommandCore.h"

#include <cstdlib>
#include <sstream>

#include "app/AppState.h"
#include "app/Language.h"
#include "app/LightRules.h"
#include "app/ProfileNames.h"
#include "base/Text.h"
#include "formats/KeyboardLayout.h"
#include "formats/ProfileFiles.h"
#include "model/LanguageKeys.h"
#include "model/Records.h"
#include "store/ProfileStore.h"

namespace keltrane::ui {

namespace {

CommandReply Done(std::vector<std::string> out) {
  CommandReply reply;
  reply.code = kCliOk;
  reply.out = std::move(out);
  return reply;
}

CommandReply Usage(const std::string& message) {
  return ErrorReply(kCliUsage, "keltrane: " + message + " (" + kCliHint + ")");
}

CommandReply Failed(const std::string& message) { return ErrorReply(kCliFailed, "keltrane: " + message); }

// The id text of a whole positive decimal number; 0 otherwise.
int IdOf(const std::string& text) {
  if (text.empty() || text.size() > 9) return 0;
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  return std::atoi(text.c_str());
}

// The name of a profile as the profiles list shows it.
std::string ShownName(const ProfileRecord& profile) {
  return ShownProfileLabel(profile.name, CurrentLanguageId(), LanguageText(lang::kProfileWord));
}

// The profiles, with the defaults of a fresh database made as the profiles list makes them.
std::vector<ProfileRecord> Profiles(ProfileStore& store) {
  std::vector<ProfileRecord> profiles;
  if (store.ListProfiles(profiles) == 0 && store.FillDefaultProfiles(LanguageText(lang::kProfileWord)) > 0)
    store.ListProfiles(profiles);
  return profiles;
}

// The profile named (as listed, or as stored) or numbered by `key`; 0 with `error` set when none or several.
int FindProfile(ProfileStore& store, const std::string& key, std::string& error) {
  const std::vector<ProfileRecord> profiles = Profiles(store);
  if (const int id = IdOf(key))
    for (const ProfileRecord& p : profiles)
      if (p.profileId == id) return id;
  int found = 0, matches = 0;
  for (const ProfileRecord& p : profiles)
    if (ShownName(p) == key || p.name == key) {
      found = p.profileId;
      ++matches;
    }
  if (matches == 1) return found;
  error = matches == 0 ? "no profile '" + key + "'" : "several profiles are named '" + key + "'; give the id";
  return 0;
}

int FindMacro(ProfileStore& store, const std::string& key, std::string& error) {
  std::vector<MacroRecord> macros;
  store.ListMacros(macros);
  if (const int id = IdOf(key))
    for (const MacroRecord& m : macros)
      if (m.macroId == id) return id;
  int found = 0, matches = 0;
  for (const MacroRecord& m : macros)
    if (m.name == key) {
      found = m.macroId;
      ++matches;
    }
  if (matches == 1) return found;
  error = matches == 0 ? "no macro '" + key + "'" : "several macros are named '" + key + "'; give the id";
  return 0;
}

CommandReply List(CommandHost& host) {
  std::vector<std::string> out;
  const int connected = host.ConnectedDeviceType();
  for (const DeviceEntry& model : host.Models())
    out.push_back(model.name + "\t" + std::to_string(model.deviceType) + "\t" +
                  (connected != 0 && model.deviceType == connected ? "connected" : "-"));
  return Done(std::move(out));
}

CommandReply ListProfiles(CommandHost& host) {
  ProfileStore& store = host.Store();
  if (!store.IsDatabaseOpen()) return Failed("the keyboard model's database is not open");
  const std::vector<ProfileRecord> profiles = Profiles(store);
  const int active = store.GetActiveProfile();
  std::vector<std::string> out;
  for (const ProfileRecord& p : profiles)
    out.push_back(std::to_string(p.profileId) + "\t" + ShownName(p) + "\t" + (p.profileId == active ? "*" : "-"));
  return Done(std::move(out));
}

CommandReply UseProfile(const CliRequest& request, CommandHost& host) {
  ProfileStore& store = host.Store();
  if (!store.IsDatabaseOpen()) return Failed("the keyboard model's database is not open");
  std::string error;
  const int id = FindProfile(store, request.target, error);
  if (id == 0) return Failed(error);
  if (!host.UseProfile(id) || store.GetActiveProfile() != id) return Failed("the active profile could not be stored");
  std::string name;
  store.GetProfileName(id, name);
  return Done(
      {std::to_string(id) + "\t" + ShownProfileLabel(name, CurrentLanguageId(), LanguageText(lang::kProfileWord))});
}

CommandReply Light(const CliRequest& request, CommandHost& host) {
  ProfileStore& store = host.Store();
  if (!store.IsDatabaseOpen()) return Failed("the keyboard model's database is not open");
  const KeyboardLayout& layout = host.Layout();
  // The rows of a fresh database, as the light page makes them.
  if (store.CountLightSettings(kGlobalProfile) == 0)
    store.FillDefaultLighting(layout.LightModes(), layout.DefaultMode(), layout.DefaultBrightness(),
                              layout.DefaultSpeed(), host.ConnectedDeviceType());
  std::vector<LightSetting> rows;
  store.ListLightSettings(kGlobalProfile, rows);
  const LightSetting* chosen = nullptr;
  const int number = IdOf(request.target);
  for (const LightSetting& row : rows)
    if ((number != 0 || request.target == "0")
            ? row.mode == number
            : text::EqualsNoCase(LanguageText(std::atoi(row.name.c_str())), request.target))
      chosen = chosen ? chosen : &row;
  if (!chosen) return Usage("the keyboard has no light mode '" + request.target + "'");
  LightSetting row = *chosen;
  const std::string modeName = LanguageText(std::atoi(row.name.c_str()));
  const int kind = host.ConnectionKind();
  if (row.configFunc == lightbit::kMusic && (kind == kConnectionReceiver || kind == kConnectionWireless))
    return Failed("the music modes need the wired connection");
  const int flags = row.configFunc;
  if (request.brightness) {
    const int max = layout.BrightnessMax() > 0 ? layout.BrightnessMax() : 4;
    if (!(flags & lightbit::kBrightness)) return Usage("the mode '" + modeName + "' has no brightness");
    if (*request.brightness > max) return Usage("brightness goes from 0 to " + std::to_string(max));
    row.brightness = *request.brightness;
  }
  if (request.speed) {
    const int max = layout.SpeedMax() > 0 ? layout.SpeedMax() : 4;
    if (!(flags & lightbit::kSpeed)) return Usage("the mode '" + modeName + "' has no speed");
    if (*request.speed > max) return Usage("speed goes from 0 to " + std::to_string(max));
    row.speed = *request.speed;
  }
  if (request.colour) {
    if (!(flags & (lightbit::kCurrentColour | lightbit::kPalette | lightbit::kPerKey)))
      return Usage("the mode '" + modeName + "' has no colour");
    // Typed as RRGGBB, stored as the page stores the wheel's colour (0x00BBGGRR), no longer colourful.
    const std::uint32_t rgb = *request.colour;
    row.colorValue = static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    row.colorful = 0;
  }
  const bool settingsChanged = request.brightness || request.speed || request.colour;
  if (settingsChanged && !StoreLightRow(store, row)) return Failed("the light settings could not be stored");
  if (!store.SetCurrentLightMode(kGlobalProfile, row.mode)) return Failed("the light mode could not be stored");
  host.LightModeChosen(row.mode, flags, ModeChoiceWritesLighting(flags), settingsChanged);
  return Done({std::to_string(row.mode) + "\t" + modeName});
}

CommandReply Export(const CliRequest& request, CommandHost& host) {
  ProfileStore& store = host.Store();
  if (!store.IsDatabaseOpen()) return Failed("the keyboard model's database is not open");
  ProfileFiles files(store);
  std::string error;
  if (request.target == "profile") {
    const int id = FindProfile(store, request.name, error);
    if (id == 0) return Failed(error);
    std::string name;
    store.GetProfileName(id, name);
    const std::string shown = ShownProfileLabel(name, CurrentLanguageId(), LanguageText(lang::kProfileWord));
    if (!files.ExportProfile(id, shown, request.file)) return Failed("cannot write the profile file " + request.file);
    return Done({"profile\t" + std::to_string(id) + "\t" + request.file});
  }
  const int id = FindMacro(store, request.name, error);
  if (id == 0) return Failed(error);
  if (!files.ExportMacro(id, request.file)) return Failed("cannot write the macro file " + request.file);
  return Done({"macro\t" + std::to_string(id) + "\t" + request.file});
}

CommandReply Import(const CliRequest& request, CommandHost& host) {
  ProfileStore& store = host.Store();
  if (!store.IsDatabaseOpen()) return Failed("the keyboard model's database is not open");
  ProfileFiles files(store);
  // The root element says which kind of file it is: a macro file read as a profile file is refused as such.
  ImportResult result = files.ImportProfile(request.file, nullptr);
  bool profile = true;
  if (result.failure == ImportFailure::WrongRoot) {
    result = files.ImportMacro(request.file, nullptr);
    profile = false;
  }
  if (result.id == 0) {
    std::string reason = result.reason.empty() ? DescribeImportFailure(result.failure) : result.reason;
    for (char& c : reason)
      if (c == '\n') c = ' ';
    return Failed("cannot import " + request.file + ": " + reason);
  }
  host.Imported(profile, result.id);
  return Done({std::string(profile ? "profile" : "macro") + "\t" + std::to_string(result.id) + "\t" + result.name});
}

}  // namespace

CommandReply ErrorReply(int code, const std::string& message) {
  CommandReply reply;
  reply.code = code;
  reply.err.push_back(message);
  return reply;
}

CommandReply RunCommand(const CliRequest& request, CommandHost& host) {
  if (NeedsKeyboard(request.command) && host.ConnectedDeviceType() == 0)
    return ErrorReply(kCliNoKeyboard, "keltrane: no keyboard is connected");
  switch (request.command) {
    case CliCommand::List:
      return List(host);
    case CliCommand::Profiles:
      return ListProfiles(host);
    case CliCommand::ProfileUse:
      return UseProfile(request, host);
    case CliCommand::Light:
      return Light(request, host);
    case CliCommand::Export:
      return Export(request, host);
    case CliCommand::Import:
      return Import(request, host);
    case CliCommand::Reset:
      if (!host.FactoryReset()) return Failed("the keyboard model's database could not be created again");
      return Done({"reset"});
    default:
      return Usage("no command given");
  }
}

CommandReply RunCommandWords(const std::vector<std::string>& words, CommandHost& host) {
  const CliParse parse = ParseCommandLine(words);
  if (!parse.ok()) return ErrorReply(kCliUsage, parse.error);
  if (parse.request.command == CliCommand::Help) {
    std::vector<std::string> lines;
    std::istringstream in(parse.request.helpText);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return Done(std::move(lines));
  }
  if (parse.request.command == CliCommand::Window) return Usage("the window runs already");
  return RunCommand(parse.request, host);
}

}  // namespace keltrane::ui
