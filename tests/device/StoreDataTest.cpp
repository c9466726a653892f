// The keyboard operations reading a real profile store through StoreKeyboardData.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "device/KeyboardOperations.h"
#include "device/StoreKeyboardData.h"
#include "tests/device/FakeKeyboard.h"
#include "tests/device/SimRig.h"

namespace keltrane {
namespace {

using namespace keltrane::testing;

class StoreData : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/keltrane-device-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    ASSERT_TRUE(m_store.OpenOrCreate(m_dir + "/model_data_v1.db"));
    m_kbd = m_rig.Plug(K7Wired());
    m_rig.Open();
  }
  void TearDown() override {
    m_store.CloseDatabase();
    std::filesystem::remove_all(m_dir);
  }
  void Map(int key, int type, int value) {
    KeyMapping m;
    m.profile = 1;
    m.fnLayer = 0;
    m.keyCode = key;
    m.macroType = type;
    m.macroValue = value;
    ASSERT_GT(m_store.SaveKeyMapping(m), 0);
  }

  std::string m_dir;
  ProfileStore m_store;
  SimRig m_rig;
  std::shared_ptr<sim::EmulatedKeyboard> m_kbd;
  StoreKeyboardData m_data{m_store};
  FakeHost m_host;
  KeyboardOperations m_ops{m_rig.link, m_data, m_host, m_host, m_host};
};

TEST_F(StoreData, StoredMacroAndRemapReachTheKeyboard) {
  MacroRecord macro;
  macro.name = "two keys";
  macro.playTimes = 3;
  int id = m_store.AddMacro(macro);
  ASSERT_GT(id, 0);
  std::vector<MacroStep> steps = {{0, id, 2, 1, 'B', 40, "B"}, {0, id, 3, 0, 'A', 5, "A"}};
  m_store.AddMacroSteps(steps);
  Map(0x10, 3, id);
  Map(0x11, 2, 0x29);
  m_ops.WriteKeyAssignments();
  auto state = m_kbd->State();
  // Steps in record_index order: 'A' released (5 ms), then 'B' pressed (40 ms).
  const std::uint8_t image[] = {1, 1, 0x10, 3, 0x04, 0x81, 0x05, 0x04, 0};
  for (std::size_t i = 0; i < sizeof image; ++i) EXPECT_EQ(state.macroSlots[1][i], image[i]) << i;
  EXPECT_EQ(state.remapSlots[1], (std::pair<int, int>{0x11, 0x29}));
}

TEST_F(StoreData, LightingAndReconciliation) {
  LightSetting s;
  s.profile = 1;
  s.name = "wave";
  s.mode = 4;
  s.brightness = 3;
  s.speed = 2;
  ASSERT_GT(m_store.AddLightSetting(s), 0);
  m_host.lightMode = 4;
  m_ops.WriteLighting();
  EXPECT_EQ(m_kbd->State().lightMode, 4);
  EXPECT_EQ(m_kbd->State().lightBrightness, 2);

  m_kbd->PresetMacroSlot(2, 0x20);
  Map(0x20, 7, 1);  // on the keyboard: kept
  Map(0x21, 7, 2);  // not on the keyboard: back to default
  m_ops.ReconcileMacros();
  KeyMapping m;
  EXPECT_TRUE(m_store.GetKeyMapping(1, 0, 0x20, m));
  EXPECT_FALSE(m_store.GetKeyMapping(1, 0, 0x21, m));
}

}  // namespace
}  // namespace keltrane
