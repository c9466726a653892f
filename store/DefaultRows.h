// Language-dependent names of the default rows: the default music layer name
// and the relabelling of default profile names between languages. The caller
// hands in the language texts; nothing here reads a language file.
#pragma once

#include <string>

#include "model/LanguageIds.h"

namespace keltrane {

// The name of the default music layer: `layerWord` (language text 101)
// followed by " 1".
std::string MusicLayerName(const std::string& layerWord);

// The name to show for a stored profile name. Under 1046 a name beginning with
// "Profile" shows those seven characters replaced by `baseName`; under 1033 a
// name beginning with "Perfil" shows those six replaced. Any other name, or
// language, shows unchanged; so does every name when `baseName` is empty.
std::string ProfileDisplayName(const std::string& storedName, int languageId, const std::string& baseName);

}  // namespace keltrane
