// ProfileStore: the one database object of the process, with the lock that
// serialises every read and write of the user's profiles, key mappings, macros
// and lighting.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "model/Records.h"
#include "store/ProfileImport.h"
#include "store/SQLiteDB.h"

namespace keltrane {

// Threads: the window thread and the device worker call these operations at the
// same time. Every public member function takes the store's lock for its whole
// duration (the lock is recursive, so a caller holding Hold() may call them),
// and a multi-statement operation (status flags, the macro delete cascade, batch
// inserts, default rows) is never observed half done. Opening, closing and the
// reset take the lock too, so they may run while the worker is busy.
//
// Crash safety: the file is kept in WAL mode with synchronous NORMAL, and each
// multi-statement change is one transaction, so a crash or power loss loses at
// most the last changes and never leaves half of one. When a commit fails (full
// disk, I/O error) the change is rolled back and the operation reports failure.
//
// Result conventions of the data-access operations:
//   ok    - bool, true when the statement's step returned SQLITE_OK, ROW or DONE;
//   id    - int, the new row's id, 0 on failure (never a stale id);
//   found - bool, true when a row came; the output record is filled only then;
//   count - int, the number of records in the caller's list afterwards. List
//           reads first empty the caller's list; a read that fails half-way
//           keeps the records read so far;
//   value - int, column 0 of the first row, 0 when there is none.
// While no database is open every operation fails this way: false, 0, or an
// empty list. Nothing throws and nothing is shown to the user.
class ProfileStore : private SQLiteDB {
 public:
  // The process-wide store, constructed (closed) on first use and closed at exit.
  static ProfileStore& Instance();

  // A separate store (tests and tools); the program uses Instance().
  ProfileStore() = default;
  ~ProfileStore() override;

  // ---- The database file -------------------------------------------------

  // Opens the database at `path` (UTF-8), creating it with the seventeen schema
  // statements when no file exists there. An existing file is opened without
  // running the schema (unless it holds no table at all, as a creation cut
  // short would leave it). When the store is already open on `path` this
  // succeeds at once; open on another path, that one is closed first.
  // Fails (false, store closed) when `path` is empty (SQLite would open a
  // temporary database there), the folder cannot be written, or the file
  // is not a sound SQLite database (garbage, or damaged pages found by a quick
  // check of the whole file); such a file is never changed or removed here,
  // only ResetDatabase replaces it. A read-only file opens: reads work and
  // every write fails.
  // Creation reports false when a schema statement failed, the connection then
  // stays open and the tables that were made are usable.
  //
  // An existing file is looked at before anything is run on it: a file that
  // is not a sound database, or whose tables are not the model's
  // (HasModelSchema: another program's database at this path), is refused
  // before anything in it changes (no journal-mode switch, no write), and
  // LastOpenFailure() says which.
  bool OpenOrCreate(const std::string& path);

  enum class OpenFailure {
    None,
    NoPath,         // empty path
    CannotOpen,     // the library cannot open or create the file (folder missing, no permission)
    NotADatabase,   // garbage or damaged pages
    ForeignSchema,  // a database, but not with the model's tables
    SchemaFailed,   // a creation whose schema statements failed
  };
  // Why the last OpenOrCreate failed; None after a success.
  OpenFailure LastOpenFailure() const;

  // OpenOrCreate(ModelDatabasePath(dataFolder, modelName)) after creating the
  // "db" folder of `dataFolder` when it is missing. A file there that is
  // refused is left as it is and named on standard error.
  bool OpenModelDatabase(const std::string& dataFolder, const std::string& modelName);

  // Closes the connection and clears the open flag. True when nothing is open
  // afterwards.
  bool CloseDatabase();

  // The open flag: set by a fully successful OpenOrCreate, cleared by
  // CloseDatabase and ResetDatabase.
  bool IsDatabaseOpen() const;

  // True while a connection exists (also after a creation that reported false).
  bool HasConnection() const;

  // UTF-8 path of the last OpenOrCreate; empty before the first.
  std::string DatabasePath() const;

  // The user-confirmed reset of the current model's data: close, delete the
  // file and its -wal/-shm/-journal companions, create a fresh empty database
  // at the same path. Returns the result of the creation; false without a
  // path. The caller then reloads the model, whose pages fill the defaults.
  bool ResetDatabase();

  // Takes the store's lock for a sequence of operations that must not be
  // interleaved with another thread's (the lock is recursive).
  std::unique_lock<std::recursive_mutex> Hold();

  // Runs `sql` on the connection under the lock; the SQLite result code,
  // SQLITE_MISUSE while closed. For maintenance statements and tests only:
  // the data-access operations below use fixed SQL texts.
  int Execute(const char* sql);

  // ---- Profiles (t_profile_data) ----------------------------------------

  // Inserts `profile.name` and `profile.app` with status 0 and type 0 -> id.
  int AddProfile(const ProfileRecord& profile);
  // Deletes the profile's row only; its key mappings stay -> ok.
  bool DeleteProfile(int profileId);
  bool RenameProfile(int profileId, const std::string& name);  // -> ok
  // The application whose focused windows make the profile current (empty: none) -> ok.
  bool SetProfileApp(int profileId, const std::string& app);
  // `name` is emptied first, then filled when the profile exists -> found.
  bool GetProfileName(int profileId, std::string& name);
  // All profiles in table order -> count.
  int ListProfiles(std::vector<ProfileRecord>& profiles);
  // Clears the status of every profile, then sets it on `profileId` -> ok of
  // the second statement.
  bool SetActiveProfile(int profileId);
  // The id of the profile with status 1; 0 when none.
  int GetActiveProfile();

  // ---- Key mappings (t_key_macro_data) ----------------------------------

  // Key code 0: does nothing, returns 0. Otherwise deletes the row of
  // (profile, fn layer, key code); when macro value and macro value 2 are both
  // 0 the key is back to its default function and 0 is returned; otherwise
  // the mapping is inserted -> id. At most one row per key and layer.
  int SaveKeyMapping(const KeyMapping& mapping);
  // The window's way of giving a key a function, all or nothing: as
  // SaveKeyMapping, and with `action` (kinds 8 to 11: a program, a web
  // address, a text, a profile) first adds it as a new t_key_otherdata row of
  // the mapping's kind whose id becomes the mapping's macro value. The
  // parameter row of the function replaced goes with it when no other
  // mapping (a copied profile's) refers to it. -> the new mapping's id; 0 for
  // the key's default function, and 0 with the store unchanged when a write
  // fails.
  int SetKeyFunction(const KeyMapping& mapping, const KeyActionData* action = nullptr);
  bool GetKeyMapping(int profile, int fnLayer, int keyCode, KeyMapping& mapping);    // -> found
  int ListKeyMappings(int profile, int fnLayer, std::vector<KeyMapping>& mappings);  // -> count
  // Deletes every mapping of the profile -> ok (callers may ignore it).
  bool ClearProfileMappings(int profile);

  // ---- Extra key-function parameters (t_key_otherdata) ------------------

  // A new row every time; rows are never updated, and SetKeyFunction deletes
  // one with the last mapping that refers to it -> id.
  int AddKeyActionData(const std::string& description, const std::string& parameter, int type);
  bool GetKeyActionData(int id, KeyActionData& data);  // -> found

  // ---- Macros (t_macro_data, t_macrorecord) -----------------------------

  // A macro with play times 1, delay type 1, delay time 0, link count 0 -> id.
  int CreateMacro(const std::string& name);
  // A macro with the record's play times, delay type and time, link count and name -> id.
  int AddMacro(const MacroRecord& macro);
  bool RenameMacro(int macroId, const std::string& name);  // -> ok
  // Writes play times, delay type and delay time of `macro.macroId` -> ok.
  bool UpdateMacroSettings(const MacroRecord& macro);
  // Deletes the macro; when that succeeded also its steps and every key
  // mapping of any profile and layer that plays it (macro type 3 with this
  // macro id), all under one lock hold -> ok of the last statement; false and
  // nothing deleted when the first delete failed.
  bool DeleteMacro(int macroId);
  bool GetPlayTimes(int macroId, int& playTimes);    // -> found
  bool GetMacro(int macroId, MacroRecord& macro);    // -> found
  int ListMacros(std::vector<MacroRecord>& macros);  // table order -> count
  // Inserts one step (all fields but the record id) -> id.
  int AddMacroStep(const MacroStep& step);
  // Inserts every step in one transaction; a failing row is skipped and the
  // others are committed. The list is consumed (empty afterwards). Returns the
  // number of steps stored: 0 when the commit failed (a full disk).
  int AddMacroSteps(std::vector<MacroStep>& steps);
  // The macro's steps in ascending record index -> count.
  int ListMacroSteps(int macroId, std::vector<MacroStep>& steps);
  bool DeleteMacroSteps(int macroId);  // -> ok
  // Replaces all steps of the macro with `steps` (their macro ids set to
  // `macroId`, record indexes 0, 1, 2 ... in list order), all or nothing:
  // when any row cannot be written the macro keeps the steps it had -> ok.
  bool ReplaceMacroSteps(int macroId, const std::vector<MacroStep>& steps);
  // The number of the macro's steps whose type is not 1.
  int CountPlayableSteps(int macroId);

  // ---- Lighting (t_light_data, t_key_light_data) ------------------------
  // The program passes kGlobalProfile, and kKeyColourGroup + a custom slot for key colours.

  int CountLightSettings(int profile);  // -> value
  // Inserts all fields but the light id -> id.
  int AddLightSetting(const LightSetting& setting);
  // Writes brightness, speed, direction, colorful, colour index, colour value,
  // config func and reserved of the row (profile, mode) -> ok.
  bool UpdateLightSetting(int profile, int mode, const LightSetting& setting);
  // Clears the status of every row of the table (all profiles), then sets it
  // on (profile, mode) -> ok of the second statement.
  bool SetCurrentLightMode(int profile, int mode);
  // The mode of the profile's row with status 1; 0 when none.
  int GetCurrentLightMode(int profile);
  bool GetLightSetting(int profile, int mode, LightSetting& setting);       // -> found
  int ListLightSettings(int profile, std::vector<LightSetting>& settings);  // -> count
  // Inserts every colour (all fields but the id) in one transaction; failing
  // rows are skipped. The list is consumed. Returns the number stored: 0 when
  // the commit failed.
  int SaveKeyColours(std::vector<KeyColour>& colours);
  // Deletes the colours of group `lightId` (kKeyColourGroup + custom slot) -> ok.
  bool ClearKeyColours(int lightId = kKeyColourGroup);
  int ListKeyColours(int lightId, std::vector<KeyColour>& colours);  // -> count

  // ---- Music layers (t_musiclayer_data), profile 1, layer 1 -------------

  int CountMusicLayers();  // rows of profile 1 -> value
  // A layer of profile 1: name, device index 0, `foreMode`, amplitude 300,
  // back mode 0, back brightness 100, not selected -> id.
  int AddMusicLayer(const std::string& name, int foreMode);
  bool GetMusicLayer(int layerId, MusicLayer& layer);  // -> found
  // Writes device index, fore mode, fore amplitude, back mode and back
  // brightness of layer kMusicLayerId (the record's layer id is not used) -> ok.
  bool UpdateMusicLayer(const MusicLayer& layer);
  // Clears `sel` on every layer of profile 1, then sets it on layer 1 -> ok of
  // the second statement.
  bool SelectMusicLayer();
  // The id of profile 1's selected layer; 0 when none.
  int GetSelectedMusicLayer();

  // ---- Default rows of a fresh database --------------------------------
  // Each does nothing and returns 0 when its table already holds rows (or the
  // store is closed); the check and the inserts run under one lock hold.

  // Three profiles "<baseName> 1", "<baseName> 2", "<baseName> 3" (status 0,
  // empty app, type 0); right after the first, the eleven configuration rows;
  // after the third, the first is made active. `baseName` is language text 65
  // (the caller looks it up). Returns the number of profiles inserted.
  int FillDefaultProfiles(const std::string& baseName);

  // One t_light_data row of profile 1 per mode, in list order: the mode's name,
  // number and attribute, `defaultBrightness`, `defaultSpeed`, direction 2 when
  // HasSetBLightSettings(`deviceType`) (0 otherwise), colorful 1, colour index 0, colour
  // value 255, reserved 0, status 0; then `defaultMode` becomes the current
  // mode. Returns the number of rows inserted.
  int FillDefaultLighting(const std::vector<LightModeEntry>& modes, int defaultMode, int defaultBrightness,
                          int defaultSpeed, int deviceType);

  // Music layer 1 named `name` (MusicLayerName of language text 101),
  // fore mode 17 for an RGB keyboard and 1 otherwise; then it is selected.
  // Returns the number of layers inserted (1 or 0).
  int FillDefaultMusicLayer(const std::string& name, bool rgbKeyboard);

  // ---- Imports of profile and macro files -------------------------------
  // Each runs in one transaction (a savepoint inside a caller's transaction)
  // under one lock hold: any failure (a row that cannot be written, a full
  // disk, a failed commit) rolls everything back, so the database is exactly
  // as it was, and the result says why. The result's ids and counts are
  // filled only on success.

  // Stores a checked profile file: each of its macros that the database
  // holds with the file's id and the same name is reused, the others are
  // created with their steps numbered 0, 1, 2 ... (link count 0); the
  // mappings go into a new profile named `data.name` with the macro ids
  // relinked (by SaveKeyMapping's rules: key code 0 and default functions
  // get no row), and that profile becomes the active one.
  ImportWrite ImportProfile(const ProfileImport& data);

  // Creates one macro named `macro.macro.name` with its steps numbered 0, 1, 2 ...
  ImportWrite ImportMacro(const ImportedMacro& macro);

 private:
  // Both guarded by m_lock.
  mutable std::recursive_mutex m_lock;
  std::string m_path;
  bool m_isOpen = false;
  OpenFailure m_openFailure = OpenFailure::None;
};

}  // namespace keltrane
