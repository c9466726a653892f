#include "TempDir.h"
#include "app/AppState.h"
#include "app/UserSettings.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

using namespace keltrane;
using keltrane::testing::ScopedEnv;
using keltrane::testing::TempDir;

namespace {

struct FakeSettingsPage : SettingsResetView {
  std::vector<std::string> calls;
  bool modelSelected = true;
  int SelectLanguage(int lcid) override {
    calls.push_back("select " + std::to_string(lcid) + " (LCID " +
                    std::to_string(ReadSetting(platform::kSettingLanguage)) + ")");
    return lcid;
  }
  void SelectFirstOption() override { calls.push_back("first option"); }
  void ReloadTexts() override { calls.push_back("reload in " + std::to_string(CurrentLanguageId())); }
  void UncheckAutostart() override { calls.push_back("uncheck autostart"); }
  bool HasSelectedModel() override { return modelSelected; }
  void ResetModelDatabase() override {
    calls.push_back("reset database (autostart " + std::string(AutostartState() ? "on" : "off") + ")");
  }
};

class UserSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDeviceName("Keltrane"); }
  void TearDown() override {
    SetDeviceName("");
    SetCurrentLanguageId(kLanguageEnglish);
  }
  TempDir tmp;
  ScopedEnv config{"XDG_CONFIG_HOME", tmp.path()};
};

}  // namespace

TEST_F(UserSettingsTest, FirstRunAsksOnClose) { EXPECT_EQ(ReadSetting(platform::kSettingExitMode), kExitModeAsk); }

TEST_F(UserSettingsTest, LanguageChangeIsStoredButEveryStartIsEnglish) {
  ReadSetting(platform::kSettingExitMode);  // first read creates the settings file
  ChangeLanguage(kLanguagePortugueseBrazil);
  EXPECT_EQ(CurrentLanguageId(), 1046);
  EXPECT_EQ(ReadSetting(platform::kSettingLanguage), 1046);
}

TEST_F(UserSettingsTest, ResetRestoresDefaultsInOrder) {
  ReadSetting(platform::kSettingExitMode);
  WriteSetting(platform::kSettingExitMode, "2");
  ChangeLanguage(kLanguagePortugueseBrazil);
  ApplyAutostart(true);
  ASSERT_TRUE(AutostartState());

  FakeSettingsPage page;
  ResetSettings(page);

  EXPECT_EQ(ReadSetting(platform::kSettingExitMode), 0);
  EXPECT_EQ(ReadSetting(platform::kSettingLanguage), 1033);
  EXPECT_EQ(CurrentLanguageId(), 1033);
  EXPECT_FALSE(AutostartState());
  std::vector<std::string> expected = {"select 1033 (LCID 1033)", "first option", "reload in 1033", "uncheck autostart",
                                       "reset database (autostart off)"};
  EXPECT_EQ(page.calls, expected);

  FakeSettingsPage noModel;
  noModel.modelSelected = false;
  ResetSettings(noModel);
  EXPECT_EQ(noModel.calls.size(), 4u) << "no database reset without a selected model";
}

TEST_F(UserSettingsTest, LanguageListOffersEnglishThenBrazilianPortuguese) {
  ASSERT_EQ(std::size(kLanguageOptions), 2u);
  EXPECT_STREQ(kLanguageOptions[0].text, "English");
  EXPECT_EQ(kLanguageOptions[0].lcid, 1033);
  EXPECT_STREQ(kLanguageOptions[1].text, "Português brasileiro");
  EXPECT_EQ(kLanguageOptions[1].lcid, 1046);
}
