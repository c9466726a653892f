// The names of profiles as the profile list shows them and the add button gives them.
#pragma once

#include <string>
#include <vector>

namespace keltrane {

// The label a stored profile name is shown with: under 1046 a name starting with "Profile", under 1033 one
// starting with "Perfil", has that word replaced by `profileWord` (language text 65); any other name or language
// gives the name unchanged.
std::string ShownProfileLabel(const std::string& name, int languageId, const std::string& profileWord);

// The name the add button gives: "<profileWord> <n>" for the smallest n from 1 to 1000 that no label in `labels`
// equals (case-sensitive); when all are taken, the one with 1000.
std::string NextProfileName(const std::vector<std::string>& labels, const std::string& profileWord);

}  // namespace keltrane
