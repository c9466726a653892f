// Profile store benchmark: the cost of saving a key mapping, listing a
// profile's mappings and adding a long macro, each against the same statements
// issued through the raw sqlite3 interface in the same run, and the price of
// the crash-safe synchronous setting.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/DatabaseFile.h"
#include "store/ProfileStore.h"

using namespace keltrane;

namespace {

constexpr int kRounds = 7;  // the median of the rounds is reported
constexpr int kSaves = 2000;
constexpr int kListedMappings = 100;
constexpr int kLists = 2000;
constexpr int kMacroSteps = 1000;
constexpr int kMacros = 20;

// Same SQL texts as the store issues.
constexpr const char* kDeleteMapping =
    "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?";
constexpr const char* kInsertMapping =
    "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc,                     "
    "macro_type, macro_value, macro_value2, macro_value3, macro_desc) \t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?);";
constexpr const char* kSelectMappings = "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?";
constexpr const char* kInsertMacro =
    "INSERT INTO t_macro_data(play_times, delay_type, delay_time, link_count, name) VALUES (?, ?, ?, ?, ?);";
constexpr const char* kInsertStep =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) \t\t\t\t\t "
    "VALUES (?, ?, ?, ?, ?, ?);";

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Microseconds per operation of `body`, which runs `count` operations.
double Time(int count, const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / count;
}

KeyMapping Mapping(int keyCode, int value) {
  return KeyMapping{.profile = 1,
                    .fnLayer = 0,
                    .keyCode = keyCode,
                    .layoutValue = keyCode,
                    .layoutDesc = "Key",
                    .macroType = 2,
                    .macroValue = value,
                    .macroValue2 = 0,
                    .macroValue3 = 0,
                    .macroDesc = "Volume up"};
}

// The raw sqlite3 side: a second database file with the same schema and pragmas.
class Raw {
 public:
  explicit Raw(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &m_db, kOpenOrCreate, nullptr);
    Exec("PRAGMA journal_mode = WAL");
    Exec("PRAGMA synchronous = NORMAL");
    for (const char* sql : SchemaStatements()) Exec(sql);
  }
  ~Raw() { sqlite3_close(m_db); }

  void Exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

  int SaveKeyMapping(const KeyMapping& m) {
    Exec("BEGIN");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(m_db, kDeleteMapping, -1, &s, nullptr);
    sqlite3_bind_int(s, 1, m.profile);
    sqlite3_bind_int(s, 2, m.fnLayer);
    sqlite3_bind_int(s, 3, m.keyCode);
    sqlite3_step(s);
    sqlite3_finalize(s);
    sqlite3_prepare_v2(m_db, kInsertMapping, -1, &s, nullptr);
    sqlite3_bind_int(s, 1, m.profile);
    sqlite3_bind_int(s, 2, m.fnLayer);
    sqlite3_bind_int(s, 3, m.keyCode);
    sqlite3_bind_int(s, 4, m.layoutValue);
    sqlite3_bind_text(s, 5, m.layoutDesc.data(), static_cast<int>(m.layoutDesc.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 6, m.macroType);
    sqlite3_bind_int(s, 7, m.macroValue);
    sqlite3_bind_int(s, 8, m.macroValue2);
    sqlite3_bind_int(s, 9, m.macroValue3);
    sqlite3_bind_text(s, 10, m.macroDesc.data(), static_cast<int>(m.macroDesc.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    Exec("END");
    return rc == SQLITE_DONE ? static_cast<int>(sqlite3_last_insert_rowid(m_db)) : 0;
  }

  int ListKeyMappings(int profile, int layer, std::vector<KeyMapping>& list) {
    list.clear();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(m_db, kSelectMappings, -1, &s, nullptr);
    sqlite3_bind_int(s, 1, profile);
    sqlite3_bind_int(s, 2, layer);
    auto text = [&](int column) {
      const unsigned char* t = sqlite3_column_text(s, column);
      return t != nullptr ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    while (sqlite3_step(s) == SQLITE_ROW) {
      KeyMapping m;
      m.keyId = sqlite3_column_int(s, 0);
      m.profile = sqlite3_column_int(s, 1);
      m.fnLayer = sqlite3_column_int(s, 2);
      m.keyCode = sqlite3_column_int(s, 3);
      m.layoutValue = sqlite3_column_int(s, 4);
      m.layoutDesc = text(5);
      m.macroType = sqlite3_column_int(s, 6);
      m.macroValue = sqlite3_column_int(s, 7);
      m.macroValue2 = sqlite3_column_int(s, 8);
      m.macroValue3 = sqlite3_column_int(s, 9);
      m.macroDesc = text(10);
      list.push_back(std::move(m));
    }
    sqlite3_finalize(s);
    return static_cast<int>(list.size());
  }

  void AddMacro(const std::vector<MacroStep>& steps) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(m_db, kInsertMacro, -1, &s, nullptr);
    sqlite3_bind_int(s, 1, 1);
    sqlite3_bind_int(s, 2, 1);
    sqlite3_bind_int(s, 3, 0);
    sqlite3_bind_int(s, 4, 0);
    sqlite3_bind_text(s, 5, "Macro", -1, SQLITE_STATIC);
    sqlite3_step(s);
    sqlite3_finalize(s);
    const int macro = static_cast<int>(sqlite3_last_insert_rowid(m_db));
    Exec("BEGIN");
    sqlite3_prepare_v2(m_db, kInsertStep, -1, &s, nullptr);
    for (const MacroStep& step : steps) {
      sqlite3_bind_int(s, 1, macro);
      sqlite3_bind_int(s, 2, step.type);
      sqlite3_bind_int(s, 3, step.recordIndex);
      sqlite3_bind_text(s, 4, step.description.data(), static_cast<int>(step.description.size()), SQLITE_STATIC);
      sqlite3_bind_int(s, 5, step.value);
      sqlite3_bind_int(s, 6, step.delayTime);
      sqlite3_step(s);
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
    sqlite3_finalize(s);
    Exec("END");
  }

 private:
  sqlite3* m_db = nullptr;
};

std::vector<MacroStep> MacroSteps(int macroId) {
  std::vector<MacroStep> steps;
  for (int i = 0; i < kMacroSteps; ++i)
    steps.push_back({.macroId = macroId,
                     .type = i % 2 == 0 ? kStepTypeKeyPressed : kStepTypeKeyReleased,
                     .recordIndex = i,
                     .value = 0x41 + i % 26,
                     .delayTime = 20,
                     .description = "A"});
  return steps;
}

void Report(const char* what, double store, double raw) {
  std::printf("%-44s store %9.2f us   raw sqlite3 %9.2f us   ratio %.2fx\n", what, store, raw, store / raw);
}

}  // namespace

int main() {
  const char* base = std::getenv("KELTRANE_BENCH_DIR");
  std::string folder =
      (base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) / "keltrane-store-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/db");
  std::printf("profile store benchmark, SQLite %s, files in %s\n", sqlite3_libversion(), folder.c_str());
  std::printf("median of %d rounds, time per operation\n\n", kRounds);

  ProfileStore store;
  if (!store.OpenOrCreate(ModelDatabasePath(folder, "Store"))) {
    std::printf("cannot create the store database\n");
    return 1;
  }
  Raw raw(ModelDatabasePath(folder, "Raw"));

  // Saving a key mapping: delete + insert, as one transaction on both sides.
  {
    std::vector<double> storeTimes, rawTimes;
    for (int round = 0; round < kRounds; ++round) {
      storeTimes.push_back(Time(kSaves, [&] {
        for (int i = 0; i < kSaves; ++i) store.SaveKeyMapping(Mapping(4 + i % kListedMappings, i + 1));
      }));
      rawTimes.push_back(Time(kSaves, [&] {
        for (int i = 0; i < kSaves; ++i) raw.SaveKeyMapping(Mapping(4 + i % kListedMappings, i + 1));
      }));
    }
    Report("save key mapping (delete + insert)", Median(storeTimes), Median(rawTimes));
  }

  // Listing the 100 mappings the saves left in profile 1.
  {
    std::vector<double> storeTimes, rawTimes;
    std::vector<KeyMapping> list;
    int storeCount = 0, rawCount = 0;
    for (int round = 0; round < kRounds; ++round) {
      storeTimes.push_back(Time(kLists, [&] {
        for (int i = 0; i < kLists; ++i) storeCount = store.ListKeyMappings(1, 0, list);
      }));
      rawTimes.push_back(Time(kLists, [&] {
        for (int i = 0; i < kLists; ++i) rawCount = raw.ListKeyMappings(1, 0, list);
      }));
    }
    Report(("list key mappings (" + std::to_string(storeCount) + " / " + std::to_string(rawCount) + " rows)").c_str(),
           Median(storeTimes), Median(rawTimes));
  }

  // Adding a macro of 1000 steps in one transaction.
  {
    std::vector<double> storeTimes, rawTimes;
    for (int round = 0; round < kRounds; ++round) {
      storeTimes.push_back(Time(kMacros, [&] {
        for (int i = 0; i < kMacros; ++i) {
          std::vector<MacroStep> steps = MacroSteps(store.CreateMacro("Macro"));
          store.AddMacroSteps(steps);
        }
      }));
      rawTimes.push_back(Time(kMacros, [&] {
        for (int i = 0; i < kMacros; ++i) raw.AddMacro(MacroSteps(0));
      }));
    }
    Report("add macro with 1000 steps (one transaction)", Median(storeTimes), Median(rawTimes));
  }

  // The price of crash safety: one save under each setting, same store.
  std::printf("\none key mapping save by the store under each journal setting:\n");
  struct Setting {
    const char* what;
    const char* sql;
  } settings[] = {
      {"WAL, synchronous = NORMAL (as opened)", "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL"},
      {"WAL, synchronous = OFF", "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF"},
      {"rollback journal, synchronous = OFF", "PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF"},
      {"WAL, synchronous = FULL", "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL"},
  };
  // Settings alternate round by round, so a busy moment of the machine does
  // not fall on one setting only.
  constexpr int kSettings = sizeof settings / sizeof settings[0];
  std::vector<double> times[kSettings];
  for (int round = 0; round < kRounds; ++round) {
    for (int s = 0; s < kSettings; ++s) {
      store.Execute(settings[s].sql);
      times[s].push_back(Time(kSaves / 4, [&] {
        for (int i = 0; i < kSaves / 4; ++i) store.SaveKeyMapping(Mapping(4 + i % kListedMappings, i + 1));
      }));
    }
  }
  const double mended = Median(times[0]);
  for (int s = 0; s < kSettings; ++s) {
    const double t = Median(times[s]);
    std::printf("  %-40s %9.2f us   (%.2fx the mended setting)\n", settings[s].what, t, t / mended);
  }

  // Opening an existing file: the open checks the whole file before use.
  store.Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
  const std::string path = store.DatabasePath();
  store.CloseDatabase();
  std::vector<double> opens;
  for (int round = 0; round < kRounds; ++round) {
    opens.push_back(Time(1, [&] {
      store.OpenOrCreate(path);
      store.CloseDatabase();
    }));
  }
  std::printf("\nopen + close of the existing store file (%.0f KiB, with its quick check): %.0f us\n",
              static_cast<double>(std::filesystem::file_size(path)) / 1024.0, Median(opens));

  std::filesystem::remove_all(folder);
  return 0;
}
