// Language-dependent names of the default rows: the default music layer name
// and the relabelling of default profile names between languages.
#include "store/DefaultRows.h"

#include <string_view>

namespace keltrane {

namespace {
// Default names as the other language stores them.
constexpr std::string_view kEnglishProfilePrefix = "Profile";
constexpr std::string_view kPortugueseProfilePrefix = "Perfil";
}  // namespace

std::string MusicLayerName(const std::string& layerWord) { return layerWord + " 1"; }

std::string ProfileDisplayName(const std::string& storedName, int languageId, const std::string& baseName) {
  // Without the language file there is no text to put in; the stored name is
  // better than a bare number.
  if (baseName.empty()) return storedName;
  std::string_view prefix;
  if (languageId == kLanguagePortugueseBrazil)
    prefix = kEnglishProfilePrefix;
  else if (languageId == kLanguageEnglish)
    prefix = kPortugueseProfilePrefix;
  if (prefix.empty() || !std::string_view(storedName).starts_with(prefix)) return storedName;
  return baseName + storedName.substr(prefix.size());
}

}  // namespace keltrane
