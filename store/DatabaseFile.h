// The model database file: where it lives, the statements that create its
// tables and indexes, and its removal by the reset.
#pragma once

#include <array>
#include <string>

namespace keltrane {

inline constexpr int kSchemaStatementCount = 17;

// The seventeen statements that create a fresh database, in the order they run
// (nine tables, eight indexes).
const std::array<const char*, kSchemaStatementCount>& SchemaStatements();

class SQLiteDB;

// True when the open database holds nothing but the model schema: every table,
// index, view and trigger is one that SchemaStatements() creates, and each of
// those tables has its columns in the same order (some may be missing). An
// empty database is the model's too (a creation cut short). Only reads.
bool HasModelSchema(SQLiteDB& db);

// `dataFolder` (with or without a trailing '/') + "db/<modelName>_data_v1.db".
// The model name is used byte for byte (UTF-8), so a name outside ASCII finds
// the same file again; only what could lead out of the folder is replaced
// (platform::SafeFileName).
std::string ModelDatabasePath(const std::string& dataFolder, const std::string& modelName);

// The model's database in the user's data folder: DataFolder(DeviceName()) +
// "db/<modelName>_data_v1.db". The one place that composes the folder.
std::string UserModelDatabasePath(const std::string& modelName);

// Removes the database file at `path` together with its "-wal", "-shm" and
// "-journal" companions (a stale journal must never be applied to a new file
// of the same name). The caller closes the store first. True when none of the
// files exists afterwards.
bool DeleteDatabaseFiles(const std::string& path);

}  // namespace keltrane
