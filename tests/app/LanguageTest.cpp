#include "TempDir.h"
#include "app/AppState.h"
#include "app/Language.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

using namespace keltrane;
using keltrane::testing::TempDir;

namespace {
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.Write("language/1033.lan", "[KB.DIALOG]\r\n65=Profile\r\n168=Reset everything?\r\n");
    // Brazilian Portuguese as the shipped file is saved: UTF-16 LE with a byte-order mark.
    std::u16string pt = u"[KB.DIALOG]\r\n65=Perfil\r\n168=Redefinir tudo?\r\n";
    std::string bytes("\xFF\xFE", 2);
    for (char16_t c : pt) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    tmp.Write("language/1046.lan", bytes);
    platform::SetModuleFolderForTesting(tmp.path());
  }
  void TearDown() override {
    platform::SetModuleFolderForTesting("");
    SetCurrentLanguageId(1033);
  }
  TempDir tmp;
};
}  // namespace

TEST_F(LanguageTest, LookupFollowsTheCurrentLanguage) {
  SetCurrentLanguageId(1033);
  EXPECT_EQ(LanguageText(65), "Profile");
  EXPECT_EQ(LanguageString("KB.DIALOG", 168), "Reset everything?");
  SetCurrentLanguageId(1046);
  EXPECT_EQ(LanguageText(65), "Perfil");
  EXPECT_EQ(LanguageText(168), "Redefinir tudo?");
  EXPECT_EQ(LanguageFilePath(1046), tmp.path() + "/language/1046.lan");
}

TEST_F(LanguageTest, UnknownKeysSectionsAndLanguagesGiveEmptyText) {
  SetCurrentLanguageId(1033);
  EXPECT_EQ(LanguageText(9999), "");
  EXPECT_EQ(LanguageString("OTHER", 65), "");
  EXPECT_EQ(LanguageString(nullptr, 65), "");
  SetCurrentLanguageId(2052);
  EXPECT_EQ(LanguageText(65), "") << "no file for this language";
}

TEST_F(LanguageTest, AChangedFileTakesEffectAtTheNextLookup) {
  SetCurrentLanguageId(1033);
  EXPECT_EQ(LanguageText(65), "Profile");
  tmp.Write("language/1033.lan", "[KB.DIALOG]\r\n65=Profile name changed\r\n");
  EXPECT_EQ(LanguageText(65), "Profile name changed");
}
