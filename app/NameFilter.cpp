// The name filter words and the media key map.
#include "app/NameFilter.h"

#include <glib.h>

#include "base/Text.h"

namespace keltrane {

const std::vector<std::string>& NameFilterWords() {
  // Insults in the program's languages and in Chinese; profile and macro names are shown to others when
  // files are shared.
  static const std::vector<std::string> words = {
      "idiot",   "moron",  "imbecile", "stupid",     "retard", "asshole", "bastard", "idiota",
      "imbecil", "otario", "babaca",   "desgraçado", "白痴",   "笨蛋",    "傻瓜",
  };
  return words;
}

bool ContainsFilteredWord(std::string_view name) {
  // Every letter in lower case when the name is valid UTF-8 (so "Ç" meets "ç"), else the ASCII letters only.
  std::string lower;
  if (g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
    gchar* down = g_utf8_strdown(name.data(), static_cast<gssize>(name.size()));
    lower = down;
    g_free(down);
  } else {
    lower = text::ToLowerAscii(name);
  }
  for (const std::string& word : NameFilterWords())
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

const std::map<int, int>& MultimediaKeyMap() {
  static const std::map<int, int> keys = [] {
    std::map<int, int> m;
    for (int vk = 173; vk <= 179; ++vk) m[vk] = 1;  // volume mute/down/up, next, previous, stop, play
    for (int vk = 166; vk <= 172; ++vk) m[vk] = 1;  // browser back ... home
    for (int vk : {182, 183, 180, 181}) m[vk] = 1;  // launch 1 and 2, mail, media select
    return m;
  }();
  return keys;
}

}  // namespace keltrane
