// The model database file: where it lives, the statements that create its
// tables and indexes, and its removal by the reset.
#include "store/DatabaseFile.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <vector>

#include "app/AppState.h"
#include "platform/Paths.h"
#include "store/SQLiteDB.h"
#include "store/SQLiteStatement.h"

namespace keltrane {

namespace {
constexpr const char* kDatabaseFolder = "db/";
constexpr const char* kDatabaseSuffix = "_data_v1.db";
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// True when nothing is at `path` afterwards.
bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}
}  // namespace

const std::array<const char*, kSchemaStatementCount>& SchemaStatements()
{
    static const std::array<const char*, kSchemaStatementCount> statements = {
        "CREATE TABLE IF NOT EXISTS t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  profile INTEGER, key TEXT, value TEXT)",
        "CREATE TABLE IF NOT EXISTS t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  name TEXT, status INTEGER, app TEXT, type INTEGER)",
        "CREATE INDEX IF NOT EXISTS profileindex ON t_profile_data(profile)",
        "CREATE TABLE IF NOT EXISTS t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\tprofile INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, \t\t\t\t\t\t\t\tmacro_type INTEGER, macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)",
        "CREATE INDEX IF NOT EXISTS keyindex ON t_key_macro_data(key_id)",
        "CREATE TABLE IF NOT EXISTS t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_desc TEXT, param TEXT, type INTEGER)",
        "CREATE INDEX IF NOT EXISTS otheridindex ON t_key_otherdata(macro_value)",
        "CREATE TABLE IF NOT EXISTS t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  play_times INTEGER, delay_type INTEGER, delay_time INTEGER, link_count INTEGER, name TEXT)",
        "CREATE INDEX IF NOT EXISTS macroidindex ON t_macro_data(macro_id)",
        "CREATE TABLE IF NOT EXISTS t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_id INTEGER, type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER)",
        "CREATE INDEX IF NOT EXISTS macrorecordindex ON t_macrorecord(record_id)",
        "CREATE TABLE IF NOT EXISTS t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t\t\t  profile INTEGER, name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, \t\t\t\t\t\t\t\t\t\tdirection INTEGER, colorful INTEGER, colorindex INTEGER, \t\t\t\t\t\t\t\t\t\tcolor_value INTEGER, config_func INTEGER, reserved INTEGER, status INTEGER)",
        "CREATE INDEX IF NOT EXISTS lightindex ON t_light_data(light_id)",
        "CREATE TABLE IF NOT EXISTS t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)",
        "CREATE INDEX IF NOT EXISTS keylightindex ON t_key_light_data(keylight_id)",
        "CREATE TABLE IF NOT EXISTS t_musiclayer_data(layer_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   profile INTEGER, name TEXT, deviceindex INTEGER, foremode INTEGER, fore_amplitude INTEGER,\t\t\t\t\t\t\t\t   backmode INTEGER, backb_right INTEGER, sel INTEGER)",
        "CREATE INDEX IF NOT EXISTS musiclayerindex ON t_musiclayer_data(layer_id)",
    };
    return statements;
}

namespace {

// Type and column names (tables only) of each schema object by name.
struct SchemaObject {
    std::string type;
    std::vector<std::string> columns;
};
using SchemaMap = std::map<std::string, SchemaObject>;

// The objects of `db` that are not SQLite's own, with their columns. False
// when the schema cannot be read.
bool ReadSchema(SQLiteDB& db, SchemaMap& objects)
{
    objects.clear();
    SQLiteStatement list;
    db.Prepare(list, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW) {
        const char* type = list.ColumnText(0);
        const char* name = list.ColumnText(1);
        objects[name ? name : ""].type = type ? type : "";
    }
    if (rc != SQLITE_DONE)
        return false;
    list.Finalize();
    for (auto& [name, object] : objects) {
        if (object.type != "table")
            continue;
        SQLiteStatement columns;
        db.Prepare(columns, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
        columns.BindText(1, name.c_str(), -1);
        while ((rc = columns.Step()) == SQLITE_ROW) {
            const char* column = columns.ColumnText(0);
            object.columns.emplace_back(column ? column : "");
        }
        if (rc != SQLITE_DONE)
            return false;
    }
    return true;
}

// The words of `text` split at blanks.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return words;
}

// The model schema, read from the text of SchemaStatements() once ("CREATE
// TABLE IF NOT EXISTS name(column TYPE, ...)" and "CREATE INDEX IF NOT EXISTS
// name ON ..."), so the check needs no database of its own.
const SchemaMap& ModelSchema()
{
    static const SchemaMap schema = [] {
        SchemaMap objects;
        for (const std::string sql : SchemaStatements()) {
            const std::size_t open = sql.find('(');
            const std::vector<std::string> head = Words(sql.substr(0, open));
            if (head.size() < 6)
                continue;
            const std::string type = head[1] == "TABLE" ? "table" : "index";
            std::string name = head[5];
            SchemaObject& object = objects[name];
            object.type = type;
            if (type != "table")
                continue;
            const std::string body = sql.substr(open + 1, sql.rfind(')') - open - 1);
            std::size_t start = 0;
            while (start <= body.size()) {
                std::size_t comma = body.find(',', start);
                if (comma == std::string::npos)
                    comma = body.size();
                const std::vector<std::string> words = Words(body.substr(start, comma - start));
                if (!words.empty())
                    object.columns.push_back(words[0]);
                start = comma + 1;
            }
        }
        return objects;
    }();
    return schema;
}

}  // namespace

bool HasModelSchema(SQLiteDB& db)
{
    const SchemaMap& model = ModelSchema();
    SchemaMap objects;
    if (model.empty() || !ReadSchema(db, objects))
        return false;
    for (const auto& [name, object] : objects) {
        const auto it = model.find(name);
        if (it == model.end() || it->second.type != object.type || it->second.columns != object.columns)
            return false;
    }
    return true;
}

std::string ModelDatabasePath(const std::string& dataFolder, const std::string& modelName)
{
    std::string path = dataFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + kDatabaseFolder + platform::SafeFileName(modelName) + kDatabaseSuffix;
}

std::string UserModelDatabasePath(const std::string& modelName)
{
    return ModelDatabasePath(platform::DataFolder(DeviceName()), modelName);
}

bool DeleteDatabaseFiles(const std::string& path)
{
    // Companions first: a crash half-way must not leave a journal beside a new
    // file of the same name.
    bool gone = true;
    for (const char* suffix : kCompanionSuffixes)
        gone = RemoveFile(path + suffix) && gone;
    return RemoveFile(path) && gone;
}

}  // namespace keltrane
