#include "TempDir.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace keltrane::platform;
using keltrane::testing::ScopedEnv;
using keltrane::testing::TempDir;

namespace {
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SettingsTest : public ::testing::Test {
 protected:
  TempDir tmp;
  ScopedEnv config{"XDG_CONFIG_HOME", tmp.path()};
};
}  // namespace

TEST_F(SettingsTest, FirstReadCreatesTheFileAndReadsZero) {
  EXPECT_FALSE(std::filesystem::exists(SettingsFilePath("Keltrane")));
  EXPECT_EQ(ReadSetting("Keltrane", kSettingExitMode), 0);
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath("Keltrane")));
  EXPECT_EQ(SettingsFilePath("Keltrane"), tmp.path() + "/Keltrane/settings.conf");
}

TEST_F(SettingsTest, WriteIsSkippedUntilTheFileExists) {
  EXPECT_FALSE(WriteSetting("Keltrane", kSettingExitMode, "2"));
  EXPECT_FALSE(std::filesystem::exists(SettingsFilePath("Keltrane")));
  ReadSetting("Keltrane", kSettingExitMode);
  EXPECT_TRUE(WriteSetting("Keltrane", kSettingExitMode, "2"));
  EXPECT_TRUE(WriteLanguageId("Keltrane", 1046));
  EXPECT_EQ(ReadSetting("Keltrane", kSettingExitMode), 2);
  EXPECT_EQ(ReadSetting("Keltrane", kSettingLanguage), 1046);
  EXPECT_EQ(ReadSetting("Other", kSettingLanguage), 0) << "each device name has its own file";
}

// Text values (the screen cast's restore token): read back as written, replaced by the next write, empty when
// missing; the first read creates the file like a number's.
TEST_F(SettingsTest, ATextValueIsReadBackAsWritten) {
  EXPECT_EQ(ReadSettingText("K", kSettingScreenCastToken), "");
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath("K")));
  EXPECT_TRUE(WriteSetting("K", kSettingScreenCastToken, "3f1c2a9e-77b0-4d0e-9b1e-0c2d4e6f8a10"));
  EXPECT_TRUE(WriteSetting("K", kSettingExitMode, "1"));
  EXPECT_EQ(ReadSettingText("K", kSettingScreenCastToken), "3f1c2a9e-77b0-4d0e-9b1e-0c2d4e6f8a10");
  EXPECT_TRUE(WriteSetting("K", kSettingScreenCastToken, "next"));
  EXPECT_EQ(ReadSettingText("K", kSettingScreenCastToken), "next");
  EXPECT_TRUE(WriteSetting("K", kSettingScreenCastToken, ""));
  EXPECT_EQ(ReadSettingText("K", kSettingScreenCastToken), "");
  EXPECT_EQ(ReadSetting("K", kSettingExitMode), 1) << "the other values stay";
}

TEST_F(SettingsTest, ValuesThatAreNoNumberReadAsZero) {
  ReadSetting("K", "x");
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"1", 1}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"-3", -3}, {"99999999999", INT32_MAX}};
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteSetting("K", "v", c.text));
    EXPECT_EQ(ReadSetting("K", "v"), c.expected) << c.text;
  }
}

TEST_F(SettingsTest, ADamagedFileReadsZeroAndAWriteRepairsIt) {
  ReadSetting("K", "x");
  std::ofstream(SettingsFilePath("K"), std::ios::binary) << "\x01\x02 not a key file [[[";
  EXPECT_EQ(ReadSetting("K", kSettingExitMode), 0);
  EXPECT_TRUE(WriteSetting("K", kSettingExitMode, "1"));
  EXPECT_EQ(ReadSetting("K", kSettingExitMode), 1);
}

TEST_F(SettingsTest, AutostartEntryFollowsTheBox) {
  EXPECT_FALSE(AutostartState("Keltrane"));
  ASSERT_TRUE(ApplyAutostart("Keltrane", true, "/opt/My Apps/keltrane"));
  EXPECT_TRUE(AutostartState("Keltrane"));
  std::string entry = ReadAll(AutostartEntryPath("Keltrane"));
  EXPECT_NE(entry.find("[Desktop Entry]"), std::string::npos);
  EXPECT_NE(entry.find("Exec=\"/opt/My Apps/keltrane\" --minimized\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Type=Application"), std::string::npos);

  // The state is "the entry exists": an entry naming a moved executable still counts.
  ASSERT_TRUE(ApplyAutostart("Keltrane", true, "/usr/bin/keltrane"));
  EXPECT_NE(ReadAll(AutostartEntryPath("Keltrane")).find("Exec=/usr/bin/keltrane --minimized\n"), std::string::npos);

  EXPECT_TRUE(ApplyAutostart("Keltrane", false, ""));
  EXPECT_FALSE(AutostartState("Keltrane"));
  EXPECT_TRUE(ApplyAutostart("Keltrane", false, "")) << "removing twice is no error";
  EXPECT_FALSE(ApplyAutostart("", true, "/x")) << "no entry without a device name";
}

TEST_F(SettingsTest, ExecPathSpecialCharactersAreEscaped) {
  ASSERT_TRUE(ApplyAutostart("K", true, "/a b/100%/$x\"y"));
  std::string entry = ReadAll(AutostartEntryPath("K"));
  // Inside the quotes '$' and '"' take a backslash (doubled by the key file syntax), '%' is doubled.
  EXPECT_NE(entry.find("Exec=\"/a b/100%%/\\\\$x\\\\\"y\" --minimized\n"), std::string::npos) << entry;
}

TEST_F(SettingsTest, AFifoOrHugeFileInPlaceOfTheSettingsReadsZeroAtOnce) {
  const std::string path = SettingsFilePath("K");
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::function<void()> plant[] = {
      [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
      [&] {
        std::ofstream(path) << "[Settings]\n" << kSettingExitMode << "=1\n" << std::string(2u << 20, '#') << "\n";
      },
  };
  for (const auto& make : plant) {
    std::filesystem::remove(path);
    make();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadSetting("K", kSettingExitMode), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

TEST_F(SettingsTest, DeviceNamesCannotLeadOutOfTheConfigFolder) {
  EXPECT_EQ(SettingsFilePath("../../x"), tmp.path() + "/_.._x/settings.conf");
  EXPECT_EQ(SettingsFilePath(".."), tmp.path() + "/keltrane/settings.conf");
  EXPECT_EQ(AutostartEntryPath("../x"), tmp.path() + "/autostart/_x.desktop");
}
