// The window thread and the device worker using the store at the same time:
// no operation sees another's half-done change, and the file stays sound.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "store/ProfileStore.h"
#include "tests/store/StoreTestSupport.h"

namespace keltrane {
namespace {

using testing::RawConnection;
using testing::TempFolder;

constexpr int kRounds = 200;
constexpr int kStepsPerMacro = 5;
const std::vector<LightModeEntry> kModes = {{"Static", 1, 0}, {"Breath", 2, 0}, {"Wave", 9, 0}};

class StoreThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder.DatabasePath();
    ASSERT_TRUE(m_store.OpenOrCreate(m_path));
    ASSERT_EQ(m_store.FillDefaultProfiles("Profile"), 3);
    ASSERT_EQ(m_store.FillDefaultLighting(kModes, 1, 4, 3, 201), 3);
    ASSERT_EQ(m_store.FillDefaultMusicLayer("Music 1", true), 1);
  }

  // Each check that can only fail when two operations interleave.
  void Expect(bool holds, std::atomic<int>& violations) {
    if (!holds) violations.fetch_add(1);
  }

  TempFolder m_folder;
  std::string m_path;
  ProfileStore m_store;
};

TEST_F(StoreThreads, WindowThreadAndWorkerSeeOnlyWholeChanges) {
  std::atomic<int> violations{0};
  std::atomic<int> failures{0};

  std::thread window([&] {
    for (int i = 0; i < kRounds; ++i) {
      KeyMapping m{.profile = 1, .keyCode = 4 + i % 16, .macroType = 2, .macroValue = i + 1};
      if (m_store.SaveKeyMapping(m) == 0) failures.fetch_add(1);
      if (!m_store.SetActiveProfile(1 + i % 3)) failures.fetch_add(1);
      std::vector<ProfileRecord> profiles;
      m_store.ListProfiles(profiles);
      int active = 0;
      for (const ProfileRecord& p : profiles) active += p.status;
      Expect(profiles.size() == 3 && active == 1, violations);
      if (i % 10 == 0) {
        const int macro = m_store.CreateMacro("m" + std::to_string(i));
        std::vector<MacroStep> steps;
        for (int s = 0; s < kStepsPerMacro; ++s)
          steps.push_back({.macroId = macro, .type = kStepTypeKeyPressed, .recordIndex = s});
        m_store.AddMacroSteps(steps);
        if (i % 20 == 0 && !m_store.DeleteMacro(macro)) failures.fetch_add(1);
      }
    }
  });

  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      std::vector<KeyMapping> mappings;
      m_store.ListKeyMappings(1, 0, mappings);
      std::set<int> keys;
      for (const KeyMapping& m : mappings) Expect(keys.insert(m.keyCode).second, violations);  // one row per key
      Expect(m_store.GetActiveProfile() != 0, violations);

      if (!m_store.SetCurrentLightMode(kGlobalProfile, kModes[i % 3].mode)) failures.fetch_add(1);
      Expect(m_store.GetCurrentLightMode(kGlobalProfile) != 0, violations);

      std::vector<MacroRecord> macros;
      m_store.ListMacros(macros);
      for (const MacroRecord& macro : macros) {
        std::vector<MacroStep> steps;
        const int count = m_store.ListMacroSteps(macro.macroId, steps);
        Expect(count == 0 || count == kStepsPerMacro, violations);
      }

      // The read-back of the keyboard's key table replaces profile 2's mappings.
      m_store.ClearProfileMappings(2);
      if (m_store.SaveKeyMapping({.profile = 2, .keyCode = 5, .macroType = 2, .macroValue = i + 1}) == 0)
        failures.fetch_add(1);
      Expect(&ProfileStore::Instance() == &ProfileStore::Instance(), violations);
    }
  });

  window.join();
  worker.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(failures.load(), 0);

  std::vector<KeyMapping> mappings;
  EXPECT_EQ(m_store.ListKeyMappings(1, 0, mappings), 16);
  EXPECT_EQ(m_store.ListKeyMappings(2, 0, mappings), 1);
  m_store.CloseDatabase();
  RawConnection raw(m_path);
  EXPECT_EQ(raw.IntegrityCheck(), "ok");
  EXPECT_EQ(raw.Value("SELECT count(*) FROM t_light_data WHERE status = 1"), "1");
}

TEST_F(StoreThreads, ReopeningWhileTheWorkerRunsIsSafe) {
  // The reset and the layout load close and reopen the store on the window
  // thread; a worker operation in flight then either completes or fails quietly.
  std::atomic<bool> done{false};
  std::atomic<bool> started{false};
  std::atomic<int> violations{0};
  std::thread worker([&] {
    int i = 0;
    while (!done.load()) {
      started.store(true);
      std::vector<ProfileRecord> profiles;
      const int count = m_store.ListProfiles(profiles);
      Expect(count == 0 || count == 3, violations);
      m_store.UpdateLightSetting(kGlobalProfile, 1, LightSetting{.brightness = ++i % 5});
      m_store.GetCurrentLightMode(kGlobalProfile);
    }
  });
  while (!started.load()) std::this_thread::yield();
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(m_store.CloseDatabase());
    EXPECT_TRUE(m_store.OpenOrCreate(m_path));
  }
  done.store(true);
  worker.join();
  EXPECT_EQ(violations.load(), 0);
  m_store.CloseDatabase();
  EXPECT_EQ(RawConnection(m_path).IntegrityCheck(), "ok");
}

}  // namespace
}  // namespace keltrane
