// Words that may not occur in the names users give profiles and macros, and the media keys that the macro
// page's key capture leaves to the desktop.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace keltrane {

// The built-in words, lower case (UTF-8).
const std::vector<std::string>& NameFilterWords();

// True when `name` contains one of the words, compared without case.
bool ContainsFilteredWord(std::string_view name);

// Virtual-key codes of the media and launch keys (volume, tracks, browser, mail, programs), each mapped to 1.
const std::map<int, int>& MultimediaKeyMap();

}  // namespace keltrane
