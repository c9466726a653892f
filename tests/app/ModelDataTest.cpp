// The model switch (layout and database together), the user's model database
// path, and the default-row texts of the current language.
#include "TempDir.h"
#include "app/AppState.h"
#include "app/ModelData.h"
#include "formats/KeyboardLayout.h"
#include "model/LanguageIds.h"
#include "platform/Paths.h"
#include "store/ProfileStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace keltrane {
namespace {

namespace fs = std::filesystem;
using keltrane::testing::ScopedEnv;
using keltrane::testing::TempDir;

std::string Layout(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<device.info>" + body + "</device.info>";
}

const std::string kOneKey =
    "<Keyboard xpos=\"330\" ypos=\"60\" width=\"900\" height=\"300\" image=\"test.png\" row_count=\"6\" "
    "col_count=\"21\"><KeyItems><key code=\"04\" name=\"n04\" desc=\"d04\" key_index=\"1\" light_index=\"99\" "
    "icon=\"\" row_col=\"1,1\" rect=\"0#0#10#10\"/></KeyItems></Keyboard>";

class ModelSwitch : public ::testing::Test {
 protected:
  void TearDown() override { m_store.CloseDatabase(); }
  void WriteLayout(const std::string& name, const std::string& text) {
    m_dir.Write("module/layouts/" + name + ".xml", text);
  }
  std::vector<DeviceEntry> Models() {
    DeviceEntry a;
    a.name = "Model A";
    a.deviceType = 201;
    a.layoutName = "model_a";
    DeviceEntry b;
    b.name = "Model B";
    b.deviceType = 150;
    b.layoutName = "missing";
    return {a, b};
  }
  bool Switch(int deviceType) {
    return SwitchModel(m_layout, deviceType, Models(), &m_store, Data(), m_dir / "module/", nullptr);
  }
  std::string Data() const { return m_dir / "data/"; }

  TempDir m_dir;
  KeyboardLayout m_layout;
  ProfileStore m_store;
};

TEST_F(ModelSwitch, Modes12And9GiveThreeRowsInAFreshDatabase) {
  WriteLayout("model_a",
              Layout("<light rgb_keyboard=\"1\" default_mode=\"9\" default_brightness=\"3\" default_speed=\"2\" "
                     "brightness_max=\"4\" speed_max=\"4\"><info name=\"800\" mode=\"1\" attribute=\"3\"/>"
                     "<info name=\"801\" mode=\"2\" attribute=\"71\"/><info name=\"808\" mode=\"9\" "
                     "attribute=\"257\"/></light>"));
  ASSERT_TRUE(Switch(201));
  ASSERT_TRUE(m_store.IsDatabaseOpen());
  EXPECT_EQ(m_store.DatabasePath(), Data() + "db/Model A_data_v1.db");
  ASSERT_EQ(m_layout.LightModes().size(), 3u);
  EXPECT_EQ(m_layout.LightModes()[2].mode, 9);

  EXPECT_EQ(m_store.FillDefaultLighting(m_layout.LightModes(), m_layout.DefaultMode(), m_layout.DefaultBrightness(),
                                        m_layout.DefaultSpeed(), m_layout.DeviceType()),
            3);
  EXPECT_EQ(m_store.CountLightSettings(kGlobalProfile), 3);
  EXPECT_EQ(m_store.GetCurrentLightMode(kGlobalProfile), 9);
  LightSetting row;
  ASSERT_TRUE(m_store.GetLightSetting(kGlobalProfile, 2, row));
  EXPECT_EQ(row.configFunc, 71);
  EXPECT_EQ(row.brightness, 3);
  EXPECT_EQ(row.speed, 2);
  EXPECT_EQ(row.name, "801");
}

TEST_F(ModelSwitch, AMissingLayoutFileStillSwitchesTheDatabase) {
  WriteLayout("model_a", Layout(kOneKey));
  ASSERT_TRUE(Switch(201));
  EXPECT_FALSE(Switch(150));
  EXPECT_TRUE(m_store.IsDatabaseOpen());
  EXPECT_EQ(m_store.DatabasePath(), Data() + "db/Model B_data_v1.db");
  EXPECT_EQ(m_layout.DeviceType(), 150);
  EXPECT_EQ(m_layout.ModelName(), "Model B");
  EXPECT_EQ(m_layout.KeyPosition(4), 1);  // the previous keys stay
}

TEST_F(ModelSwitch, AnUnknownDeviceTypeOpensNoDatabase) {
  WriteLayout("model_a", Layout(kOneKey));
  ASSERT_TRUE(Switch(201));
  EXPECT_FALSE(Switch(77));
  EXPECT_FALSE(m_store.IsDatabaseOpen());
  EXPECT_EQ(m_layout.ModelName(), "");
  EXPECT_FALSE(fs::exists(Data() + "db/_data_v1.db"));
  EXPECT_EQ(m_layout.KeyPosition(4), 1);
}

TEST(ModelData, UserPathIsComposedFromTheDataFolderAndDeviceName) {
  TempDir folder;
  ScopedEnv data("XDG_DATA_HOME", folder.path());
  SetDeviceName("Keltrane");
  EXPECT_EQ(UserDataFolder(), folder.path() + "/Keltrane Files/");
  EXPECT_EQ(UserModelDatabasePath("K61"), folder.path() + "/Keltrane Files/db/K61_data_v1.db");
  SetDeviceName("");
}

TEST(ModelData, DefaultNamesComeFromTheLanguageFile) {
  TempDir folder;
  folder.Write("language/1046.lan", "[KB.DIALOG]\n65=Perfil\n101=Música\n");
  folder.Write("language/1033.lan", "[KB.DIALOG]\n65=Profile\n101=Music\n");
  platform::SetModuleFolderForTesting(folder.path() + "/");
  SetCurrentLanguageId(kLanguagePortugueseBrazil);

  EXPECT_EQ(DefaultProfileBaseName(), "Perfil");
  EXPECT_EQ(DefaultMusicLayerName(), "Música 1");
  EXPECT_EQ(ProfileDisplayName("Profile 2"), "Perfil 2");
  SetCurrentLanguageId(kLanguageEnglish);
  EXPECT_EQ(ProfileDisplayName("Perfil 2"), "Profile 2");
  EXPECT_EQ(DefaultMusicLayerName(), "Music 1");

  platform::SetModuleFolderForTesting("");
}

}  // namespace
}  // namespace keltrane
