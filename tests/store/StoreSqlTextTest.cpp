// The exact SQL texts and bound values of every data-access operation, the
// default rows and the schema, seen at the library boundary: the test binary
// is linked with the prepare, bind and exec calls wrapped, so each statement
// the store hands to SQLite is recorded as it is issued.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "store/ProfileStore.h"
#include "tests/store/StoreTestSupport.h"

namespace {

// One prepared SQL text with the values bound to it, in order ("7", "'text'").
// Consecutive statements with the same text are one entry, so a batch looks
// the same whether it prepares once and rewinds or prepares for every row.
struct Issued {
  std::string sql;
  std::vector<std::string> binds;
  bool operator==(const Issued&) const = default;
};

// Readable failure output: the text with its tabs shown.
void PrintTo(const Issued& issued, std::ostream* out) {
  std::string sql;
  for (char c : issued.sql) sql += c == '\t' ? std::string("\\t") : std::string(1, c);
  *out << "{\"" << sql << "\" [";
  for (const std::string& b : issued.binds) *out << b << " ";
  *out << "]}";
}

bool g_recording = false;
std::vector<Issued> g_issued;
std::vector<std::string> g_executed;
int g_nextIndex = 1;

void RecordBind(int index, std::string value) {
  if (!g_recording || g_issued.empty()) return;
  // Parameters are expected in order 1, 2, ... for every row.
  if (index != 1 && index != g_nextIndex) value = "@" + std::to_string(index) + "=" + value;
  g_nextIndex = index + 1;
  g_issued.back().binds.push_back(std::move(value));
}

}  // namespace

extern "C" {
int __real_sqlite3_prepare_v2(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
int __real_sqlite3_bind_int(sqlite3_stmt*, int, int);
int __real_sqlite3_bind_text(sqlite3_stmt*, int, const char*, int, void (*)(void*));
int __real_sqlite3_exec(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);

int __wrap_sqlite3_prepare_v2(sqlite3* db, const char* sql, int length, sqlite3_stmt** stmt, const char** tail) {
  if (g_recording && sql != nullptr) {
    std::string text = length < 0 ? std::string(sql) : std::string(sql, ::strnlen(sql, static_cast<size_t>(length)));
    if (g_issued.empty() || g_issued.back().sql != text) g_issued.push_back({std::move(text), {}});
    g_nextIndex = 1;
  }
  return __real_sqlite3_prepare_v2(db, sql, length, stmt, tail);
}

int __wrap_sqlite3_bind_int(sqlite3_stmt* stmt, int index, int value) {
  RecordBind(index, std::to_string(value));
  return __real_sqlite3_bind_int(stmt, index, value);
}

int __wrap_sqlite3_bind_text(sqlite3_stmt* stmt, int index, const char* text, int length, void (*destructor)(void*)) {
  RecordBind(index, "'" + (length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length))) + "'");
  return __real_sqlite3_bind_text(stmt, index, text, length, destructor);
}

int __wrap_sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**), void* arg,
                        char** error) {
  if (g_recording && sql != nullptr) g_executed.emplace_back(sql);
  return __real_sqlite3_exec(db, sql, callback, arg, error);
}
}

namespace keltrane {
namespace {

using testing::TempFolder;

// The texts as the model database and every existing file of it know them.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  profile "
    "INTEGER, key TEXT, value TEXT)",
    "CREATE TABLE IF NOT EXISTS t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  name TEXT, "
    "status INTEGER, app TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS profileindex ON t_profile_data(profile)",
    "CREATE TABLE IF NOT EXISTS t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\tprofile "
    "INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, \t\t\t\t\t\t\t\tmacro_type "
    "INTEGER, macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)",
    "CREATE INDEX IF NOT EXISTS keyindex ON t_key_macro_data(key_id)",
    "CREATE TABLE IF NOT EXISTS t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  "
    "macro_desc TEXT, param TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS otheridindex ON t_key_otherdata(macro_value)",
    "CREATE TABLE IF NOT EXISTS t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  play_times "
    "INTEGER, delay_type INTEGER, delay_time INTEGER, link_count INTEGER, name TEXT)",
    "CREATE INDEX IF NOT EXISTS macroidindex ON t_macro_data(macro_id)",
    "CREATE TABLE IF NOT EXISTS t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_id "
    "INTEGER, type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER)",
    "CREATE INDEX IF NOT EXISTS macrorecordindex ON t_macrorecord(record_id)",
    "CREATE TABLE IF NOT EXISTS t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t\t\t  profile "
    "INTEGER, name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, \t\t\t\t\t\t\t\t\t\tdirection INTEGER, "
    "colorful INTEGER, colorindex INTEGER, \t\t\t\t\t\t\t\t\t\tcolor_value INTEGER, config_func INTEGER, reserved "
    "INTEGER, status INTEGER)",
    "CREATE INDEX IF NOT EXISTS lightindex ON t_light_data(light_id)",
    "CREATE TABLE IF NOT EXISTS t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   "
    "profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)",
    "CREATE INDEX IF NOT EXISTS keylightindex ON t_key_light_data(keylight_id)",
    "CREATE TABLE IF NOT EXISTS t_musiclayer_data(layer_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   "
    "profile INTEGER, name TEXT, deviceindex INTEGER, foremode INTEGER, fore_amplitude INTEGER,\t\t\t\t\t\t\t\t   "
    "backmode INTEGER, backb_right INTEGER, sel INTEGER)",
    "CREATE INDEX IF NOT EXISTS musiclayerindex ON t_musiclayer_data(layer_id)",
};

constexpr const char* kInsertProfile = "INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);";
constexpr const char* kSelectProfiles = "SELECT * FROM t_profile_data";
constexpr const char* kClearProfileStatus = "UPDATE t_profile_data SET status = ?";
constexpr const char* kSetProfileStatus = "UPDATE t_profile_data SET status = ? WHERE profile = ?";
constexpr const char* kInsertConfig = "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);";
constexpr const char* kDeleteKeyMapping =
    "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?";
constexpr const char* kInsertKeyMapping =
    "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc,                     "
    "macro_type, macro_value, macro_value2, macro_value3, macro_desc) \t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?);";
constexpr const char* kInsertMacro =
    "INSERT INTO t_macro_data(play_times, delay_type, delay_time, link_count, name) VALUES (?, ?, ?, ?, ?);";
constexpr const char* kInsertMacroStep =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) \t\t\t\t\t VALUES (?, ?, ?, ?, "
    "?, ?);";
constexpr const char* kSelectMacroSteps = "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC";
constexpr const char* kCountLightSettings = "select count(*) FROM t_light_data WHERE profile = ?";
constexpr const char* kInsertLightSetting =
    "INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, \t\t\t\t\t colorful, colorindex, "
    "color_value, config_func, reserved, status) \t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kClearLightStatus = "UPDATE t_light_data SET status = ?";
constexpr const char* kSetLightStatus = "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?";
constexpr const char* kInsertKeyColour =
    "INSERT INTO t_key_light_data(profile, light_id, key_code, key_rgb) VALUES (?, ?, ?, ?);";
constexpr const char* kCountMusicLayers = "select count(*) FROM t_musiclayer_data WHERE profile = ?";
constexpr const char* kInsertMusicLayer =
    "INSERT INTO t_musiclayer_data(profile, name, deviceindex, foremode, fore_amplitude, backmode, backb_right, sel) "
    "\t\t\t\t\t\t\t\t\t\t\t\t\tVALUES (?, ?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kClearMusicSel = "UPDATE t_musiclayer_data SET sel = ? WHERE profile = ?";
constexpr const char* kSetMusicSel = "UPDATE t_musiclayer_data SET sel = ? WHERE profile = ? AND layer_id = ?";

class StoreSqlText : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_store.OpenOrCreate(m_folder.DatabasePath())); }

  // Runs `operation` on a fresh database and returns what it issued.
  std::vector<Issued> Record(const std::function<void(ProfileStore&)>& operation) {
    g_issued.clear();
    g_executed.clear();
    g_recording = true;
    operation(m_store);
    g_recording = false;
    return g_issued;
  }

  TempFolder m_folder;
  ProfileStore m_store;
};

TEST_F(StoreSqlText, SchemaStatementsRunVerbatimAndInOrder) {
  TempFolder folder;
  ProfileStore store;
  g_executed.clear();
  g_recording = true;
  ASSERT_TRUE(store.OpenOrCreate(folder.DatabasePath("Fresh")));
  g_recording = false;
  std::vector<std::string> created;
  for (const std::string& sql : g_executed)
    if (sql.rfind("CREATE", 0) == 0) created.push_back(sql);
  EXPECT_EQ(created, std::vector<std::string>(std::begin(kSchema), std::end(kSchema)));

  // A second open of the same file runs none of them.
  store.CloseDatabase();
  g_executed.clear();
  g_recording = true;
  ASSERT_TRUE(store.OpenOrCreate(folder.DatabasePath("Fresh")));
  g_recording = false;
  for (const std::string& sql : g_executed) EXPECT_NE(sql.rfind("CREATE", 0), 0u) << sql;
}

TEST_F(StoreSqlText, EveryOperationIssuesItsTextWithItsValues) {
  const KeyMapping mapping{.keyId = 99,
                           .profile = 2,
                           .fnLayer = 0,
                           .keyCode = 0x04,
                           .layoutValue = 5,
                           .layoutDesc = "A",
                           .macroType = 3,
                           .macroValue = 7,
                           .macroValue2 = 8,
                           .macroValue3 = 9,
                           .macroDesc = "M"};
  KeyMapping mappingRead;
  KeyActionData action;
  MacroRecord macroRead;
  LightSetting lightRead;
  MusicLayer layerRead;
  std::string name;
  int playTimes = 0;
  std::vector<ProfileRecord> profiles;
  std::vector<KeyMapping> mappings;
  std::vector<MacroRecord> macros;
  std::vector<MacroStep> steps;
  std::vector<LightSetting> lights;
  std::vector<KeyColour> colours;

  struct Case {
    const char* what;
    std::function<void(ProfileStore&)> run;
    std::vector<Issued> expected;
  };
  const Case cases[] = {
      // Profiles.
      {"add profile",
       [](ProfileStore& s) { s.AddProfile({.profileId = 9, .name = "N", .app = "A", .type = 7, .status = 1}); },
       {{kInsertProfile, {"'N'", "0", "'A'", "0"}}}},
      {"delete profile",
       [](ProfileStore& s) { s.DeleteProfile(5); },
       {{"DELETE FROM t_profile_data WHERE profile = ?", {"5"}}}},
      {"rename profile",
       [](ProfileStore& s) { s.RenameProfile(5, "R"); },
       {{"UPDATE t_profile_data SET name = ? WHERE profile = ?", {"'R'", "5"}}}},
      {"get profile name",
       [&](ProfileStore& s) { s.GetProfileName(5, name); },
       {{"SELECT name FROM t_profile_data WHERE profile = ?", {"5"}}}},
      {"list profiles", [&](ProfileStore& s) { s.ListProfiles(profiles); }, {{kSelectProfiles, {}}}},
      {"set active profile",
       [](ProfileStore& s) { s.SetActiveProfile(2); },
       {{kClearProfileStatus, {"0"}}, {kSetProfileStatus, {"1", "2"}}}},
      {"get active profile",
       [](ProfileStore& s) { s.GetActiveProfile(); },
       {{"SELECT profile FROM t_profile_data WHERE status = ?", {"1"}}}},

      // Key mappings.
      {"save mapping of key code 0",
       [&](ProfileStore& s) {
         KeyMapping m = mapping;
         m.keyCode = 0;
         s.SaveKeyMapping(m);
       },
       {}},
      {"save mapping back to default",
       [&](ProfileStore& s) {
         KeyMapping m = mapping;
         m.macroValue = 0;
         m.macroValue2 = 0;
         s.SaveKeyMapping(m);
       },
       {{kDeleteKeyMapping, {"2", "0", "4"}}}},
      {"save mapping",
       [&](ProfileStore& s) { s.SaveKeyMapping(mapping); },
       {{kDeleteKeyMapping, {"2", "0", "4"}},
        {kInsertKeyMapping, {"2", "0", "4", "5", "'A'", "3", "7", "8", "9", "'M'"}}}},
      {"get key mapping",
       [&](ProfileStore& s) { s.GetKeyMapping(2, 0, 4, mappingRead); },
       {{"SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?", {"2", "0", "4"}}}},
      {"list key mappings",
       [&](ProfileStore& s) { s.ListKeyMappings(2, 0, mappings); },
       {{"SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?", {"2", "0"}}}},
      {"clear profile mappings",
       [](ProfileStore& s) { s.ClearProfileMappings(2); },
       {{"DELETE FROM t_key_macro_data WHERE profile = ?", {"2"}}}},

      // Extra key-function parameters.
      {"add key action data",
       [](ProfileStore& s) { s.AddKeyActionData("D", "P", 9); },
       {{"INSERT INTO t_key_otherdata(macro_desc, param, type) VALUES (?, ?, ?);", {"'D'", "'P'", "9"}}}},
      {"get key action data",
       [&](ProfileStore& s) { s.GetKeyActionData(3, action); },
       {{"SELECT macro_desc, param, type FROM t_key_otherdata WHERE macro_value = ?", {"3"}}}},

      // Macros.
      {"create macro", [](ProfileStore& s) { s.CreateMacro("M"); }, {{kInsertMacro, {"1", "1", "0", "0", "'M'"}}}},
      {"add macro",
       [](ProfileStore& s) {
         s.AddMacro({.macroId = 9, .name = "I", .linkCount = 2, .playTimes = 3, .delayType = 4, .delayTime = 50});
       },
       {{kInsertMacro, {"3", "4", "50", "2", "'I'"}}}},
      {"rename macro",
       [](ProfileStore& s) { s.RenameMacro(7, "R"); },
       {{"UPDATE t_macro_data SET name = ? WHERE macro_id = ?", {"'R'", "7"}}}},
      {"update macro settings",
       [](ProfileStore& s) {
         s.UpdateMacroSettings(
             {.macroId = 7, .name = "X", .linkCount = 1, .playTimes = 3, .delayType = 2, .delayTime = 25});
       },
       {{"UPDATE t_macro_data SET play_times = ?, delay_type = ?, \t\t\t\t\t delay_time = ? WHERE macro_id = ?",
         {"3", "2", "25", "7"}}}},
      {"delete macro",
       [](ProfileStore& s) { s.DeleteMacro(7); },
       {{"DELETE FROM t_macro_data WHERE macro_id = ?", {"7"}},
        {"DELETE FROM t_macrorecord WHERE macro_id = ?", {"7"}},
        {"DELETE FROM t_key_macro_data WHERE macro_type = ? and macro_value = ?", {"3", "7"}}}},
      {"get play times",
       [&](ProfileStore& s) { s.GetPlayTimes(7, playTimes); },
       {{"SELECT play_times FROM t_macro_data WHERE macro_id = ?", {"7"}}}},
      {"get macro",
       [&](ProfileStore& s) { s.GetMacro(7, macroRead); },
       {{"SELECT * FROM t_macro_data WHERE macro_id = ?", {"7"}}}},
      {"list macros", [&](ProfileStore& s) { s.ListMacros(macros); }, {{"SELECT * FROM t_macro_data", {}}}},
      {"add macro step",
       [](ProfileStore& s) {
         s.AddMacroStep({.recordId = 9,
                         .macroId = 7,
                         .type = 2,
                         .recordIndex = 5,
                         .value = 65,
                         .delayTime = 10,
                         .description = "x"});
       },
       {{kInsertMacroStep, {"7", "2", "5", "'x'", "65", "10"}}}},
      {"add macro steps",
       [](ProfileStore& s) {
         std::vector<MacroStep> batch = {
             {.macroId = 7, .type = 2, .recordIndex = 0, .value = 65, .delayTime = 10, .description = "a"},
             {.macroId = 7, .type = 3, .recordIndex = 1, .value = 66, .delayTime = 20, .description = "b"}};
         s.AddMacroSteps(batch);
       },
       {{kInsertMacroStep, {"7", "2", "0", "'a'", "65", "10", "7", "3", "1", "'b'", "66", "20"}}}},
      {"list macro steps", [&](ProfileStore& s) { s.ListMacroSteps(7, steps); }, {{kSelectMacroSteps, {"7"}}}},
      {"delete macro steps",
       [](ProfileStore& s) { s.DeleteMacroSteps(7); },
       {{"DELETE FROM t_macrorecord WHERE macro_id = ?", {"7"}}}},
      {"count playable steps", [](ProfileStore& s) { s.CountPlayableSteps(7); }, {{kSelectMacroSteps, {"7"}}}},

      // Lighting.
      {"count light settings", [](ProfileStore& s) { s.CountLightSettings(1); }, {{kCountLightSettings, {"1"}}}},
      {"add light setting",
       [](ProfileStore& s) {
         s.AddLightSetting({.lightId = 99,
                            .profile = 1,
                            .name = "W",
                            .mode = 2,
                            .brightness = 3,
                            .speed = 4,
                            .direction = 5,
                            .colorful = 6,
                            .colorIndex = 7,
                            .colorValue = 8,
                            .configFunc = 9,
                            .reserved = 10,
                            .status = 11});
       },
       {{kInsertLightSetting, {"1", "'W'", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}}}},
      {"update light setting",
       [](ProfileStore& s) {
         s.UpdateLightSetting(1, 2,
                              {.lightId = 99,
                               .profile = 9,
                               .name = "X",
                               .mode = 99,
                               .brightness = 3,
                               .speed = 4,
                               .direction = 5,
                               .colorful = 6,
                               .colorIndex = 7,
                               .colorValue = 8,
                               .configFunc = 9,
                               .reserved = 10,
                               .status = 11});
       },
       {{"UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, colorindex = ?,\t\t\t "
         "color_value = ?, config_func = ?, reserved = ? WHERE profile = ? AND mode = ?",
         {"3", "4", "5", "6", "7", "8", "9", "10", "1", "2"}}}},
      {"set current light mode",
       [](ProfileStore& s) { s.SetCurrentLightMode(1, 2); },
       {{kClearLightStatus, {"0"}}, {kSetLightStatus, {"1", "1", "2"}}}},
      {"get current light mode",
       [](ProfileStore& s) { s.GetCurrentLightMode(1); },
       {{"SELECT mode FROM t_light_data WHERE profile = ? and status = ?", {"1", "1"}}}},
      {"get light setting",
       [&](ProfileStore& s) { s.GetLightSetting(1, 2, lightRead); },
       {{"SELECT * FROM t_light_data WHERE profile = ? AND mode = ?", {"1", "2"}}}},
      {"list light settings",
       [&](ProfileStore& s) { s.ListLightSettings(1, lights); },
       {{"SELECT * FROM t_light_data WHERE profile = ?", {"1"}}}},
      {"save key colours",
       [](ProfileStore& s) {
         std::vector<KeyColour> batch = {
             {.keyLightId = 9, .profile = 1, .lightId = 128, .keyCode = 4, .keyRgb = 255},
             {.keyLightId = 9, .profile = 1, .lightId = 128, .keyCode = 5, .keyRgb = 65280}};
         s.SaveKeyColours(batch);
       },
       {{kInsertKeyColour, {"1", "128", "4", "255", "1", "128", "5", "65280"}}}},
      {"clear key colours",
       [](ProfileStore& s) { s.ClearKeyColours(); },
       {{"DELETE FROM t_key_light_data WHERE light_id = ?", {"128"}}}},
      {"list key colours",
       [&](ProfileStore& s) { s.ListKeyColours(128, colours); },
       {{"SELECT * FROM t_key_light_data WHERE light_id = ?", {"128"}}}},

      // Music layers.
      {"count music layers", [](ProfileStore& s) { s.CountMusicLayers(); }, {{kCountMusicLayers, {"1"}}}},
      {"add music layer",
       [](ProfileStore& s) { s.AddMusicLayer("L", 17); },
       {{kInsertMusicLayer, {"1", "'L'", "0", "17", "300", "0", "100", "0"}}}},
      {"get music layer",
       [&](ProfileStore& s) { s.GetMusicLayer(1, layerRead); },
       {{"SELECT * FROM t_musiclayer_data WHERE layer_id = ?", {"1"}}}},
      {"update music layer",
       [](ProfileStore& s) {
         s.UpdateMusicLayer({.layerId = 2,
                             .profile = 9,
                             .name = "X",
                             .deviceIndex = 2,
                             .foreMode = 5,
                             .foreAmplitude = 150,
                             .backMode = 3,
                             .backBrightness = 40});
       },
       {{"UPDATE t_musiclayer_data SET deviceindex= ?, foremode= ?, fore_amplitude = ?, backmode= ?, backb_right= ? "
         "WHERE layer_id = ?",
         {"2", "5", "150", "3", "40", "1"}}}},
      {"select music layer",
       [](ProfileStore& s) { s.SelectMusicLayer(); },
       {{kClearMusicSel, {"0", "1"}}, {kSetMusicSel, {"1", "1", "1"}}}},
      {"get selected music layer",
       [](ProfileStore& s) { s.GetSelectedMusicLayer(); },
       {{"SELECT layer_id FROM t_musiclayer_data WHERE profile = ? AND sel = ?", {"1", "1"}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Record(c.run), c.expected) << c.what;
}

TEST_F(StoreSqlText, BatchesRunInOneTransaction) {
  const std::vector<std::string> oneTransaction = {"BEGIN", "END"};
  Record([](ProfileStore& s) {
    std::vector<MacroStep> batch(50, MacroStep{.macroId = 1, .type = 2});
    s.AddMacroSteps(batch);
  });
  EXPECT_EQ(g_executed, oneTransaction);
  Record([](ProfileStore& s) {
    std::vector<KeyColour> batch(50, KeyColour{.profile = 1, .lightId = 128, .keyCode = 4});
    s.SaveKeyColours(batch);
  });
  EXPECT_EQ(g_executed, oneTransaction);
}

TEST_F(StoreSqlText, DefaultRowsOfAFreshDatabase) {
  EXPECT_EQ(Record([](ProfileStore& s) { s.FillDefaultProfiles("P"); }),
            (std::vector<Issued>{
                {kSelectProfiles, {}},
                {kInsertProfile, {"'P 1'", "0", "''", "0"}},
                {kInsertConfig,
                 {"1", "'version'",         "'1.0.1'", "1", "'keyboard_layout'", "'1'", "1", "'fn_layer'",       "'0'",
                  "1", "'lightmode'",       "'1'",     "1", "'sleep_light'",     "'1'", "1", "'userlight'",      "'0'",
                  "1", "'customlight_run'", "'0'",     "1", "'gamemode'",        "'0'", "1", "'disable_alttab'", "'0'",
                  "1", "'disable_altf4'",   "'0'",     "1", "'disable_win'",     "'0'"}},
                {kInsertProfile, {"'P 2'", "0", "''", "0", "'P 3'", "0", "''", "0"}},
                {kClearProfileStatus, {"0"}},
                {kSetProfileStatus, {"1", "1"}},
            }));

  const std::vector<LightModeEntry> modes = {{"S", 1, 0x11}, {"B", 2, 0x13}};
  EXPECT_EQ(Record([&](ProfileStore& s) { s.FillDefaultLighting(modes, 2, 4, 3, 201); }),
            (std::vector<Issued>{
                {kCountLightSettings, {"1"}},
                {kInsertLightSetting, {"1", "'S'", "1", "4", "3", "2", "1", "0", "255", "17", "0", "0",
                                       "1", "'B'", "2", "4", "3", "2", "1", "0", "255", "19", "0", "0"}},
                {kClearLightStatus, {"0"}},
                {kSetLightStatus, {"1", "1", "2"}},
            }));

  EXPECT_EQ(Record([](ProfileStore& s) { s.FillDefaultMusicLayer("L 1", false); }),
            (std::vector<Issued>{
                {kCountMusicLayers, {"1"}},
                {kInsertMusicLayer, {"1", "'L 1'", "0", "1", "300", "0", "100", "0"}},
                {kClearMusicSel, {"0", "1"}},
                {kSetMusicSel, {"1", "1", "1"}},
            }));
}

}  // namespace
}  // namespace keltrane
