// What a key's hover tip on the custom-key page says about its mapping: the kind's title and the label.
#pragma once

#include <functional>
#include <string>

#include "model/Records.h"

namespace keltrane {

// Language text lookup (LanguageText in the program, a table in tests).
using TextLookup = std::function<std::string(int key)>;

// The language text key of the tip title of a mapping of `macroType`; 0 when that kind shows no tip (the key is
// still marked).
int TipTitleKey(int macroType);

// A macro's name as the page and the key-function dialog show it: in English (1033) and Brazilian Portuguese
// (1046) a name whose first five characters are "Macro" shows text 331 in their place; any other name, or any
// other language, is shown unchanged.
std::string MacroLabel(const std::string& name, int languageId, const TextLookup& text);

// The name of a key combination as its description and the dialog show it: the modifiers of `modifierBits` (Ctrl 1,
// Shift 2, Alt 4, Win 8) in that order, then the key of HID usage `usage`, joined by "+" ("Ctrl+Shift+C"); the
// usage's number when it has no name.
std::string KeyCombinationLabel(int modifierBits, int usage);

// The label line of a mapping's tip: empty for a disabled key, the text of the mouse button or shortcut by its
// value (the description for values without one), the macro label for a macro, else the description.
std::string MappingLabel(const KeyMapping& mapping, int languageId, const TextLookup& text);

}  // namespace keltrane
