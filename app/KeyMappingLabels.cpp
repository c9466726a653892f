// The tip title and label of a stored key mapping, by its kind.
#include "app/KeyMappingLabels.h"

#include "formats/KeyCodes.h"
#include "model/KeyFunctionType.h"
#include "model/LanguageIds.h"
#include "model/LanguageKeys.h"

namespace keltrane {

namespace {
constexpr std::string_view kMacroPrefix = "Macro";
}  // namespace

int TipTitleKey(int macroType) { return lang::KindLabel(macroType); }

std::string MacroLabel(const std::string& name, int languageId, const TextLookup& text) {
  const bool localised = languageId == kLanguageEnglish || languageId == kLanguagePortugueseBrazil;
  if (!localised || name.compare(0, kMacroPrefix.size(), kMacroPrefix) != 0 || !text) return name;
  return text(lang::kMacroWord) + name.substr(kMacroPrefix.size());
}

std::string KeyCombinationLabel(int modifierBits, int usage) {
  static constexpr std::pair<int, const char*> kNames[] = {
      {kModifierCtrl, "Ctrl"}, {kModifierShift, "Shift"}, {kModifierAlt, "Alt"}, {kModifierWin, "Win"}};
  std::string label;
  for (const auto& [bit, name] : kNames)
    if (modifierBits & bit) label += std::string(name) + "+";
  const std::string key = HidUsageLabel(usage);
  return label + (key.empty() ? std::to_string(usage) : key);
}

std::string MappingLabel(const KeyMapping& mapping, int languageId, const TextLookup& text) {
  const auto textOr = [&](int key) { return key != 0 && text ? text(key) : mapping.macroDesc; };
  switch (static_cast<KeyFunctionType>(mapping.macroType)) {
    case KeyFunctionType::Disabled:
      return {};
    case KeyFunctionType::Macro:
      return MacroLabel(mapping.macroDesc, languageId, text);
    case KeyFunctionType::MouseButton:
      return textOr(lang::MouseButtonName(mapping.macroValue));
    case KeyFunctionType::Shortcut:
      return textOr(lang::ShortcutName(mapping.macroValue));
    default:
      return mapping.macroDesc;
  }
}

}  // namespace keltrane
