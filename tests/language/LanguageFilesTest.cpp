// Checks that both shipped language files are readable in their encoding and
// define a usable text for every key of kLanguageKeys. The files are decoded
// here by a small reader of their own so the check does not depend on the
// program's private-profile reader.
#include "TestPaths.h"
#include "model/LanguageKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace keltrane {
namespace {

constexpr const char* kSection = "KB.DIALOG";

enum class Encoding { kUtf8NoBom, kUtf16LeBom };

// One language file as this test reads it.
struct LanguageFile {
  std::vector<unsigned char> bytes;    // raw file content
  std::string text;                    // decoded to UTF-8, without byte-order mark
  std::vector<std::string> errors;     // decoding and syntax errors found
  bool allLinesCrlf = true;            // every line break is CR LF
  std::map<int, std::string> entries;  // section KB.DIALOG, trimmed values
  std::vector<int> duplicateKeys;      // keys defined more than once in the section
};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 LE (after the byte-order mark) to UTF-8; lone surrogates and an odd
// byte count are reported as errors.
std::string DecodeUtf16Le(const std::vector<unsigned char>& bytes, std::size_t start,
                          std::vector<std::string>& errors) {
  std::string out;
  if ((bytes.size() - start) % 2 != 0) errors.push_back("odd number of bytes in UTF-16 text");
  for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
    char32_t unit = bytes[i] | (bytes[i + 1] << 8);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 < bytes.size()) {
        char32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          i += 2;
          continue;
        }
      }
      errors.push_back("lone high surrogate at byte " + std::to_string(i));
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      errors.push_back("lone low surrogate at byte " + std::to_string(i));
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

// Number of code points of valid UTF-8 `s`, or nullopt when `s` is not valid UTF-8.
std::optional<std::size_t> Utf8Length(const std::string& s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++count) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || (extra == 1 && c < 0xC2) || i + extra >= s.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return std::nullopt;
    }
    i += extra + 1;
  }
  return count;
}

std::string Trim(const std::string& s) {
  const char* spaces = " \t\r";
  std::size_t first = s.find_first_not_of(spaces);
  if (first == std::string::npos) return {};
  std::size_t last = s.find_last_not_of(spaces);
  return s.substr(first, last - first + 1);
}

LanguageFile ReadLanguageFile(const std::string& path) {
  LanguageFile file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    file.errors.push_back("cannot open " + path);
    return file;
  }
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const auto& b = file.bytes;
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    file.text = DecodeUtf16Le(b, 2, file.errors);
  } else {
    std::size_t start = (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) ? 3 : 0;
    file.text.assign(b.begin() + start, b.end());
    if (!Utf8Length(file.text)) file.errors.push_back("text is not valid UTF-8");
  }

  std::string section;
  std::set<int> seen;
  std::size_t pos = 0;
  int lineNumber = 0;
  while (pos < file.text.size()) {
    std::size_t end = file.text.find('\n', pos);
    std::string line = file.text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? file.text.size() : end + 1;
    ++lineNumber;
    if (end != std::string::npos && (line.empty() || line.back() != '\r')) file.allLinesCrlf = false;
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') file.errors.push_back("broken section line " + std::to_string(lineNumber));
      section = Trim(line.substr(1, line.size() - 2));
      continue;
    }
    std::size_t eq = line.find('=');
    std::string key = eq == std::string::npos ? line : Trim(line.substr(0, eq));
    if (eq == std::string::npos || key.empty() || key.size() > 6 ||
        !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      file.errors.push_back("line " + std::to_string(lineNumber) + " is not <decimal key>=<text>: " + line);
      continue;
    }
    if (section != kSection) continue;
    int number = std::stoi(key);
    if (!seen.insert(number).second) {
      file.duplicateKeys.push_back(number);
      continue;  // the first definition is the one a private-profile lookup returns
    }
    file.entries[number] = Trim(line.substr(eq + 1));
  }
  return file;
}

struct FileCase {
  const char* name;
  Encoding encoding;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class LanguageFileTest : public ::testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override { file_ = ReadLanguageFile(std::string(KELTRANE_DATA_DIR) + "/language/" + GetParam().name); }
  LanguageFile file_;
};

TEST_P(LanguageFileTest, HasItsEncodingAndCrlfLines) {
  ASSERT_FALSE(file_.bytes.empty()) << GetParam().name << " is missing or empty";
  const auto& b = file_.bytes;
  bool utf16Bom = b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE;
  bool utf8Bom = b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
  if (GetParam().encoding == Encoding::kUtf16LeBom) {
    EXPECT_TRUE(utf16Bom) << "expected the UTF-16 LE byte-order mark FF FE";
  } else {
    EXPECT_FALSE(utf16Bom || utf8Bom) << "expected UTF-8 without byte-order mark";
  }
  EXPECT_TRUE(file_.errors.empty()) << file_.errors.front();
  EXPECT_TRUE(file_.allLinesCrlf) << "every line must end with CR LF";
  EXPECT_EQ(file_.text.rfind("[KB.DIALOG]", 0), 0u) << "the file starts with its section header";
}

TEST_P(LanguageFileTest, DefinesEveryKeyOnceWithAUsableText) {
  EXPECT_TRUE(file_.duplicateKeys.empty()) << "key " << file_.duplicateKeys.front() << " is defined twice";
  for (int key : kLanguageKeys) {
    auto it = file_.entries.find(key);
    if (it == file_.entries.end()) {
      ADD_FAILURE() << GetParam().name << " lacks key " << key;
      continue;
    }
    const std::string& text = it->second;
    EXPECT_FALSE(text.empty()) << "key " << key << " is empty";
    auto length = Utf8Length(text);
    ASSERT_TRUE(length.has_value()) << "key " << key << " is not valid UTF-8";
    // The lookup returns at most 259 characters.
    EXPECT_LE(*length, 259u) << "key " << key << " would be cut";
    // Texts are inserted into formatted names ("%s 1"); a '%' in one would be a trap.
    EXPECT_EQ(text.find('%'), std::string::npos) << "key " << key << " contains '%'";
  }
}

TEST_P(LanguageFileTest, DefinesNoKeyOutsideTheList) {
  for (const auto& [key, text] : file_.entries) {
    EXPECT_TRUE(IsLanguageKey(key)) << GetParam().name << " defines key " << key << " (\"" << text
                                    << "\") that kLanguageKeys does not list";
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedFiles, LanguageFileTest,
                         ::testing::Values(FileCase{"1033.lan", Encoding::kUtf8NoBom},
                                           FileCase{"1046.lan", Encoding::kUtf16LeBom}),
                         [](const auto& info) {
                           return info.param.encoding == Encoding::kUtf8NoBom ? std::string("English")
                                                                              : std::string("Portuguese");
                         });

LanguageFile ReadShipped(const char* name) {
  return ReadLanguageFile(std::string(KELTRANE_DATA_DIR) + "/language/" + name);
}

// Texts whose exact value the program relies on, and accented Portuguese
// texts that come out wrong when the file's encoding is broken.
TEST(LanguageTexts, ExactTextsThatTheProgramDependsOn) {
  LanguageFile english = ReadShipped("1033.lan");
  LanguageFile portuguese = ReadShipped("1046.lan");
  struct Expected {
    const LanguageFile* file;
    int key;
    const char* text;
  };
  const Expected cases[] = {
      // The shown-label rule swaps "Profile" (under 1046) and "Perfil" (under 1033)
      // for text 65, so default profile names round-trip only with these words.
      {&english, lang::kProfileWord, "Profile"},
      {&portuguese, lang::kProfileWord, "Perfil"},
      {&portuguese, lang::kTabLighting, "Ilumina\xC3\xA7\xC3\xA3o"},
      {&portuguese, lang::kTabSettings,
       "Configura\xC3\xA7\xC3\xB5"
       "es"},
      {&portuguese, lang::kSoftwareUpToDate, "Voc\xC3\xAA j\xC3\xA1 tem a vers\xC3\xA3o mais recente."},
  };
  for (const Expected& c : cases) {
    auto it = c.file->entries.find(c.key);
    ASSERT_NE(it, c.file->entries.end()) << "key " << c.key;
    EXPECT_EQ(it->second, c.text) << "key " << c.key;
  }
}

TEST(LanguageTexts, TranslationsDifferFromEnglish) {
  LanguageFile english = ReadShipped("1033.lan");
  LanguageFile portuguese = ReadShipped("1046.lan");
  // Texts that are the same word in both languages.
  const std::set<int> sameInBoth = {20, 22, 23, 52, 206, 271, 305, 320, 331};
  for (int key : kLanguageKeys) {
    if (sameInBoth.count(key)) continue;
    auto en = english.entries.find(key);
    auto pt = portuguese.entries.find(key);
    if (en == english.entries.end() || pt == portuguese.entries.end()) continue;  // reported above
    EXPECT_NE(en->second, pt->second) << "key " << key << " is not translated: " << pt->second;
  }
}

// The light page lists each layout mode under the text of its `name` key, so
// every name used by a shipped layout must be a listed key.
TEST(LanguageKeyList, CoversTheLightModeNamesOfTheShippedLayouts) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(KELTRANE_DATA_DIR) / "layouts";
  int modes = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".xml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = xml.find("<info"); at != std::string::npos; at = xml.find("<info", at + 1)) {
      std::size_t close = xml.find('>', at);
      std::string element = xml.substr(at, close == std::string::npos ? std::string::npos : close - at);
      std::size_t name = element.find(" name=\"");
      ASSERT_NE(name, std::string::npos) << entry.path() << ": " << element;
      std::size_t begin = name + 7;
      std::string value = element.substr(begin, element.find('"', begin) - begin);
      ++modes;
      bool decimal = !value.empty() && value.size() < 7 &&
                     std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
      ASSERT_TRUE(decimal) << entry.path() << ": mode name \"" << value << "\" is not a language key";
      EXPECT_TRUE(IsLanguageKey(std::stoi(value))) << entry.path() << ": mode name key " << value;
    }
  }
  ASSERT_FALSE(ec) << "cannot read " << folder;
  EXPECT_GT(modes, 0) << "no light modes found in " << folder;
}

TEST(LanguageKeyList, IsAscendingWithoutDuplicates) {
  ASSERT_GT(kLanguageKeyCount, 0u);
  for (std::size_t i = 1; i < kLanguageKeyCount; ++i) {
    EXPECT_LT(kLanguageKeys[i - 1], kLanguageKeys[i]) << "at index " << i;
  }
}

TEST(LanguageKeyList, ContainsEveryNamedKeyAndEveryKeyOfTheRanges) {
  const int named[] = {
      lang::kTipDialogClose,
      lang::kTipMinimize,
      lang::kTipWebsite,
      lang::kTrayCloseBehavior,
      lang::kTrayExit,
      lang::kButtonOk,
      lang::kButtonConfirm,
      lang::kButtonYes,
      lang::kButtonCancel,
      lang::kImport,
      lang::kExport,
      lang::kTipProfileAdd,
      lang::kTipProfileRename,
      lang::kTipProfileDelete,
      lang::kMacroCopy,
      lang::kMacroPaste,
      lang::kRename,
      lang::kTabHome,
      lang::kTabCustomKeys,
      lang::kTabMacros,
      lang::kTabLighting,
      lang::kTabSettingsReload,
      lang::kTabSettings,
      lang::kKeyboardConnected,
      lang::kNoKeyboardConnected,
      lang::kProfileWord,
      lang::kBrightness,
      lang::kSpeed,
      lang::kDirection,
      lang::kCustomSlotWord,
      lang::kEditKeyColors,
      lang::kColor,
      lang::kColorful,
      lang::kPalette,
      lang::kMusicEffect,
      lang::kMusicLayerWord,
      lang::kMusicSensitivity,
      lang::kVisualizerGain,
      lang::kMusicBackground,
      lang::kMusicBackgroundBrightness,
      lang::kEffectGreenYellowRed,
      lang::kEffectRainbow,
      lang::kEffectReverseRainbow,
      lang::kEffectColorWheel,
      lang::kEffectColorCycle,
      lang::kEffectWhite,
      lang::kEffectRed,
      lang::kEffectOrange,
      lang::kEffectYellow,
      lang::kEffectGreen,
      lang::kEffectOff,
      lang::kEffectBlue,
      lang::kVisualizerStyle1,
      lang::kVisualizerStyle2,
      lang::kVisualizerInterval,
      lang::kLanguage,
      lang::kStartAtLogin,
      lang::kResetProfileKeys,
      lang::kFactoryReset,
      lang::kSelectProfileFirst,
      lang::kExportProfileTitle,
      lang::kUpdateSoftware,
      lang::kUpdateFirmware,
      lang::kResetProfileKeysQuestion,
      lang::kResetProfileKeysTitle,
      lang::kFactoryResetQuestion,
      lang::kFactoryResetTitle,
      lang::kSoftwareUpToDate,
      lang::kFirmwareUpdateQuestion,
      lang::kFirmwareReinstallQuestion,
      lang::kExitProgram,
      lang::kMinimizeToTray,
      lang::kTipExit,
      lang::kRestoreDefault,
      lang::kDisableKey,
      lang::kKeyCombination,
      lang::kFunctionType,
      lang::kKindKeyFunction,
      lang::kKindMacro,
      lang::kKindMouseButton,
      lang::kKindMedia,
      lang::kKindShortcut,
      lang::kKindRunProgram,
      lang::kKindOpenWebPage,
      lang::kKindTypeText,
      lang::kTipBrowse,
      lang::kFuncMyComputer,
      lang::kFuncCalculator,
      lang::kFuncEmail,
      lang::kFuncMediaPlayer,
      lang::kFuncWebHome,
      lang::kFuncWebRefresh,
      lang::kFuncWebStop,
      lang::kFuncWebBack,
      lang::kFuncWebForward,
      lang::kFuncFavorites,
      lang::kFuncWebSearch,
      lang::kMacroHasNoSteps,
      lang::kMacroSlotsFull,
      lang::kMacroSlotsFullTitle,
      lang::kFnKeyFixed,
      lang::kFnKeyTitle,
      lang::kRemapSlotsFull,
      lang::kRemapSlotsFullTitle,
      lang::kDeleteProfileQuestion,
      lang::kDeleteProfileTitle,
      lang::kProfileLimit,
      lang::kMacroListTitle,
      lang::kInsertPosition,
      lang::kInsertAfter,
      lang::kInsertBefore,
      lang::kEventKeyboard,
      lang::kEventMouse,
      lang::kEventDelay,
      lang::kEventMouseLeft,
      lang::kEventMouseMiddle,
      lang::kEventMouseRight,
      lang::kInsert,
      lang::kNewMacro,
      lang::kDelete,
      lang::kRepeatCount,
      lang::kDelayRecorded,
      lang::kDelayNone,
      lang::kDelayFixed,
      lang::kMilliseconds,
      lang::kStartRecording,
      lang::kStopRecording,
      lang::kEditSteps,
      lang::kTipSetDelay,
      lang::kTipMoveUp,
      lang::kTipMoveDown,
      lang::kSaveSteps,
      lang::kNameRefused,
      lang::kMacroWord,
      lang::kColumnKey,
      lang::kColumnAction,
      lang::kColumnDelay,
      lang::kExportMacroTitle,
      lang::kSelectMacroFirst,
      lang::kNameHasFilterWord,
      lang::kShortcutBase,
  };
  for (int key : named) EXPECT_TRUE(IsLanguageKey(key)) << "named key " << key << " is not listed";

  struct Range {
    int first;
    int last;
  };
  const Range ranges[] = {
      {202, 212},                                       // key-function kinds
      {220, 228},                                       // mouse buttons
      {lang::kMediaEntryFirst, lang::kMediaEntryLast},  // the seven entries of kind 6
      {lang::kAreaFirst, lang::kAreaLast},              // colour areas 1 to 6
      {lang::kShortcutFirst, lang::kShortcutLast},      // system shortcuts
      {lang::kLightModeFirst, lang::kLightModeLast},    // light mode names
  };
  for (const Range& r : ranges) {
    for (int key = r.first; key <= r.last; ++key) {
      EXPECT_TRUE(IsLanguageKey(key)) << "key " << key << " of range " << r.first << "-" << r.last;
    }
  }

  // Every key the helpers can return is listed.
  for (int value = -1; value <= 20; ++value) {
    for (int key : {lang::KindLabel(value), lang::MouseButtonName(value), lang::ShortcutName(value)}) {
      if (key != 0) {
        EXPECT_TRUE(IsLanguageKey(key)) << "helper key " << key << " for value " << value;
      }
    }
  }
}

}  // namespace
}  // namespace keltrane
