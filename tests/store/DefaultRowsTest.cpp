// Tests of the default rows of a fresh database and of the default profile
// names shown in the other language.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/DefaultRows.h"
#include "store/ProfileStore.h"
#include "tests/store/StoreTestSupport.h"

namespace keltrane {
namespace {

using testing::RawConnection;
using testing::TempFolder;

class StoreDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder.DatabasePath();
    ASSERT_TRUE(m_store.OpenOrCreate(m_path));
  }
  TempFolder m_folder;
  std::string m_path;
  ProfileStore m_store;
};

TEST_F(StoreDefaults, ThreeProfilesFirstActiveAndElevenConfigRows) {
  EXPECT_EQ(m_store.FillDefaultProfiles("Perfil"), 3);
  std::vector<ProfileRecord> profiles;
  ASSERT_EQ(m_store.ListProfiles(profiles), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(profiles[i].profileId, i + 1);
    EXPECT_EQ(profiles[i].name, "Perfil " + std::to_string(i + 1));
    EXPECT_EQ(profiles[i].app, "");
    EXPECT_EQ(profiles[i].type, 0);
    EXPECT_EQ(profiles[i].status, i == 0 ? 1 : 0);
  }
  RawConnection raw(m_path);
  EXPECT_EQ(raw.Column("SELECT key || '=' || value || '@' || profile FROM t_configdata ORDER BY config_id"),
            (std::vector<std::string>{"version=1.0.1@1", "keyboard_layout=1@1", "fn_layer=0@1", "lightmode=1@1",
                                      "sleep_light=1@1", "userlight=0@1", "customlight_run=0@1", "gamemode=0@1",
                                      "disable_alttab=0@1", "disable_altf4=0@1", "disable_win=0@1"}));

  // A table that already has profiles is left alone.
  EXPECT_EQ(m_store.FillDefaultProfiles("Perfil"), 0);
  EXPECT_EQ(m_store.ListProfiles(profiles), 3);
  EXPECT_EQ(raw.Value("SELECT count(*) FROM t_configdata"), "11");
}

TEST_F(StoreDefaults, RefillAfterDeletingEveryProfileActivatesTheNewFirst) {
  ASSERT_EQ(m_store.FillDefaultProfiles("Profile"), 3);
  for (int id : {1, 2, 3}) ASSERT_TRUE(m_store.DeleteProfile(id));
  EXPECT_EQ(m_store.FillDefaultProfiles("Profile"), 3);
  EXPECT_EQ(m_store.GetActiveProfile(), 4);  // ids are never reused
}

TEST_F(StoreDefaults, LightingRowsFollowTheLayoutModes) {
  const std::vector<LightModeEntry> modes = {{"Static", 1, 0x11}, {"Breath", 2, 0x13}, {"Custom ✓", 9, 0x40}};
  EXPECT_EQ(m_store.FillDefaultLighting(modes, 2, 4, 3, 201), 3);

  std::vector<LightSetting> rows;
  ASSERT_EQ(m_store.ListLightSettings(kGlobalProfile, rows), 3);
  for (size_t i = 0; i < modes.size(); ++i) {
    SCOPED_TRACE(modes[i].name);
    EXPECT_EQ(rows[i].profile, 1);
    EXPECT_EQ(rows[i].name, modes[i].name);
    EXPECT_EQ(rows[i].mode, modes[i].mode);
    EXPECT_EQ(rows[i].brightness, 4);
    EXPECT_EQ(rows[i].speed, 3);
    EXPECT_EQ(rows[i].direction, 2);
    EXPECT_EQ(rows[i].colorful, 1);
    EXPECT_EQ(rows[i].colorIndex, 0);
    EXPECT_EQ(rows[i].colorValue, 255);
    EXPECT_EQ(rows[i].configFunc, modes[i].attribute);
    EXPECT_EQ(rows[i].reserved, 0);
    EXPECT_EQ(rows[i].status, modes[i].mode == 2 ? 1 : 0);
  }
  EXPECT_EQ(m_store.GetCurrentLightMode(kGlobalProfile), 2);
  EXPECT_EQ(m_store.FillDefaultLighting(modes, 1, 0, 0, 201), 0);  // rows exist: nothing changes
  EXPECT_EQ(m_store.GetCurrentLightMode(kGlobalProfile), 2);
}

TEST_F(StoreDefaults, DirectionDependsOnTheDeviceTypeRange) {
  const struct {
    int deviceType;
    int direction;
  } cases[] = {{100, 0}, {199, 0}, {200, 2}, {201, 2}, {299, 2}, {300, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(m_store.Execute("DELETE FROM t_light_data"), 0);
    ASSERT_EQ(m_store.FillDefaultLighting({{"Static", 1, 0}}, 1, 4, 3, c.deviceType), 1);
    LightSetting row;
    ASSERT_TRUE(m_store.GetLightSetting(kGlobalProfile, 1, row));
    EXPECT_EQ(row.direction, c.direction) << c.deviceType;
  }
}

TEST_F(StoreDefaults, MusicLayerForeModeFollowsTheRgbFlag) {
  for (bool rgb : {true, false}) {
    ASSERT_EQ(m_store.Execute("DELETE FROM t_musiclayer_data; DELETE FROM sqlite_sequence "
                              "WHERE name = 't_musiclayer_data'"),
              0);
    EXPECT_EQ(m_store.FillDefaultMusicLayer("Música 1", rgb), 1);
    MusicLayer layer;
    ASSERT_TRUE(m_store.GetMusicLayer(kMusicLayerId, layer));
    EXPECT_EQ(layer.name, "Música 1");
    EXPECT_EQ(layer.foreMode, rgb ? 17 : 1);
    EXPECT_EQ(layer.foreAmplitude, 300);
    EXPECT_EQ(layer.backBrightness, 100);
    EXPECT_EQ(m_store.GetSelectedMusicLayer(), kMusicLayerId);
    EXPECT_EQ(m_store.FillDefaultMusicLayer("again", rgb), 0);
    EXPECT_EQ(m_store.CountMusicLayers(), 1);
  }
}

TEST(StoreProfileNames, DefaultNamesAreRelabelledForTheOtherLanguage) {
  const struct {
    const char* stored;
    int language;
    const char* base;
    const char* shown;
  } cases[] = {
      {"Profile 1", kLanguagePortugueseBrazil, "Perfil", "Perfil 1"},
      {"Profile", kLanguagePortugueseBrazil, "Perfil", "Perfil"},
      {"Profiles 2", kLanguagePortugueseBrazil, "Perfil", "Perfils 2"},  // only the seven letters are replaced
      {"Perfil 3", kLanguageEnglish, "Profile", "Profile 3"},
      {"Perfil 3", kLanguagePortugueseBrazil, "Perfil", "Perfil 3"},
      {"Profile 1", kLanguageEnglish, "Profile", "Profile 1"},
      {"My profile", kLanguagePortugueseBrazil, "Perfil", "My profile"},
      {"profile 1", kLanguagePortugueseBrazil, "Perfil", "profile 1"},  // case matters
      {"Profile 1", 1031, "Profil", "Profile 1"},                       // other languages: unchanged
      {"Profile 1", kLanguagePortugueseBrazil, "", "Profile 1"},        // no language text
      {"Pro", kLanguagePortugueseBrazil, "Perfil", "Pro"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProfileDisplayName(c.stored, c.language, c.base), c.shown) << c.stored << " / " << c.language;
}

}  // namespace
}  // namespace keltrane
