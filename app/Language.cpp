// Language text lookup in the current language file.
#include "app/Language.h"

#include "app/AppState.h"
#include "platform/Paths.h"
#include "platform/PrivateProfile.h"

namespace keltrane {

std::string LanguageFilePath(int lcid) {
  return platform::ModuleFolder() + "language/" + std::to_string(lcid) + ".lan";
}

std::string LanguageString(const char* section, int key) {
  return platform::GetPrivateProfileString(section ? section : "", std::to_string(key),
                                           LanguageFilePath(CurrentLanguageId()));
}

}  // namespace keltrane
