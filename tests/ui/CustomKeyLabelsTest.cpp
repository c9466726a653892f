// The tip titles and labels of stored key mappings, the macro-name rule in each language, and the kind the
// key-function list's items are stored with.
#include <gtest/gtest.h>

#include <string>

#include "app/KeyMappingLabels.h"
#include "model/KeyFunctionType.h"
#include "model/LanguageIds.h"
#include "model/LanguageKeys.h"
#include "ui/CustomKeyPage.h"

namespace {

using keltrane::KeyMapping;
using namespace keltrane;
using namespace keltrane::ui;

// Texts that differ from every stored description, so a label shows where it came from.
std::string FakeText(int key) { return key == keltrane::lang::kMacroWord ? "Makro" : "text" + std::to_string(key); }

TEST(CustomKeyLabels, EachKindHasItsTipTitle) {
  struct Case {
    int type;
    int title;
  };
  const Case cases[] = {{0, 0},   {1, 202}, {2, 205},  {3, 206}, {4, 0},    {5, 207}, {6, 208}, {7, 209},
                        {8, 210}, {9, 211}, {10, 212}, {11, 0},  {12, 205}, {13, 0},  {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(TipTitleKey(c.type), c.title) << "kind " << c.type;
}

TEST(CustomKeyLabels, LabelsComeFromTheValueOrTheDescriptionByKind) {
  struct Case {
    int type;
    int value;
    std::string desc;
    std::string label;
  };
  const Case cases[] = {
      {1, 1, "Disable key", ""},           // disabled: an empty label
      {2, 234, "Volume up", "Volume up"},  // list functions: the description
      {12, 500, "Entry", "Entry"},
      {7, 3, "whatever was stored", "text703"},  // shortcuts by value
      {7, 15, "x", "text715"},
      {7, 16, "beyond the list", "beyond the list"},
      {5, 1, "x", "text220"},  // mouse buttons by value
      {5, 2, "x", "text222"},
      {5, 3, "x", "text223"},
      {5, 7, "x", "text227"},
      {5, 8, "x", "text228"},
      {5, 4, "fourth", "fourth"},
      {6, 2, "Stop", "Stop"},
      {8, 9, "/usr/bin/true", "/usr/bin/true"},
      {3, 4, "Macro 4", "Makro 4"},  // macros by the name rule below
  };
  for (const Case& c : cases) {
    KeyMapping m;
    m.macroType = c.type;
    m.macroValue = c.value;
    m.macroDesc = c.desc;
    EXPECT_EQ(MappingLabel(m, keltrane::kLanguageEnglish, FakeText), c.label) << "kind " << c.type << " " << c.value;
  }
}

TEST(CustomKeyLabels, KeyCombinationsAreNamedModifiersFirst) {
  const std::pair<int, int> combinations[] = {{kModifierCtrl, 0x06},
                                              {kModifierWin | kModifierAlt | kModifierShift | kModifierCtrl, 0x3A},
                                              {kModifierShift | kModifierAlt, 0x2C},
                                              {0, 0x04},
                                              {kModifierCtrl, 0x3FF}};
  const char* const names[] = {"Ctrl+C", "Ctrl+Shift+Alt+Win+F1", "Shift+Alt+SPACE", "A", "Ctrl+1023"};
  for (std::size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(KeyCombinationLabel(combinations[i].first, combinations[i].second), names[i]);
}

TEST(CustomKeyLabels, MacroWordIsLocalisedOnlyInEnglishAndBrazilianPortuguese) {
  struct Case {
    std::string name;
    int language;
    std::string label;
  };
  const Case cases[] = {
      {"Macro 4", keltrane::kLanguageEnglish, "Makro 4"},
      {"Macro 4", keltrane::kLanguagePortugueseBrazil, "Makro 4"},
      {"Macro 4", 1031, "Macro 4"},
      {"Macro", keltrane::kLanguageEnglish, "Makro"},
      {"Macr", keltrane::kLanguageEnglish, "Macr"},
      {"macro 4", keltrane::kLanguageEnglish, "macro 4"},
      {"My Macro", keltrane::kLanguageEnglish, "My Macro"},
      {"", keltrane::kLanguageEnglish, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MacroLabel(c.name, c.language, FakeText), c.label) << c.name;
}

TEST(CustomKeyLabels, ListItemsFrom500AreStoredAsListEntries) {
  struct Case {
    int code;
    int type;
  };
  const Case cases[] = {{4, 2}, {249, 2}, {499, 2}, {500, 12}, {731, 12}};
  for (const Case& c : cases) {
    const KeyMapping m = ListItemMapping(3, 0x04, c.code, 5, 6, "d");
    EXPECT_EQ(m.macroType, c.type) << c.code;
    EXPECT_EQ((std::vector<int>{m.profile, m.fnLayer, m.keyCode, m.macroValue, m.macroValue2, m.macroValue3}),
              (std::vector<int>{3, 0, 0x04, c.code, 5, 6}));
    EXPECT_EQ(m.macroDesc, "d");
  }
}

TEST(CustomKeyLabels, TheFnKeyIsKnownByItsUsageAndByTheLegacyValue) {
  EXPECT_TRUE(IsFnKey(keltrane::kFunctionFnKey));
  EXPECT_TRUE(IsFnKey(255));
  EXPECT_FALSE(IsFnKey(0x04));
  EXPECT_FALSE(IsFnKey(0));
}

}  // namespace
