// Language-dependent texts of the default rows: the default profile and music
// layer names, and the relabelling of default profile names between languages.
#pragma once

#include <string>

#include "model/LanguageIds.h"

namespace keltrane {

inline constexpr int kTextDefaultProfileName = 65;  // base of "<text> 1", "<text> 2", ...
inline constexpr int kTextMusicLayerName = 101;

// Language text 65 of the current language: the base of the default profile names.
std::string DefaultProfileBaseName();

// Language text 101 followed by " 1": the name of the default music layer.
std::string DefaultMusicLayerName();

// The name to show for a stored profile name. Under 1046 a name beginning with
// "Profile" shows those seven characters replaced by `baseName`; under 1033 a
// name beginning with "Perfil" shows those six replaced. Any other name, or
// language, shows unchanged.
std::string ProfileDisplayName(const std::string& storedName, int languageId,
                               const std::string& baseName);

// ProfileDisplayName with the current language id and its text 65.
std::string ProfileDisplayName(const std::string& storedName);

}  // namespace keltrane
