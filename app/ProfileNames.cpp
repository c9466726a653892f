#include "app/ProfileNames.h"

#include <string_view>

#include "model/LanguageIds.h"

namespace keltrane {

namespace {

constexpr int kLastNameNumber = 1000;
// The word a default name starts with in the other language, which the shown label replaces.
constexpr std::string_view kEnglishWord = "Profile";
constexpr std::string_view kPortugueseWord = "Perfil";

}  // namespace

std::string ShownProfileLabel(const std::string& name, int languageId, const std::string& profileWord) {
  std::string_view replaced;
  if (languageId == kLanguagePortugueseBrazil)
    replaced = kEnglishWord;
  else if (languageId == kLanguageEnglish)
    replaced = kPortugueseWord;
  else
    return name;
  if (name.compare(0, replaced.size(), replaced) != 0) return name;
  return profileWord + name.substr(replaced.size());
}

std::string NextProfileName(const std::vector<std::string>& labels, const std::string& profileWord) {
  std::string name;
  for (int n = 1; n <= kLastNameNumber; ++n) {
    name = profileWord + " " + std::to_string(n);
    bool taken = false;
    for (const std::string& label : labels) taken = taken || label == name;
    if (!taken) break;
  }
  return name;
}

}  // namespace keltrane
