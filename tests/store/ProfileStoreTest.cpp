// Tests of the data-access operations on an open database: profiles, key
// mappings, key-action data, macros and steps, lighting, key colours, music.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "model/KeyFunctionType.h"
#include "store/ProfileStore.h"
#include "tests/store/StoreTestSupport.h"

namespace keltrane {
namespace {

using testing::RawConnection;
using testing::TempFolder;

class StoreData : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder.DatabasePath();
    ASSERT_TRUE(m_store.OpenOrCreate(m_path));
  }

  // Makes every statement of `table` of the given kind fail when `condition`
  // holds, so the tests can see how an operation treats a failing step.
  void FailWhen(const std::string& kind, const std::string& table, const std::string& condition) {
    const std::string sql = "CREATE TRIGGER fail_" + table + " BEFORE " + kind + " ON " + table + " WHEN " + condition +
                            " BEGIN SELECT RAISE(ABORT, 'injected'); END";
    ASSERT_EQ(m_store.Execute(sql.c_str()), SQLITE_OK);
  }

  KeyMapping Mapping(int profile, int keyCode, int macroType, int macroValue, const std::string& desc = "d") {
    KeyMapping m;
    m.profile = profile;
    m.fnLayer = 0;
    m.keyCode = keyCode;
    m.layoutValue = 9;
    m.layoutDesc = "layout";
    m.macroType = macroType;
    m.macroValue = macroValue;
    m.macroValue2 = 0;
    m.macroValue3 = 4;
    m.macroDesc = desc;
    return m;
  }

  MacroStep Step(int macroId, int index, int type = kStepTypeKeyPressed, int value = 0x41) {
    return MacroStep{.macroId = macroId,
                     .type = type,
                     .recordIndex = index,
                     .value = value,
                     .delayTime = 10 * index,
                     .description = "step " + std::to_string(index)};
  }

  std::string Count(const std::string& table, const std::string& where = "1") {
    return RawConnection(m_path).Value("SELECT count(*) FROM " + table + " WHERE " + where);
  }

  TempFolder m_folder;
  std::string m_path;
  ProfileStore m_store;
};

// ---- Profiles ----------------------------------------------------------------

TEST_F(StoreData, ProfilesAddListRenameAndDelete) {
  EXPECT_EQ(m_store.AddProfile({.name = "Alpha", .app = "ignored?", .type = 7, .status = 1}), 1);
  EXPECT_EQ(m_store.AddProfile({.name = "Beta ✓"}), 2);
  EXPECT_EQ(m_store.AddProfile({.name = "x'); DROP TABLE t_profile_data; --"}), 3);

  std::vector<ProfileRecord> profiles(2);  // stale content is dropped
  ASSERT_EQ(m_store.ListProfiles(profiles), 3);
  EXPECT_EQ(profiles[0].profileId, 1);
  EXPECT_EQ(profiles[0].name, "Alpha");
  EXPECT_EQ(profiles[0].app, "ignored?");  // app is stored, type and status are written 0
  EXPECT_EQ(profiles[0].type, 0);
  EXPECT_EQ(profiles[0].status, 0);
  EXPECT_EQ(profiles[1].name, "Beta ✓");
  EXPECT_EQ(profiles[2].name, "x'); DROP TABLE t_profile_data; --");

  EXPECT_TRUE(m_store.RenameProfile(2, "Gamma"));
  std::string name = "stale";
  EXPECT_TRUE(m_store.GetProfileName(2, name));
  EXPECT_EQ(name, "Gamma");
  EXPECT_FALSE(m_store.GetProfileName(99, name));
  EXPECT_EQ(name, "");  // emptied first

  ASSERT_NE(m_store.SaveKeyMapping(Mapping(2, 0x04, 2, 5)), 0);
  EXPECT_TRUE(m_store.DeleteProfile(2));
  EXPECT_EQ(m_store.ListProfiles(profiles), 2);
  // Its key mappings stay behind unreferenced.
  EXPECT_EQ(Count("t_key_macro_data", "profile = 2"), "1");
}

TEST_F(StoreData, ActiveProfileFlagIsOnExactlyOneRow) {
  EXPECT_EQ(m_store.GetActiveProfile(), 0);  // none yet
  for (const char* name : {"1", "2", "3"}) ASSERT_NE(m_store.AddProfile({.name = name}), 0);
  EXPECT_TRUE(m_store.SetActiveProfile(1));
  EXPECT_TRUE(m_store.SetActiveProfile(2));
  EXPECT_EQ(m_store.GetActiveProfile(), 2);
  std::vector<ProfileRecord> profiles;
  m_store.ListProfiles(profiles);
  for (const ProfileRecord& p : profiles) EXPECT_EQ(p.status, p.profileId == 2 ? 1 : 0) << p.profileId;
  // An unknown id clears every flag; the update itself succeeds.
  EXPECT_TRUE(m_store.SetActiveProfile(42));
  EXPECT_EQ(m_store.GetActiveProfile(), 0);
}

TEST_F(StoreData, FailedInsertReturnsZeroNotTheLastId) {
  ASSERT_EQ(m_store.AddProfile({.name = "ok"}), 1);
  FailWhen("INSERT", "t_profile_data", "NEW.name = 'bad'");
  EXPECT_EQ(m_store.AddProfile({.name = "bad"}), 0);
  EXPECT_EQ(m_store.AddProfile({.name = "fine"}), 2);
}

TEST_F(StoreData, FailedCommitIsReportedAndLeavesNoTransactionOpen) {
  // A deferred foreign key makes the COMMIT of a change to key 99 fail, the
  // way a full disk does at commit time.
  ASSERT_EQ(m_store.Execute("PRAGMA foreign_keys = ON;"
                            "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                            "CREATE TABLE child(p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
                            "CREATE TRIGGER orphan AFTER INSERT ON t_key_macro_data WHEN NEW.key_code = 99 "
                            "BEGIN INSERT INTO child VALUES (12345); END"),
            SQLITE_OK);
  ASSERT_NE(m_store.SaveKeyMapping(Mapping(1, 4, 2, 1)), 0);
  EXPECT_EQ(m_store.SaveKeyMapping(Mapping(1, 99, 2, 1)), 0);
  KeyMapping read;
  EXPECT_FALSE(m_store.GetKeyMapping(1, 0, 99, read));

  // The next changes reach the file instead of piling up in a transaction
  // that the close would throw away.
  ASSERT_NE(m_store.AddProfile({.name = "after"}), 0);
  EXPECT_TRUE(m_store.SetActiveProfile(1));
  EXPECT_EQ(RawConnection(m_path).Value("SELECT name || ':' || status FROM t_profile_data"), "after:1");
  EXPECT_EQ(Count("t_key_macro_data"), "1");
}

// ---- Key mappings ------------------------------------------------------------

TEST_F(StoreData, SaveKeyMappingCases) {
  struct Case {
    const char* what;
    int keyCode;
    int macroValue;
    int macroValue2;
    bool expectId;
    int rowsAfter;  // rows of the key after the save
  };
  // Run in order against one database: each case starts from the previous state.
  const Case cases[] = {
      {"key code 0 is ignored", 0, 5, 0, false, 0},
      {"new mapping is inserted", 0x04, 5, 0, true, 1},
      {"second save replaces the first", 0x04, 6, 0, true, 1},
      {"macro value 2 alone is a function", 0x04, 0, 3, true, 1},
      {"both values 0 restores the default", 0x04, 0, 0, false, 0},
      {"default again keeps no row", 0x04, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    KeyMapping m = Mapping(1, c.keyCode, 2, c.macroValue, c.what);
    m.macroValue2 = c.macroValue2;
    const int id = m_store.SaveKeyMapping(m);
    EXPECT_EQ(id != 0, c.expectId) << c.what;
    EXPECT_EQ(Count("t_key_macro_data", "profile = 1 AND key_code = 4"), std::to_string(c.rowsAfter)) << c.what;
    if (c.expectId) {
      KeyMapping read;
      ASSERT_TRUE(m_store.GetKeyMapping(1, 0, 0x04, read)) << c.what;
      EXPECT_EQ(read.keyId, id);
      EXPECT_EQ(read.macroValue, c.macroValue);
      EXPECT_EQ(read.macroValue2, c.macroValue2);
      EXPECT_EQ(read.macroDesc, c.what);
    }
  }
  EXPECT_EQ(Count("t_key_macro_data"), "0");
}

TEST_F(StoreData, KeyMappingsAreReadByProfileAndLayer) {
  KeyMapping full = Mapping(1, 0xE0, 7, 11, "Ctrl ✓");
  full.layoutValue = 224;
  full.macroValue2 = 12;
  full.macroValue3 = 13;
  const int id = m_store.SaveKeyMapping(full);
  ASSERT_NE(id, 0);
  ASSERT_NE(m_store.SaveKeyMapping(Mapping(1, 0x05, 2, 1)), 0);
  ASSERT_NE(m_store.SaveKeyMapping(Mapping(2, 0x05, 2, 1)), 0);
  KeyMapping otherLayer = Mapping(1, 0x06, 2, 1);
  otherLayer.fnLayer = 1;
  ASSERT_NE(m_store.SaveKeyMapping(otherLayer), 0);

  KeyMapping read;
  ASSERT_TRUE(m_store.GetKeyMapping(1, 0, 0xE0, read));
  EXPECT_EQ(read.keyId, id);
  EXPECT_EQ(read.profile, 1);
  EXPECT_EQ(read.fnLayer, 0);
  EXPECT_EQ(read.keyCode, 0xE0);
  EXPECT_EQ(read.layoutValue, 224);
  EXPECT_EQ(read.layoutDesc, "layout");
  EXPECT_EQ(read.macroType, 7);
  EXPECT_EQ(read.macroValue, 11);
  EXPECT_EQ(read.macroValue2, 12);
  EXPECT_EQ(read.macroValue3, 13);
  EXPECT_EQ(read.macroDesc, "Ctrl ✓");
  EXPECT_FALSE(m_store.GetKeyMapping(1, 1, 0xE0, read));

  std::vector<KeyMapping> list(5);
  EXPECT_EQ(m_store.ListKeyMappings(1, 0, list), 2);
  EXPECT_EQ(m_store.ListKeyMappings(1, 1, list), 1);
  EXPECT_EQ(m_store.ListKeyMappings(3, 0, list), 0);
  EXPECT_TRUE(list.empty());

  EXPECT_TRUE(m_store.ClearProfileMappings(1));
  EXPECT_EQ(m_store.ListKeyMappings(1, 0, list), 0);
  EXPECT_EQ(m_store.ListKeyMappings(1, 1, list), 0);
  EXPECT_EQ(m_store.ListKeyMappings(2, 0, list), 1);
}

TEST_F(StoreData, KeyActionDataRowsAreAddedAndRead) {
  const int first = m_store.AddKeyActionData("Browser", "https://example.com/?a=1&b='2'", 9);
  const int second = m_store.AddKeyActionData("Browser", "https://example.com/?a=1&b='2'", 9);
  ASSERT_NE(first, 0);
  EXPECT_NE(second, first);  // never reused
  KeyActionData data;
  ASSERT_TRUE(m_store.GetKeyActionData(first, data));
  EXPECT_EQ(data.description, "Browser");
  EXPECT_EQ(data.parameter, "https://example.com/?a=1&b='2'");
  EXPECT_EQ(data.type, 9);
  EXPECT_FALSE(m_store.GetKeyActionData(999, data));
}

// A key's function with its parameter row is written, replaced and removed in one step: the row goes with the last
// mapping that uses it, and a failing write leaves both tables as they were.
TEST_F(StoreData, AKeyFunctionAndItsParameterRowAreStoredAndRemovedTogether) {
  const KeyActionData program{.description = "editor", .parameter = "/usr/bin/editor", .type = 0};
  const int id = m_store.SetKeyFunction(Mapping(1, 0x04, fn::kStartProgram, 0, "editor"), &program);
  ASSERT_GT(id, 0);
  KeyMapping read;
  ASSERT_TRUE(m_store.GetKeyMapping(1, 0, 0x04, read));
  EXPECT_EQ(read.macroType, fn::kStartProgram);
  KeyActionData data;
  ASSERT_TRUE(m_store.GetKeyActionData(read.macroValue, data));
  EXPECT_EQ(data.parameter, "/usr/bin/editor");
  EXPECT_EQ(data.type, fn::kStartProgram);  // the row repeats the mapping's kind

  // Another function on the key: the program's row goes with it.
  EXPECT_GT(m_store.SetKeyFunction(Mapping(1, 0x04, fn::kDisabled, 1)), 0);
  EXPECT_EQ(Count("t_key_otherdata"), "0");

  // A row another profile's mapping still uses (a copied profile) stays; back to default returns 0.
  const KeyActionData text{.description = "hello", .parameter = "", .type = 0};
  ASSERT_GT(m_store.SetKeyFunction(Mapping(1, 0x05, fn::kTypeText, 0, "hello"), &text), 0);
  ASSERT_TRUE(m_store.GetKeyMapping(1, 0, 0x05, read));
  ASSERT_GT(m_store.SaveKeyMapping(Mapping(2, 0x05, fn::kTypeText, read.macroValue, "hello")), 0);
  EXPECT_EQ(m_store.SetKeyFunction(Mapping(1, 0x05, fn::kDefault, 0)), 0);
  EXPECT_FALSE(m_store.GetKeyMapping(1, 0, 0x05, read));
  EXPECT_EQ(Count("t_key_otherdata"), "1");
  EXPECT_EQ(m_store.SetKeyFunction(Mapping(2, 0x05, fn::kDefault, 0)), 0);
  EXPECT_EQ(Count("t_key_otherdata"), "0");

  // The mapping's insert fails after its parameter row was added: nothing of it stays, the old function too.
  ASSERT_GT(m_store.SetKeyFunction(Mapping(1, 0x06, fn::kMacro, 3)), 0);
  FailWhen("INSERT", "t_key_macro_data", "1");
  const KeyActionData web{.description = "example.com", .parameter = "", .type = 0};
  EXPECT_EQ(m_store.SetKeyFunction(Mapping(1, 0x06, fn::kOpenAddress, 0, "example.com"), &web), 0);
  EXPECT_EQ(Count("t_key_otherdata"), "0");
  ASSERT_TRUE(m_store.GetKeyMapping(1, 0, 0x06, read));
  EXPECT_EQ(read.macroType, fn::kMacro);
}

// ---- Macros ------------------------------------------------------------------

TEST_F(StoreData, MacroRecordsCreateUpdateAndRead) {
  const int created = m_store.CreateMacro("Combo");
  ASSERT_NE(created, 0);
  MacroRecord macro;
  ASSERT_TRUE(m_store.GetMacro(created, macro));
  EXPECT_EQ(macro.macroId, created);
  EXPECT_EQ(macro.name, "Combo");
  EXPECT_EQ(macro.playTimes, 1);
  EXPECT_EQ(macro.delayType, 1);
  EXPECT_EQ(macro.delayTime, 0);
  EXPECT_EQ(macro.linkCount, 0);

  const int added =
      m_store.AddMacro({.name = "Imported", .linkCount = 2, .playTimes = 3, .delayType = 4, .delayTime = 50});
  ASSERT_TRUE(m_store.GetMacro(added, macro));
  EXPECT_EQ(macro.name, "Imported");
  EXPECT_EQ(macro.linkCount, 2);
  EXPECT_EQ(macro.playTimes, 3);
  EXPECT_EQ(macro.delayType, 4);
  EXPECT_EQ(macro.delayTime, 50);

  EXPECT_TRUE(m_store.RenameMacro(created, "Renamed"));
  EXPECT_TRUE(m_store.UpdateMacroSettings(
      {.macroId = created, .name = "not written", .linkCount = 9, .playTimes = 7, .delayType = 2, .delayTime = 25}));
  ASSERT_TRUE(m_store.GetMacro(created, macro));
  EXPECT_EQ(macro.name, "Renamed");
  EXPECT_EQ(macro.linkCount, 0);
  EXPECT_EQ(macro.playTimes, 7);
  EXPECT_EQ(macro.delayType, 2);
  EXPECT_EQ(macro.delayTime, 25);

  int playTimes = 0;
  EXPECT_TRUE(m_store.GetPlayTimes(created, playTimes));
  EXPECT_EQ(playTimes, 7);
  EXPECT_FALSE(m_store.GetPlayTimes(999, playTimes));
  EXPECT_FALSE(m_store.GetMacro(999, macro));

  std::vector<MacroRecord> macros;
  ASSERT_EQ(m_store.ListMacros(macros), 2);
  EXPECT_EQ(macros[0].name, "Renamed");
  EXPECT_EQ(macros[1].name, "Imported");
}

TEST_F(StoreData, StepsComeBackSortedByRecordIndex) {
  const int macro = m_store.CreateMacro("m");
  for (int index : {3, 0, 2, 1}) ASSERT_NE(m_store.AddMacroStep(Step(macro, index)), 0);
  ASSERT_NE(m_store.AddMacroStep(Step(macro + 1, 0)), 0);  // another macro's step

  std::vector<MacroStep> steps;
  ASSERT_EQ(m_store.ListMacroSteps(macro, steps), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(steps[i].recordIndex, i);
    EXPECT_EQ(steps[i].macroId, macro);
    EXPECT_EQ(steps[i].description, "step " + std::to_string(i));
    EXPECT_EQ(steps[i].delayTime, 10 * i);
    EXPECT_EQ(steps[i].value, 0x41);
    EXPECT_EQ(steps[i].type, kStepTypeKeyPressed);
  }
  EXPECT_TRUE(m_store.DeleteMacroSteps(macro));
  EXPECT_EQ(m_store.ListMacroSteps(macro, steps), 0);
  EXPECT_EQ(m_store.ListMacroSteps(macro + 1, steps), 1);
}

TEST_F(StoreData, PlayableStepsLeaveOutType1) {
  const int macro = m_store.CreateMacro("m");
  std::vector<MacroStep> steps = {Step(macro, 0, kStepTypeKeyPressed), Step(macro, 1, kStepTypeNotPlayable),
                                  Step(macro, 2, kStepTypeKeyReleased), Step(macro, 3, 0)};
  EXPECT_EQ(m_store.AddMacroSteps(steps), 4);
  EXPECT_TRUE(steps.empty());  // consumed
  EXPECT_EQ(m_store.CountPlayableSteps(macro), 3);
  EXPECT_EQ(m_store.CountPlayableSteps(macro + 1), 0);
}

TEST_F(StoreData, BatchWithAFailingRowCommitsTheOthers) {
  const int macro = m_store.CreateMacro("m");
  FailWhen("INSERT", "t_macrorecord", "NEW.value = 666");
  std::vector<MacroStep> steps;
  for (int i = 0; i < 5; ++i) steps.push_back(Step(macro, i, kStepTypeKeyPressed, i == 2 ? 666 : 0x41));
  EXPECT_EQ(m_store.AddMacroSteps(steps), 4) << "the count says what was stored";
  std::vector<MacroStep> stored;
  ASSERT_EQ(m_store.ListMacroSteps(macro, stored), 4);
  EXPECT_EQ(stored[2].recordIndex, 3);
  // Committed: another connection sees the rows.
  EXPECT_EQ(Count("t_macrorecord"), "4");

  FailWhen("INSERT", "t_key_light_data", "NEW.key_code = 7");
  std::vector<KeyColour> colours;
  for (int code = 5; code <= 9; ++code)
    colours.push_back({.profile = 1, .lightId = kKeyColourGroup, .keyCode = code, .keyRgb = 0x123456});
  EXPECT_EQ(m_store.SaveKeyColours(colours), 4);
  EXPECT_TRUE(colours.empty());
  EXPECT_EQ(Count("t_key_light_data"), "4");
}

TEST_F(StoreData, ReplacingStepsRenumbersThemOrKeepsTheOldOnesWhenARowFails) {
  const int macro = m_store.CreateMacro("m");
  const int other = m_store.CreateMacro("other");
  std::vector<MacroStep> old = {Step(macro, 0), Step(macro, 1), Step(other, 0)};
  m_store.AddMacroSteps(old);

  // The new steps come in list order; their own macro ids and indexes do not count.
  std::vector<MacroStep> replacement = {Step(99, 7, kStepTypeKeyReleased, 0x42), Step(99, 3, kStepTypeKeyPressed, 0x43),
                                        Step(99, 3, kStepTypeKeyReleased, 0x43)};
  ASSERT_TRUE(m_store.ReplaceMacroSteps(macro, replacement));
  std::vector<MacroStep> stored;
  ASSERT_EQ(m_store.ListMacroSteps(macro, stored), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(stored[i].recordIndex, i);
    EXPECT_EQ(stored[i].macroId, macro);
    EXPECT_EQ(stored[i].value, replacement[i].value);
    EXPECT_EQ(stored[i].type, replacement[i].type);
  }
  EXPECT_EQ(m_store.ListMacroSteps(other, stored), 1) << "another macro's steps were touched";

  // A row that cannot be written: the macro keeps the three steps it had.
  FailWhen("INSERT", "t_macrorecord", "NEW.value = 666");
  std::vector<MacroStep> failing = {Step(macro, 0), Step(macro, 1, kStepTypeKeyPressed, 666)};
  EXPECT_FALSE(m_store.ReplaceMacroSteps(macro, failing));
  ASSERT_EQ(m_store.ListMacroSteps(macro, stored), 3);
  EXPECT_EQ(stored[0].value, 0x42);
  EXPECT_EQ(Count("t_macrorecord", "macro_id = " + std::to_string(macro)), "3");

  // No steps at all empties the macro.
  EXPECT_TRUE(m_store.ReplaceMacroSteps(macro, {}));
  EXPECT_EQ(m_store.ListMacroSteps(macro, stored), 0);
}

TEST_F(StoreData, DeletingAMacroClearsItsStepsAndKeysInEveryProfile) {
  const int doomed = m_store.CreateMacro("doomed");
  const int kept = m_store.CreateMacro("kept");
  for (int macro : {doomed, kept}) {
    std::vector<MacroStep> steps = {Step(macro, 0), Step(macro, 1)};
    m_store.AddMacroSteps(steps);
  }
  ASSERT_NE(m_store.SaveKeyMapping(Mapping(1, 0x04, fn::kMacro, doomed)), 0);
  ASSERT_NE(m_store.SaveKeyMapping(Mapping(2, 0x05, fn::kMacro, doomed)), 0);
  ASSERT_NE(m_store.SaveKeyMapping(Mapping(2, 0x06, fn::kMacro, kept)), 0);
  // Same number, other function type: not a macro key.
  ASSERT_NE(m_store.SaveKeyMapping(Mapping(1, 0x07, 2, doomed)), 0);

  EXPECT_TRUE(m_store.DeleteMacro(doomed));
  MacroRecord macro;
  EXPECT_FALSE(m_store.GetMacro(doomed, macro));
  EXPECT_TRUE(m_store.GetMacro(kept, macro));
  std::vector<MacroStep> steps;
  EXPECT_EQ(m_store.ListMacroSteps(doomed, steps), 0);
  EXPECT_EQ(m_store.ListMacroSteps(kept, steps), 2);
  KeyMapping read;
  EXPECT_FALSE(m_store.GetKeyMapping(1, 0, 0x04, read));
  EXPECT_FALSE(m_store.GetKeyMapping(2, 0, 0x05, read));
  EXPECT_TRUE(m_store.GetKeyMapping(2, 0, 0x06, read));
  EXPECT_TRUE(m_store.GetKeyMapping(1, 0, 0x07, read));
}

TEST_F(StoreData, FailedMacroDeleteTouchesNothingElse) {
  const int macro = m_store.CreateMacro("m");
  std::vector<MacroStep> steps = {Step(macro, 0)};
  m_store.AddMacroSteps(steps);
  ASSERT_NE(m_store.SaveKeyMapping(Mapping(1, 0x04, fn::kMacro, macro)), 0);
  FailWhen("DELETE", "t_macro_data", "1");
  EXPECT_FALSE(m_store.DeleteMacro(macro));
  EXPECT_EQ(m_store.ListMacroSteps(macro, steps), 1);
  KeyMapping read;
  EXPECT_TRUE(m_store.GetKeyMapping(1, 0, 0x04, read));
}

// ---- Lighting ----------------------------------------------------------------

TEST_F(StoreData, LightSettingsAddUpdateAndRead) {
  EXPECT_EQ(m_store.CountLightSettings(1), 0);
  LightSetting wave{.profile = 1,
                    .name = "Wave",
                    .mode = 2,
                    .brightness = 3,
                    .speed = 4,
                    .direction = 5,
                    .colorful = 6,
                    .colorIndex = 7,
                    .colorValue = 0x00FF8040,
                    .configFunc = 9,
                    .reserved = 10,
                    .status = 11};
  const int id = m_store.AddLightSetting(wave);
  ASSERT_NE(id, 0);
  ASSERT_NE(m_store.AddLightSetting({.profile = 1, .name = "Static", .mode = 1}), 0);
  ASSERT_NE(m_store.AddLightSetting({.profile = 2, .name = "Other", .mode = 2}), 0);
  EXPECT_EQ(m_store.CountLightSettings(1), 2);

  LightSetting read;
  ASSERT_TRUE(m_store.GetLightSetting(1, 2, read));
  EXPECT_EQ(read.lightId, id);
  EXPECT_EQ(read.profile, 1);
  EXPECT_EQ(read.name, "Wave");
  EXPECT_EQ(read.mode, 2);
  EXPECT_EQ(read.brightness, 3);
  EXPECT_EQ(read.speed, 4);
  EXPECT_EQ(read.direction, 5);
  EXPECT_EQ(read.colorful, 6);
  EXPECT_EQ(read.colorIndex, 7);
  EXPECT_EQ(read.colorValue, 0x00FF8040);
  EXPECT_EQ(read.configFunc, 9);
  EXPECT_EQ(read.reserved, 10);
  EXPECT_EQ(read.status, 11);

  LightSetting update{.lightId = 999,
                      .profile = 9,
                      .name = "not written",
                      .mode = 99,
                      .brightness = 30,
                      .speed = 40,
                      .direction = 50,
                      .colorful = 60,
                      .colorIndex = 70,
                      .colorValue = 80,
                      .configFunc = 90,
                      .reserved = 100,
                      .status = 0};
  EXPECT_TRUE(m_store.UpdateLightSetting(1, 2, update));
  ASSERT_TRUE(m_store.GetLightSetting(1, 2, read));
  EXPECT_EQ(read.lightId, id);
  EXPECT_EQ(read.name, "Wave");
  EXPECT_EQ(read.mode, 2);
  EXPECT_EQ(read.brightness, 30);
  EXPECT_EQ(read.colorValue, 80);
  EXPECT_EQ(read.configFunc, 90);
  EXPECT_EQ(read.reserved, 100);
  EXPECT_EQ(read.status, 11);  // status is not part of the update
  LightSetting other;
  ASSERT_TRUE(m_store.GetLightSetting(2, 2, other));
  EXPECT_EQ(other.brightness, 0);
  EXPECT_FALSE(m_store.GetLightSetting(1, 42, read));

  std::vector<LightSetting> list;
  EXPECT_EQ(m_store.ListLightSettings(1, list), 2);
  EXPECT_EQ(m_store.ListLightSettings(3, list), 0);
}

TEST_F(StoreData, CurrentLightModeClearsEveryProfilesFlag) {
  for (int profile : {1, 2})
    for (int mode : {1, 2, 3}) ASSERT_NE(m_store.AddLightSetting({.profile = profile, .mode = mode, .status = 0}), 0);
  EXPECT_EQ(m_store.GetCurrentLightMode(1), 0);  // no row has status 1
  EXPECT_TRUE(m_store.SetCurrentLightMode(2, 3));
  EXPECT_EQ(m_store.GetCurrentLightMode(2), 3);
  EXPECT_TRUE(m_store.SetCurrentLightMode(1, 2));
  EXPECT_EQ(m_store.GetCurrentLightMode(1), 2);
  EXPECT_EQ(m_store.GetCurrentLightMode(2), 0);  // the whole table was cleared
  EXPECT_EQ(Count("t_light_data", "status = 1"), "1");
}

TEST_F(StoreData, KeyColoursSaveListAndClear) {
  std::vector<KeyColour> colours;
  for (int code = 4; code < 8; ++code)
    colours.push_back({.profile = 1, .lightId = kKeyColourGroup, .keyCode = code, .keyRgb = 0x010203 * code});
  colours.push_back({.profile = 1, .lightId = 5, .keyCode = 99, .keyRgb = 1});
  EXPECT_EQ(m_store.SaveKeyColours(colours), 5);

  std::vector<KeyColour> read;
  ASSERT_EQ(m_store.ListKeyColours(kKeyColourGroup, read), 4);
  EXPECT_EQ(read[0].profile, 1);
  EXPECT_EQ(read[0].lightId, kKeyColourGroup);
  EXPECT_EQ(read[0].keyCode, 4);
  EXPECT_EQ(read[0].keyRgb, 0x010203 * 4);
  EXPECT_NE(read[0].keyLightId, 0);

  EXPECT_TRUE(m_store.ClearKeyColours());
  EXPECT_EQ(m_store.ListKeyColours(kKeyColourGroup, read), 0);
  EXPECT_EQ(m_store.ListKeyColours(5, read), 1);  // other groups stay
}

// ---- Music layers ------------------------------------------------------------

TEST_F(StoreData, MusicLayerAddUpdateAndSelect) {
  EXPECT_EQ(m_store.CountMusicLayers(), 0);
  EXPECT_EQ(m_store.GetSelectedMusicLayer(), 0);
  ASSERT_EQ(m_store.AddMusicLayer("Música 1", 17), 1);
  ASSERT_EQ(m_store.AddMusicLayer("Second", 1), 2);
  EXPECT_EQ(m_store.CountMusicLayers(), 2);

  MusicLayer layer;
  ASSERT_TRUE(m_store.GetMusicLayer(1, layer));
  EXPECT_EQ(layer.layerId, 1);
  EXPECT_EQ(layer.profile, 1);
  EXPECT_EQ(layer.name, "Música 1");
  EXPECT_EQ(layer.deviceIndex, 0);
  EXPECT_EQ(layer.foreMode, 17);
  EXPECT_EQ(layer.foreAmplitude, 300);
  EXPECT_EQ(layer.backMode, 0);
  EXPECT_EQ(layer.backBrightness, 100);
  EXPECT_FALSE(m_store.GetMusicLayer(3, layer));

  // The update always writes layer 1.
  EXPECT_TRUE(m_store.UpdateMusicLayer({.layerId = 2,
                                        .name = "not written",
                                        .deviceIndex = 2,
                                        .foreMode = 5,
                                        .foreAmplitude = 150,
                                        .backMode = 3,
                                        .backBrightness = 40}));
  ASSERT_TRUE(m_store.GetMusicLayer(1, layer));
  EXPECT_EQ(layer.name, "Música 1");
  EXPECT_EQ(layer.deviceIndex, 2);
  EXPECT_EQ(layer.foreMode, 5);
  EXPECT_EQ(layer.foreAmplitude, 150);
  EXPECT_EQ(layer.backMode, 3);
  EXPECT_EQ(layer.backBrightness, 40);
  ASSERT_TRUE(m_store.GetMusicLayer(2, layer));
  EXPECT_EQ(layer.foreMode, 1);

  ASSERT_EQ(m_store.Execute("UPDATE t_musiclayer_data SET sel = 1 WHERE layer_id = 2"), SQLITE_OK);
  EXPECT_TRUE(m_store.SelectMusicLayer());
  EXPECT_EQ(m_store.GetSelectedMusicLayer(), 1);
  EXPECT_EQ(Count("t_musiclayer_data", "sel = 1"), "1");
}

// ---- A closed store ----------------------------------------------------------

TEST(StoreClosed, EveryOperationFailsAndListsComeBackEmpty) {
  TempFolder folder;
  ProfileStore store;
  ASSERT_TRUE(store.OpenOrCreate(folder.DatabasePath()));
  ASSERT_EQ(store.FillDefaultProfiles("Profile"), 3);
  ASSERT_TRUE(store.CloseDatabase());
  EXPECT_FALSE(store.IsDatabaseOpen());

  std::string name = "stale";
  KeyMapping mapping{.keyCode = 4, .macroValue = 1};
  KeyActionData action;
  MacroRecord macro;
  LightSetting light;
  MusicLayer layer;
  int playTimes = -1;
  struct Case {
    const char* what;
    std::function<bool()> fails;
  };
  const Case cases[] = {
      {"add profile", [&] { return store.AddProfile({.name = "x"}) == 0; }},
      {"delete profile", [&] { return !store.DeleteProfile(1); }},
      {"rename profile", [&] { return !store.RenameProfile(1, "x"); }},
      {"get profile name", [&] { return !store.GetProfileName(1, name) && name.empty(); }},
      {"set active profile", [&] { return !store.SetActiveProfile(1); }},
      {"get active profile", [&] { return store.GetActiveProfile() == 0; }},
      {"save key mapping", [&] { return store.SaveKeyMapping(mapping) == 0; }},
      {"get key mapping", [&] { return !store.GetKeyMapping(1, 0, 4, mapping); }},
      {"clear profile mappings", [&] { return !store.ClearProfileMappings(1); }},
      {"add key action", [&] { return store.AddKeyActionData("a", "b", 1) == 0; }},
      {"get key action", [&] { return !store.GetKeyActionData(1, action); }},
      {"create macro", [&] { return store.CreateMacro("m") == 0; }},
      {"add macro", [&] { return store.AddMacro(macro) == 0; }},
      {"rename macro", [&] { return !store.RenameMacro(1, "m"); }},
      {"update macro", [&] { return !store.UpdateMacroSettings(macro); }},
      {"delete macro", [&] { return !store.DeleteMacro(1); }},
      {"get play times", [&] { return !store.GetPlayTimes(1, playTimes) && playTimes == -1; }},
      {"get macro", [&] { return !store.GetMacro(1, macro); }},
      {"add macro step", [&] { return store.AddMacroStep({.macroId = 1}) == 0; }},
      {"delete macro steps", [&] { return !store.DeleteMacroSteps(1); }},
      {"count playable steps", [&] { return store.CountPlayableSteps(1) == 0; }},
      {"count light settings", [&] { return store.CountLightSettings(1) == 0; }},
      {"add light setting", [&] { return store.AddLightSetting(light) == 0; }},
      {"update light setting", [&] { return !store.UpdateLightSetting(1, 1, light); }},
      {"set current light mode", [&] { return !store.SetCurrentLightMode(1, 1); }},
      {"get current light mode", [&] { return store.GetCurrentLightMode(1) == 0; }},
      {"get light setting", [&] { return !store.GetLightSetting(1, 1, light); }},
      {"clear key colours", [&] { return !store.ClearKeyColours(); }},
      {"count music layers", [&] { return store.CountMusicLayers() == 0; }},
      {"add music layer", [&] { return store.AddMusicLayer("m", 1) == 0; }},
      {"get music layer", [&] { return !store.GetMusicLayer(1, layer); }},
      {"update music layer", [&] { return !store.UpdateMusicLayer(layer); }},
      {"select music layer", [&] { return !store.SelectMusicLayer(); }},
      {"get selected music layer", [&] { return store.GetSelectedMusicLayer() == 0; }},
      {"fill profiles", [&] { return store.FillDefaultProfiles("P") == 0; }},
      {"fill lighting",
       [&] {
         return store.FillDefaultLighting({{"Static", 1, 0}}, 1, 4, 3, 201) == 0;
       }},
      {"fill music", [&] { return store.FillDefaultMusicLayer("M 1", true) == 0; }},
      {"execute", [&] { return store.Execute("SELECT 1") == SQLITE_MISUSE; }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.fails()) << c.what;

  // List reads empty the caller's list even though nothing can be read.
  std::vector<ProfileRecord> profiles(2);
  std::vector<KeyMapping> mappings(2);
  std::vector<MacroRecord> macros(2);
  std::vector<MacroStep> steps(2);
  std::vector<LightSetting> lights(2);
  std::vector<KeyColour> colours(2);
  EXPECT_EQ(store.ListProfiles(profiles), 0);
  EXPECT_EQ(store.ListKeyMappings(1, 0, mappings), 0);
  EXPECT_EQ(store.ListMacros(macros), 0);
  EXPECT_EQ(store.ListMacroSteps(1, steps), 0);
  EXPECT_EQ(store.ListLightSettings(1, lights), 0);
  EXPECT_EQ(store.ListKeyColours(kKeyColourGroup, colours), 0);
  EXPECT_TRUE(profiles.empty() && mappings.empty() && macros.empty() && steps.empty() && lights.empty() &&
              colours.empty());

  // Batches consume their list and report that none of it was stored.
  std::vector<MacroStep> batch(3);
  EXPECT_EQ(store.AddMacroSteps(batch), 0);
  EXPECT_TRUE(batch.empty());
  std::vector<KeyColour> colourBatch(2);
  EXPECT_EQ(store.SaveKeyColours(colourBatch), 0);
  EXPECT_TRUE(colourBatch.empty());

  // Nothing reached the file.
  RawConnection raw(store.DatabasePath());
  EXPECT_EQ(raw.Value("SELECT count(*) FROM t_profile_data"), "3");
  EXPECT_EQ(raw.Value("SELECT count(*) FROM t_macrorecord"), "0");
}

}  // namespace
}  // namespace keltrane
