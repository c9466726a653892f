// ProfileStore: the one database object of the process, with the lock that
// serialises every read and write of the user's profiles, key mappings, macros
// and lighting.
#include "store/ProfileStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "model/DeviceType.h"
#include "model/KeyFunctionType.h"
#include "platform/Paths.h"
#include "store/DatabaseFile.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SQLiteStatement.h"

namespace keltrane {

namespace {

// ---- SQL texts (fixed; parameters are always bound) ------------------------

constexpr const char* kCountSchemaObjects = "SELECT count(*) FROM sqlite_master";

constexpr const char* kInsertConfig = "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);";

constexpr const char* kInsertProfile = "INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);";
constexpr const char* kDeleteProfile = "DELETE FROM t_profile_data WHERE profile = ?";
constexpr const char* kRenameProfile = "UPDATE t_profile_data SET name = ? WHERE profile = ?";
constexpr const char* kSetProfileApp = "UPDATE t_profile_data SET app = ? WHERE profile = ?";
constexpr const char* kSelectProfileName = "SELECT name FROM t_profile_data WHERE profile = ?";
constexpr const char* kSelectProfiles = "SELECT * FROM t_profile_data";
constexpr const char* kClearProfileStatus = "UPDATE t_profile_data SET status = ?";
constexpr const char* kSetProfileStatus = "UPDATE t_profile_data SET status = ? WHERE profile = ?";
constexpr const char* kSelectActiveProfile = "SELECT profile FROM t_profile_data WHERE status = ?";

constexpr const char* kDeleteKeyMapping =
    "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?";
constexpr const char* kInsertKeyMapping =
    "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc,                     "
    "macro_type, macro_value, macro_value2, macro_value3, macro_desc) \t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?);";
constexpr const char* kSelectKeyMapping =
    "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?";
constexpr const char* kSelectKeyMappings = "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?";
constexpr const char* kDeleteProfileMappings = "DELETE FROM t_key_macro_data WHERE profile = ?";
constexpr const char* kDeleteMacroMappings = "DELETE FROM t_key_macro_data WHERE macro_type = ? and macro_value = ?";

constexpr const char* kInsertKeyAction = "INSERT INTO t_key_otherdata(macro_desc, param, type) VALUES (?, ?, ?);";
constexpr const char* kSelectKeyAction = "SELECT macro_desc, param, type FROM t_key_otherdata WHERE macro_value = ?";
// A parameter row, when no mapping of kinds 8 to 11 refers to it any more.
constexpr const char* kDeleteUnusedKeyAction =
    "DELETE FROM t_key_otherdata WHERE macro_value = ? AND NOT EXISTS "
    "(SELECT 1 FROM t_key_macro_data WHERE macro_type BETWEEN 8 AND 11 AND macro_value = ?)";

constexpr const char* kInsertMacro =
    "INSERT INTO t_macro_data(play_times, delay_type, delay_time, link_count, name) VALUES (?, ?, ?, ?, ?);";
constexpr const char* kRenameMacro = "UPDATE t_macro_data SET name = ? WHERE macro_id = ?";
constexpr const char* kUpdateMacroSettings =
    "UPDATE t_macro_data SET play_times = ?, delay_type = ?, \t\t\t\t\t delay_time = ? WHERE macro_id = ?";
constexpr const char* kDeleteMacro = "DELETE FROM t_macro_data WHERE macro_id = ?";
constexpr const char* kSelectPlayTimes = "SELECT play_times FROM t_macro_data WHERE macro_id = ?";
constexpr const char* kSelectMacro = "SELECT * FROM t_macro_data WHERE macro_id = ?";
constexpr const char* kSelectMacros = "SELECT * FROM t_macro_data";
constexpr const char* kInsertMacroStep =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) \t\t\t\t\t "
    "VALUES (?, ?, ?, ?, ?, ?);";
constexpr const char* kSelectMacroSteps = "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC";
constexpr const char* kDeleteMacroSteps = "DELETE FROM t_macrorecord WHERE macro_id = ?";

constexpr const char* kCountLightSettings = "select count(*) FROM t_light_data WHERE profile = ?";
constexpr const char* kInsertLightSetting =
    "INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, \t\t\t\t\t "
    "colorful, colorindex, color_value, config_func, reserved, status) \t\t\t\t\t "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kUpdateLightSetting =
    "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, colorindex = ?,\t\t\t "
    "color_value = ?, config_func = ?, reserved = ? WHERE profile = ? AND mode = ?";
constexpr const char* kClearLightStatus = "UPDATE t_light_data SET status = ?";
constexpr const char* kSetLightStatus = "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?";
constexpr const char* kSelectCurrentLightMode = "SELECT mode FROM t_light_data WHERE profile = ? and status = ?";
constexpr const char* kSelectLightSetting = "SELECT * FROM t_light_data WHERE profile = ? AND mode = ?";
constexpr const char* kSelectLightSettings = "SELECT * FROM t_light_data WHERE profile = ?";
constexpr const char* kInsertKeyColour =
    "INSERT INTO t_key_light_data(profile, light_id, key_code, key_rgb) VALUES (?, ?, ?, ?);";
constexpr const char* kDeleteKeyColours = "DELETE FROM t_key_light_data WHERE light_id = ?";
constexpr const char* kSelectKeyColours = "SELECT * FROM t_key_light_data WHERE light_id = ?";

constexpr const char* kCountMusicLayers = "select count(*) FROM t_musiclayer_data WHERE profile = ?";
constexpr const char* kInsertMusicLayer =
    "INSERT INTO t_musiclayer_data(profile, name, deviceindex, foremode, fore_amplitude, backmode, backb_right, sel) "
    "\t\t\t\t\t\t\t\t\t\t\t\t\tVALUES (?, ?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kSelectMusicLayer = "SELECT * FROM t_musiclayer_data WHERE layer_id = ?";
constexpr const char* kUpdateMusicLayer =
    "UPDATE t_musiclayer_data SET deviceindex= ?, foremode= ?, fore_amplitude = ?, backmode= ?, backb_right= ? "
    "WHERE layer_id = ?";
constexpr const char* kClearMusicLayerSel = "UPDATE t_musiclayer_data SET sel = ? WHERE profile = ?";
constexpr const char* kSetMusicLayerSel = "UPDATE t_musiclayer_data SET sel = ? WHERE profile = ? AND layer_id = ?";
constexpr const char* kSelectSelectedMusicLayer =
    "SELECT layer_id FROM t_musiclayer_data WHERE profile = ? AND sel = ?";

// ---- Fixed values of the rows the program writes ---------------------------

constexpr int kNewMacroPlayTimes = 1;
constexpr int kNewMacroDelayType = 1;
constexpr int kMusicForeAmplitude = 300;
constexpr int kMusicBackBrightness = 100;
constexpr int kMusicForeModeRgb = 17;
constexpr int kMusicForeModePlain = 1;
constexpr int kDefaultColorful = 1;
constexpr int kDefaultColorValue = 255;
constexpr int kDirectionTypedDevice = 2;  // HasSetBLightSettings device types

struct ConfigRow {
  const char* key;
  const char* value;
};
constexpr ConfigRow kDefaultConfigRows[] = {
    {"version", "1.0.1"},    {"keyboard_layout", "1"}, {"fn_layer", "0"},        {"lightmode", "1"},
    {"sleep_light", "1"},    {"userlight", "0"},       {"customlight_run", "0"}, {"gamemode", "0"},
    {"disable_alttab", "0"}, {"disable_altf4", "0"},   {"disable_win", "0"},
};

// ---- Statement helpers ------------------------------------------------------

bool IsOk(int rc) { return rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE; }

std::string Text(const SQLiteStatement& statement, int column) {
  const char* text = statement.ColumnText(column);
  return text != nullptr ? std::string(text) : std::string();
}

int Bind(SQLiteStatement& statement, int index, int value) { return statement.BindInt(index, value); }

int Bind(SQLiteStatement& statement, int index, const std::string& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
  return statement.BindText(index, text.data(), static_cast<int>(text.size()));
}

int Bind(SQLiteStatement& statement, int index, const char* text) { return statement.BindText(index, text, -1); }

void BindAll(SQLiteStatement&, int) {}

template <typename First, typename... Rest>
void BindAll(SQLiteStatement& statement, int index, const First& first, const Rest&... rest) {
  Bind(statement, index, first);
  BindAll(statement, index + 1, rest...);
}

// Prepares `sql` into `statement` and binds `args` in order. A failed prepare
// leaves the statement empty, so the following step reports SQLITE_MISUSE.
template <typename... Args>
void PrepareAndBind(SQLiteDB& db, SQLiteStatement& statement, const char* sql, const Args&... args) {
  db.Prepare(statement, sql);
  BindAll(statement, 1, args...);
}

// One write statement -> its step result.
template <typename... Args>
int StepWrite(SQLiteDB& db, const char* sql, const Args&... args) {
  SQLiteStatement statement;
  PrepareAndBind(db, statement, sql, args...);
  return statement.Step();
}

template <typename... Args>
bool WriteOk(SQLiteDB& db, const char* sql, const Args&... args) {
  return IsOk(StepWrite(db, sql, args...));
}

int LastId(const SQLiteDB& db) { return static_cast<int>(static_cast<uint32_t>(db.LastInsertId())); }

// One insert -> the new id, 0 when the step failed (the connection's last
// insert id would then belong to an earlier row).
template <typename... Args>
int Insert(SQLiteDB& db, const char* sql, const Args&... args) {
  return IsOk(StepWrite(db, sql, args...)) ? LastId(db) : 0;
}

// Column 0 of the first row; 0 when there is none.
template <typename... Args>
int ReadValue(SQLiteDB& db, const char* sql, const Args&... args) {
  SQLiteStatement statement;
  PrepareAndBind(db, statement, sql, args...);
  return statement.Step() == SQLITE_ROW ? statement.ColumnInt(0) : 0;
}

// Empties `list`, then appends one record per row read by `readRow`.
template <typename Record, typename ReadRow, typename... Args>
int ReadList(SQLiteDB& db, std::vector<Record>& list, ReadRow readRow, const char* sql, const Args&... args) {
  list.clear();
  SQLiteStatement statement;
  PrepareAndBind(db, statement, sql, args...);
  while (statement.Step() == SQLITE_ROW) list.push_back(readRow(statement));
  return static_cast<int>(list.size());
}

// Fills `record` from the first row; false when no row came.
template <typename Record, typename ReadRow, typename... Args>
bool ReadOne(SQLiteDB& db, Record& record, ReadRow readRow, const char* sql, const Args&... args) {
  SQLiteStatement statement;
  PrepareAndBind(db, statement, sql, args...);
  if (statement.Step() != SQLITE_ROW) return false;
  record = readRow(statement);
  return true;
}

// ---- Rows by column position (SELECT * reads the columns in table order) ----

ProfileRecord ReadProfile(const SQLiteStatement& s) {
  // profile, name, status, app, type
  ProfileRecord r;
  r.profileId = s.ColumnInt(0);
  r.name = Text(s, 1);
  r.status = s.ColumnInt(2);
  r.app = Text(s, 3);
  r.type = s.ColumnInt(4);
  return r;
}

KeyMapping ReadKeyMapping(const SQLiteStatement& s) {
  KeyMapping r;
  r.keyId = s.ColumnInt(0);
  r.profile = s.ColumnInt(1);
  r.fnLayer = s.ColumnInt(2);
  r.keyCode = s.ColumnInt(3);
  r.layoutValue = s.ColumnInt(4);
  r.layoutDesc = Text(s, 5);
  r.macroType = s.ColumnInt(6);
  r.macroValue = s.ColumnInt(7);
  r.macroValue2 = s.ColumnInt(8);
  r.macroValue3 = s.ColumnInt(9);
  r.macroDesc = Text(s, 10);
  return r;
}

KeyActionData ReadKeyAction(const SQLiteStatement& s) {
  // macro_desc, param, type
  KeyActionData r;
  r.description = Text(s, 0);
  r.parameter = Text(s, 1);
  r.type = s.ColumnInt(2);
  return r;
}

MacroRecord ReadMacro(const SQLiteStatement& s) {
  // macro_id, play_times, delay_type, delay_time, link_count, name
  MacroRecord r;
  r.macroId = s.ColumnInt(0);
  r.playTimes = s.ColumnInt(1);
  r.delayType = s.ColumnInt(2);
  r.delayTime = s.ColumnInt(3);
  r.linkCount = s.ColumnInt(4);
  r.name = Text(s, 5);
  return r;
}

MacroStep ReadMacroStep(const SQLiteStatement& s) {
  // record_id, macro_id, type, record_index, desc, value, delay_time
  MacroStep r;
  r.recordId = s.ColumnInt(0);
  r.macroId = s.ColumnInt(1);
  r.type = s.ColumnInt(2);
  r.recordIndex = s.ColumnInt(3);
  r.description = Text(s, 4);
  r.value = s.ColumnInt(5);
  r.delayTime = s.ColumnInt(6);
  return r;
}

LightSetting ReadLightSetting(const SQLiteStatement& s) {
  LightSetting r;
  r.lightId = s.ColumnInt(0);
  r.profile = s.ColumnInt(1);
  r.name = Text(s, 2);
  r.mode = s.ColumnInt(3);
  r.brightness = s.ColumnInt(4);
  r.speed = s.ColumnInt(5);
  r.direction = s.ColumnInt(6);
  r.colorful = s.ColumnInt(7);
  r.colorIndex = s.ColumnInt(8);
  r.colorValue = s.ColumnInt(9);
  r.configFunc = s.ColumnInt(10);
  r.reserved = s.ColumnInt(11);
  r.status = s.ColumnInt(12);
  return r;
}

KeyColour ReadKeyColour(const SQLiteStatement& s) {
  KeyColour r;
  r.keyLightId = s.ColumnInt(0);
  r.profile = s.ColumnInt(1);
  r.lightId = s.ColumnInt(2);
  r.keyCode = s.ColumnInt(3);
  r.keyRgb = s.ColumnInt(4);
  return r;
}

MusicLayer ReadMusicLayer(const SQLiteStatement& s) {
  MusicLayer r;
  r.layerId = s.ColumnInt(0);
  r.profile = s.ColumnInt(1);
  r.name = Text(s, 2);
  r.deviceIndex = s.ColumnInt(3);
  r.foreMode = s.ColumnInt(4);
  r.foreAmplitude = s.ColumnInt(5);
  r.backMode = s.ColumnInt(6);
  r.backBrightness = s.ColumnInt(7);
  return r;
}

// A transaction around a multi-statement change or a batch, committed when the
// group leaves its scope (there is no rollback: rows that went in stay), so a
// crash never leaves half of it on disk. Inside a transaction the caller
// started it does nothing (an END here would commit the caller's work early).
class WriteGroup {
 public:
  explicit WriteGroup(SQLiteDB& db) {
    if (db.IsOpen() && sqlite3_get_autocommit(db.Handle()) != 0) m_transaction.emplace(&db);
  }

  // Commits now. True when the changes reached the file (or are left to the
  // caller's own transaction); false when the commit failed and they were
  // rolled back, so the operation must not report success.
  bool Commit() { return m_transaction ? m_transaction->Commit() : true; }

 private:
  std::optional<SQLiteAutoTransaction> m_transaction;
};

// Inserts every row of `rows` with one statement rewound for each, in one transaction (or the caller's); a row
// that fails is skipped and the others are committed. Consumes `rows`. Returns the number of rows stored: 0 when
// the commit failed (a full disk), which rolls every row back.
template <typename Row, typename Bind>
int InsertBatch(SQLiteDB& db, const char* sql, std::vector<Row>& rows, Bind bind) {
  WriteGroup group(db);
  SQLiteStatement statement;
  db.Prepare(statement, sql);
  int stored = 0;
  for (const Row& row : rows) {
    bind(statement, row);
    if (IsOk(statement.Step())) ++stored;
    statement.Reset();
  }
  statement.Finalize();
  rows.clear();
  return group.Commit() ? stored : 0;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

// ---- The process-wide store and the database file ---------------------------

ProfileStore& ProfileStore::Instance() {
  static ProfileStore store;
  return store;
}

ProfileStore::~ProfileStore() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Close();
}

std::unique_lock<std::recursive_mutex> ProfileStore::Hold() { return std::unique_lock<std::recursive_mutex>(m_lock); }

bool ProfileStore::IsDatabaseOpen() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_isOpen;
}

bool ProfileStore::HasConnection() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return IsOpen();
}

std::string ProfileStore::DatabasePath() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_path;
}

int ProfileStore::Execute(const char* sql) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return SQLiteDB::Execute(sql);
}

bool ProfileStore::OpenOrCreate(const std::string& path) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_isOpen && IsOpen() && path == m_path) return true;
  // Any other connection (another model's file, or a creation that failed
  // half-way) is closed by the open below.
  m_isOpen = false;
  m_path = path;
  m_openFailure = OpenFailure::None;

  SQLiteDB& db = *this;
  if (path.empty()) {
    // The null path of this interface: SQLite would open a private
    // temporary database, and every change would vanish at the close.
    db.Close();
    m_openFailure = OpenFailure::NoPath;
    return false;
  }
  bool runSchema = false;
  if (FileExists(path)) {
    // The file is looked at before anything in it may change: a file that
    // is not ours keeps its journal mode and every byte.
    if (!db.Open(path.c_str(), kOpenExisting, false)) {
      m_openFailure = OpenFailure::NotADatabase;
      return false;
    }
    if (!HasModelSchema(db)) {
      db.Close();
      m_openFailure = OpenFailure::ForeignSchema;
      return false;
    }
    db.ApplySettings();
    // A file with no table at all is what a creation cut short (crash or
    // full disk right after the file was made) leaves behind.
    runSchema = ReadValue(db, kCountSchemaObjects) == 0;
  } else {
    if (!db.Open(path.c_str(), kOpenOrCreate)) {
      m_openFailure = OpenFailure::CannotOpen;
      return false;
    }
    runSchema = true;
  }

  bool ok = true;
  if (runSchema) {
    SQLiteAutoTransaction transaction(&db);
    for (const char* sql : SchemaStatements()) {
      if (db.Execute(sql) != SQLITE_OK) ok = false;  // the others still run
    }
    if (!transaction.Commit()) ok = false;
  }
  m_isOpen = ok;
  if (!ok) m_openFailure = OpenFailure::SchemaFailed;
  return ok;
}

ProfileStore::OpenFailure ProfileStore::LastOpenFailure() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_openFailure;
}

bool ProfileStore::OpenModelDatabase(const std::string& dataFolder, const std::string& modelName) {
  const std::string folder = ModelDatabasePath(dataFolder, std::string());
  platform::EnsureDirectory(folder.substr(0, folder.rfind('/')));
  const std::string path = ModelDatabasePath(dataFolder, modelName);
  if (OpenOrCreate(path)) return true;
  const OpenFailure failure = LastOpenFailure();
  if (failure == OpenFailure::ForeignSchema || failure == OpenFailure::NotADatabase) {
    std::fprintf(stderr, "keltrane: %s is not a database of this program or is damaged; it is left as it is\n",
                 path.c_str());
  }
  return false;
}

bool ProfileStore::CloseDatabase() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_isOpen = false;
  return Close();
}

bool ProfileStore::ResetDatabase() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_path.empty()) return false;
  m_isOpen = false;
  Close();
  DeleteDatabaseFiles(m_path);
  return OpenOrCreate(m_path);
}

// ---- Profiles ---------------------------------------------------------------

int ProfileStore::AddProfile(const ProfileRecord& profile) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return Insert(*this, kInsertProfile, profile.name, 0, profile.app, 0);
}

bool ProfileStore::DeleteProfile(int profileId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return WriteOk(*this, kDeleteProfile, profileId);
}

bool ProfileStore::RenameProfile(int profileId, const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return WriteOk(*this, kRenameProfile, name, profileId);
}

bool ProfileStore::SetProfileApp(int profileId, const std::string& app) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return WriteOk(*this, kSetProfileApp, app, profileId);
}

bool ProfileStore::GetProfileName(int profileId, std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  name.clear();
  return ReadOne(
      *this, name, [](const SQLiteStatement& s) { return Text(s, 0); }, kSelectProfileName, profileId);
}

int ProfileStore::ListProfiles(std::vector<ProfileRecord>& profiles) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadList(*this, profiles, ReadProfile, kSelectProfiles);
}

bool ProfileStore::SetActiveProfile(int profileId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  WriteGroup group(*this);
  StepWrite(*this, kClearProfileStatus, 0);
  const bool ok = WriteOk(*this, kSetProfileStatus, 1, profileId);
  return group.Commit() && ok;
}

int ProfileStore::GetActiveProfile() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadValue(*this, kSelectActiveProfile, 1);
}

namespace {

constexpr const char* kImportSavepoint = "SAVEPOINT keltrane_import";
constexpr const char* kImportRelease = "RELEASE keltrane_import";
constexpr const char* kImportRollbackTo = "ROLLBACK TO keltrane_import";
constexpr const char* kRollback = "ROLLBACK";

// An all-or-nothing scope (an import, a key function with its parameter row). A savepoint, so it also nests in a
// transaction the caller holds; outside one, its release is the commit.
// Everything is rolled back unless Release() succeeded.
class AllOrNothingScope {
 public:
  explicit AllOrNothingScope(SQLiteDB& db) : m_db(db) {
    m_outermost = sqlite3_get_autocommit(db.Handle()) != 0;
    m_started = db.Execute(kImportSavepoint) == SQLITE_OK;
  }
  ~AllOrNothingScope() {
    if (m_started && !m_released) Abandon();
  }
  AllOrNothingScope(const AllOrNothingScope&) = delete;
  AllOrNothingScope& operator=(const AllOrNothingScope&) = delete;

  bool Started() const { return m_started; }

  // Commits (or, nested, hands the changes to the caller's transaction).
  bool Release() {
    if (m_db.Execute(kImportRelease) == SQLITE_OK) {
      m_released = true;
      return true;
    }
    Abandon();
    return false;
  }

 private:
  void Abandon() {
    m_released = true;
    // A full disk or I/O error may already have made SQLite roll the
    // whole transaction back; then there is nothing left to undo.
    if (sqlite3_get_autocommit(m_db.Handle()) != 0) return;
    if (m_outermost) {
      m_db.Execute(kRollback);
    } else if (m_db.Execute(kImportRollbackTo) == SQLITE_OK) {
      m_db.Execute(kImportRelease);
    }
  }

  SQLiteDB& m_db;
  bool m_outermost = false;
  bool m_started = false;
  bool m_released = false;
};

}  // namespace

// ---- Key mappings -----------------------------------------------------------

int ProfileStore::SaveKeyMapping(const KeyMapping& m) {
  if (m.keyCode == 0) return 0;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  WriteGroup group(*this);
  StepWrite(*this, kDeleteKeyMapping, m.profile, m.fnLayer, m.keyCode);
  if (m.macroValue == 0 && m.macroValue2 == 0) return 0;  // back to the key's default function: no row
  const int id = Insert(*this, kInsertKeyMapping, m.profile, m.fnLayer, m.keyCode, m.layoutValue, m.layoutDesc,
                        m.macroType, m.macroValue, m.macroValue2, m.macroValue3, m.macroDesc);
  return group.Commit() ? id : 0;
}

int ProfileStore::SetKeyFunction(const KeyMapping& m, const KeyActionData* action) {
  if (m.keyCode == 0) return 0;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  AllOrNothingScope scope(*this);
  if (!scope.Started()) return 0;
  KeyMapping old;
  const bool replaced = ReadOne(*this, old, ReadKeyMapping, kSelectKeyMapping, m.profile, m.fnLayer, m.keyCode);
  if (!IsOk(StepWrite(*this, kDeleteKeyMapping, m.profile, m.fnLayer, m.keyCode))) return 0;
  KeyMapping row = m;
  if (action) {
    row.macroValue = Insert(*this, kInsertKeyAction, action->description, action->parameter, m.macroType);
    if (row.macroValue <= 0) return 0;
  }
  int id = 0;
  if (row.macroValue != 0 || row.macroValue2 != 0) {
    id = Insert(*this, kInsertKeyMapping, row.profile, row.fnLayer, row.keyCode, row.layoutValue, row.layoutDesc,
                row.macroType, row.macroValue, row.macroValue2, row.macroValue3, row.macroDesc);
    if (id <= 0) return 0;
  }
  // The replaced function's parameter row goes with it, unless another mapping (a copied profile's) still uses it.
  if (replaced && IsKeyActionKind(old.macroType) &&
      !IsOk(StepWrite(*this, kDeleteUnusedKeyAction, old.macroValue, old.macroValue)))
    return 0;
  return scope.Release() ? id : 0;
}

bool ProfileStore::GetKeyMapping(int profile, int fnLayer, int keyCode, KeyMapping& mapping) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadOne(*this, mapping, ReadKeyMapping, kSelectKeyMapping, profile, fnLayer, keyCode);
}

int ProfileStore::ListKeyMappings(int profile, int fnLayer, std::vector<KeyMapping>& mappings) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadList(*this, mappings, ReadKeyMapping, kSelectKeyMappings, profile, fnLayer);
}

bool ProfileStore::ClearProfileMappings(int profile) {
  // Taken like every other operation: the worker's read-back and the window
  // thread may both reach the connection at this moment.
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return WriteOk(*this, kDeleteProfileMappings, profile);
}

// ---- Extra key-function parameters -------------------------------------------

int ProfileStore::AddKeyActionData(const std::string& description, const std::string& parameter, int type) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return Insert(*this, kInsertKeyAction, description, parameter, type);
}

bool ProfileStore::GetKeyActionData(int id, KeyActionData& data) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadOne(*this, data, ReadKeyAction, kSelectKeyAction, id);
}

// ---- Macros -----------------------------------------------------------------

int ProfileStore::CreateMacro(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return Insert(*this, kInsertMacro, kNewMacroPlayTimes, kNewMacroDelayType, 0, 0, name);
}

int ProfileStore::AddMacro(const MacroRecord& macro) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return Insert(*this, kInsertMacro, macro.playTimes, macro.delayType, macro.delayTime, macro.linkCount, macro.name);
}

bool ProfileStore::RenameMacro(int macroId, const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return WriteOk(*this, kRenameMacro, name, macroId);
}

bool ProfileStore::UpdateMacroSettings(const MacroRecord& macro) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return WriteOk(*this, kUpdateMacroSettings, macro.playTimes, macro.delayType, macro.delayTime, macro.macroId);
}

bool ProfileStore::DeleteMacro(int macroId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  WriteGroup group(*this);
  if (!WriteOk(*this, kDeleteMacro, macroId)) return false;
  StepWrite(*this, kDeleteMacroSteps, macroId);
  const bool ok = WriteOk(*this, kDeleteMacroMappings, fn::kMacro, macroId);
  return group.Commit() && ok;
}

bool ProfileStore::GetPlayTimes(int macroId, int& playTimes) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadOne(
      *this, playTimes, [](const SQLiteStatement& s) { return s.ColumnInt(0); }, kSelectPlayTimes, macroId);
}

bool ProfileStore::GetMacro(int macroId, MacroRecord& macro) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadOne(*this, macro, ReadMacro, kSelectMacro, macroId);
}

int ProfileStore::ListMacros(std::vector<MacroRecord>& macros) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadList(*this, macros, ReadMacro, kSelectMacros);
}

int ProfileStore::AddMacroStep(const MacroStep& s) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return Insert(*this, kInsertMacroStep, s.macroId, s.type, s.recordIndex, s.description, s.value, s.delayTime);
}

int ProfileStore::AddMacroSteps(std::vector<MacroStep>& steps) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return InsertBatch(*this, kInsertMacroStep, steps, [](SQLiteStatement& statement, const MacroStep& s) {
    BindAll(statement, 1, s.macroId, s.type, s.recordIndex, s.description, s.value, s.delayTime);
  });
}

int ProfileStore::ListMacroSteps(int macroId, std::vector<MacroStep>& steps) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadList(*this, steps, ReadMacroStep, kSelectMacroSteps, macroId);
}

bool ProfileStore::DeleteMacroSteps(int macroId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return WriteOk(*this, kDeleteMacroSteps, macroId);
}

int ProfileStore::CountPlayableSteps(int macroId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  SQLiteStatement statement;
  PrepareAndBind(*this, statement, kSelectMacroSteps, macroId);
  int count = 0;
  while (statement.Step() == SQLITE_ROW) {
    if (statement.ColumnInt(2) != kStepTypeNotPlayable) ++count;
  }
  return count;
}

// ---- Lighting ---------------------------------------------------------------

int ProfileStore::CountLightSettings(int profile) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadValue(*this, kCountLightSettings, profile);
}

int ProfileStore::AddLightSetting(const LightSetting& l) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return Insert(*this, kInsertLightSetting, l.profile, l.name, l.mode, l.brightness, l.speed, l.direction, l.colorful,
                l.colorIndex, l.colorValue, l.configFunc, l.reserved, l.status);
}

bool ProfileStore::UpdateLightSetting(int profile, int mode, const LightSetting& l) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return WriteOk(*this, kUpdateLightSetting, l.brightness, l.speed, l.direction, l.colorful, l.colorIndex, l.colorValue,
                 l.configFunc, l.reserved, profile, mode);
}

bool ProfileStore::SetCurrentLightMode(int profile, int mode) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  WriteGroup group(*this);
  StepWrite(*this, kClearLightStatus, 0);
  const bool ok = WriteOk(*this, kSetLightStatus, 1, profile, mode);
  return group.Commit() && ok;
}

int ProfileStore::GetCurrentLightMode(int profile) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadValue(*this, kSelectCurrentLightMode, profile, 1);
}

bool ProfileStore::GetLightSetting(int profile, int mode, LightSetting& setting) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadOne(*this, setting, ReadLightSetting, kSelectLightSetting, profile, mode);
}

int ProfileStore::ListLightSettings(int profile, std::vector<LightSetting>& settings) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadList(*this, settings, ReadLightSetting, kSelectLightSettings, profile);
}

int ProfileStore::SaveKeyColours(std::vector<KeyColour>& colours) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return InsertBatch(*this, kInsertKeyColour, colours, [](SQLiteStatement& statement, const KeyColour& c) {
    BindAll(statement, 1, c.profile, c.lightId, c.keyCode, c.keyRgb);
  });
}

bool ProfileStore::ClearKeyColours(int lightId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return WriteOk(*this, kDeleteKeyColours, lightId);
}

int ProfileStore::ListKeyColours(int lightId, std::vector<KeyColour>& colours) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadList(*this, colours, ReadKeyColour, kSelectKeyColours, lightId);
}

// ---- Music layers -------------------------------------------------------------

int ProfileStore::CountMusicLayers() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadValue(*this, kCountMusicLayers, kGlobalProfile);
}

int ProfileStore::AddMusicLayer(const std::string& name, int foreMode) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return Insert(*this, kInsertMusicLayer, kGlobalProfile, name, 0, foreMode, kMusicForeAmplitude, 0,
                kMusicBackBrightness, 0);
}

bool ProfileStore::GetMusicLayer(int layerId, MusicLayer& layer) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadOne(*this, layer, ReadMusicLayer, kSelectMusicLayer, layerId);
}

bool ProfileStore::UpdateMusicLayer(const MusicLayer& l) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return WriteOk(*this, kUpdateMusicLayer, l.deviceIndex, l.foreMode, l.foreAmplitude, l.backMode, l.backBrightness,
                 kMusicLayerId);
}

bool ProfileStore::SelectMusicLayer() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  WriteGroup group(*this);
  StepWrite(*this, kClearMusicLayerSel, 0, kGlobalProfile);
  const bool ok = WriteOk(*this, kSetMusicLayerSel, 1, kGlobalProfile, kMusicLayerId);
  return group.Commit() && ok;
}

int ProfileStore::GetSelectedMusicLayer() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return ReadValue(*this, kSelectSelectedMusicLayer, kGlobalProfile, 1);
}

// ---- Default rows -------------------------------------------------------------

int ProfileStore::FillDefaultProfiles(const std::string& baseName) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<ProfileRecord> existing;
  if (!IsOpen() || ListProfiles(existing) != 0) return 0;
  // One transaction: a crash leaves either no default rows or all of them.
  WriteGroup group(*this);
  int inserted = 0;
  int firstId = 0;
  for (int number = 1; number <= 3; ++number) {
    ProfileRecord profile;
    profile.name = baseName + " " + std::to_string(number);
    const int id = AddProfile(profile);
    if (id == 0) continue;
    ++inserted;
    if (number == 1) {
      firstId = id;
      for (const ConfigRow& row : kDefaultConfigRows)
        StepWrite(*this, kInsertConfig, kGlobalProfile, row.key, row.value);
    }
  }
  if (firstId != 0) SetActiveProfile(firstId);
  return group.Commit() ? inserted : 0;
}

int ProfileStore::FillDefaultLighting(const std::vector<LightModeEntry>& modes, int defaultMode, int defaultBrightness,
                                      int defaultSpeed, int deviceType) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!IsOpen() || CountLightSettings(kGlobalProfile) != 0) return 0;
  WriteGroup group(*this);
  const bool typed = HasSetBLightSettings(deviceType);
  int inserted = 0;
  for (const LightModeEntry& mode : modes) {
    LightSetting setting;
    setting.profile = kGlobalProfile;
    setting.name = mode.name;
    setting.mode = mode.mode;
    setting.brightness = defaultBrightness;
    setting.speed = defaultSpeed;
    setting.direction = typed ? kDirectionTypedDevice : 0;
    setting.colorful = kDefaultColorful;
    setting.colorIndex = 0;
    setting.colorValue = kDefaultColorValue;
    setting.configFunc = mode.attribute;
    setting.reserved = 0;
    setting.status = 0;
    if (AddLightSetting(setting) != 0) ++inserted;
  }
  SetCurrentLightMode(kGlobalProfile, defaultMode);
  return group.Commit() ? inserted : 0;
}

int ProfileStore::FillDefaultMusicLayer(const std::string& name, bool rgbKeyboard) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!IsOpen() || CountMusicLayers() != 0) return 0;
  WriteGroup group(*this);
  if (AddMusicLayer(name, rgbKeyboard ? kMusicForeModeRgb : kMusicForeModePlain) == 0) return 0;
  SelectMusicLayer();
  return group.Commit() ? 1 : 0;
}

// ---- Imports ----------------------------------------------------------------

namespace {

// Inserts the macro and its steps (numbered 0, 1, 2 ... in file order) -> the
// new id, 0 when any row failed.
int WriteImportedMacro(SQLiteDB& db, const ImportedMacro& imported, const std::string& name) {
  const MacroRecord& m = imported.macro;
  const int id = Insert(db, kInsertMacro, m.playTimes, m.delayType, m.delayTime, 0, name);
  if (id <= 0) return 0;
  SQLiteStatement statement;
  if (db.Prepare(statement, kInsertMacroStep) != SQLITE_OK) return 0;
  int index = 0;
  for (const MacroStep& s : imported.steps) {
    BindAll(statement, 1, id, s.type, index++, s.description, s.value, s.delayTime);
    if (!IsOk(statement.Step())) return 0;
    statement.Reset();
  }
  return id;
}

}  // namespace

ImportWrite ProfileStore::ImportProfile(const ProfileImport& data) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  ImportWrite out;
  SQLiteDB& db = *this;
  if (!IsOpen()) {
    out.failure = ImportFailure::StoreClosed;
    return out;
  }
  AllOrNothingScope scope(db);
  if (!scope.Started()) {
    out.failure = ImportFailure::WriteFailed;
    return out;
  }
  auto fail = [&out](ImportFailure failure) {
    ImportWrite failed;
    failed.failure = failure;
    out = std::move(failed);
    return out;
  };

  // Macros the database holds with the file's id and name are reused; the
  // database's list is read once, before any is added.
  std::vector<MacroRecord> existing;
  ReadList(db, existing, ReadMacro, kSelectMacros);
  std::unordered_map<int, int> fileToNew;
  for (const ImportedMacro& imported : data.macros) {
    bool matched = false;
    for (const MacroRecord& macro : existing) {
      if (macro.macroId == imported.fileMacroId && macro.name == imported.macro.name) {
        matched = true;
        break;
      }
    }
    if (matched) continue;
    const int id = WriteImportedMacro(db, imported, imported.macro.name);
    if (id <= 0) return fail(ImportFailure::WriteFailed);
    fileToNew[imported.fileMacroId] = id;
    out.createdMacros.emplace_back(id, imported.macro.name);
  }

  const int profileId = Insert(db, kInsertProfile, data.name, 0, "", 0);
  if (profileId <= 0) return fail(ImportFailure::WriteFailed);
  // The same rules as SaveKeyMapping: one row per key and layer, the last
  // of the file's items for it, and none for a key back at its default
  // function. The profile is new, so no row of it needs deleting.
  std::unordered_map<std::int64_t, std::size_t> lastOfKey;
  for (std::size_t i = 0; i < data.mappings.size(); ++i) {
    const KeyMapping& m = data.mappings[i];
    lastOfKey[(static_cast<std::int64_t>(m.fnLayer) << 32) | static_cast<std::uint32_t>(m.keyCode)] = i;
  }
  SQLiteStatement insert;
  if (db.Prepare(insert, kInsertKeyMapping) != SQLITE_OK) return fail(ImportFailure::WriteFailed);
  for (std::size_t i = 0; i < data.mappings.size(); ++i) {
    const KeyMapping& m = data.mappings[i];
    if (m.keyCode == 0 || (m.macroValue == 0 && m.macroValue2 == 0)) continue;
    if (lastOfKey[(static_cast<std::int64_t>(m.fnLayer) << 32) | static_cast<std::uint32_t>(m.keyCode)] != i) continue;
    int macroValue = m.macroValue;
    if (m.macroType == fn::kMacro) {
      const auto it = fileToNew.find(macroValue);
      if (it != fileToNew.end()) macroValue = it->second;
    }
    BindAll(insert, 1, profileId, m.fnLayer, m.keyCode, m.layoutValue, m.layoutDesc, m.macroType, macroValue,
            m.macroValue2, m.macroValue3, m.macroDesc);
    if (!IsOk(insert.Step())) return fail(ImportFailure::WriteFailed);
    insert.Reset();
    ++out.mappingsSaved;
  }
  insert.Finalize();
  if (!IsOk(StepWrite(db, kClearProfileStatus, 0)) || !IsOk(StepWrite(db, kSetProfileStatus, 1, profileId)))
    return fail(ImportFailure::WriteFailed);
  if (!scope.Release()) return fail(ImportFailure::CommitFailed);
  out.id = profileId;
  return out;
}

ImportWrite ProfileStore::ImportMacro(const ImportedMacro& macro) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  ImportWrite out;
  SQLiteDB& db = *this;
  if (!IsOpen()) {
    out.failure = ImportFailure::StoreClosed;
    return out;
  }
  AllOrNothingScope scope(db);
  if (!scope.Started()) {
    out.failure = ImportFailure::WriteFailed;
    return out;
  }
  const int id = WriteImportedMacro(db, macro, macro.macro.name);
  if (id <= 0) {
    out.failure = ImportFailure::WriteFailed;
    return out;
  }
  if (!scope.Release()) {
    out.failure = ImportFailure::CommitFailed;
    return out;
  }
  out.id = id;
  out.createdMacros.emplace_back(id, macro.macro.name);
  return out;
}

bool ProfileStore::ReplaceMacroSteps(int macroId, const std::vector<MacroStep>& steps) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  SQLiteDB& db = *this;
  if (!IsOpen()) return false;
  // The same all-or-nothing scope as an import: a failed insert must not
  // leave the macro with its old steps deleted and only some new ones.
  AllOrNothingScope scope(db);
  if (!scope.Started() || !WriteOk(db, kDeleteMacroSteps, macroId)) return false;
  SQLiteStatement statement;
  if (db.Prepare(statement, kInsertMacroStep) != SQLITE_OK) return false;
  int index = 0;
  for (const MacroStep& s : steps) {
    BindAll(statement, 1, macroId, s.type, index++, s.description, s.value, s.delayTime);
    if (!IsOk(statement.Step())) return false;
    statement.Reset();
  }
  statement.Finalize();
  return scope.Release();
}

const char* DescribeImportFailure(ImportFailure failure) {
  switch (failure) {
    case ImportFailure::None:
      return "imported";
    case ImportFailure::FileUnreadable:
      return "the file cannot be read";
    case ImportFailure::NotWellFormed:
      return "the file is not well-formed XML";
    case ImportFailure::WrongRoot:
      return "the file is not of this kind";
    case ImportFailure::NoMacro:
      return "the file holds no macro";
    case ImportFailure::TooManyItems:
      return "the file holds more items than an import takes";
    case ImportFailure::StoreClosed:
      return "no database is open";
    case ImportFailure::WriteFailed:
      return "the database could not be written (disk full or read-only?)";
    case ImportFailure::CommitFailed:
      return "the database could not commit the import (disk full?)";
  }
  return "unknown failure";
}

}  // namespace keltrane
