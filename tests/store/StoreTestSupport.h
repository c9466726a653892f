// Helpers shared by the profile store tests: a scratch folder that removes
// itself, and a second, independent connection for looking at the file.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/DatabaseFile.h"

namespace keltrane::testing {

// A fresh folder under the system temp folder, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "keltrane-store-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        m_path = made != nullptr ? made : "";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }

    // "<folder>/db/<model>_data_v1.db", with the db folder made.
    std::string DatabasePath(const std::string& model = "Model") const
    {
        std::filesystem::create_directories(m_path + "/db");
        return ModelDatabasePath(m_path, model);
    }

private:
    std::string m_path;
};

inline bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A plain connection of its own to a database file, for checks that must not
// go through the code under test.
class RawConnection {
public:
    explicit RawConnection(const std::string& path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~RawConnection() { sqlite3_close(m_db); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    sqlite3* Handle() const { return m_db; }

    // Column 0 of every row of `sql` as text ("<null>" for NULL); a single
    // "<error: message>" entry when the statement fails.
    std::vector<std::string> Column(const std::string& sql) const
    {
        std::vector<std::string> values;
        sqlite3_stmt* stmt = nullptr;
        if (m_db == nullptr || sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return {"<error: " + std::string(m_db ? sqlite3_errmsg(m_db) : "closed") + ">"};
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            values.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "<null>");
        }
        if (rc != SQLITE_DONE)
            values.push_back("<error: " + std::string(sqlite3_errmsg(m_db)) + ">");
        sqlite3_finalize(stmt);
        return values;
    }

    // The first value of `sql`, or "" when there is no row.
    std::string Value(const std::string& sql) const
    {
        std::vector<std::string> values = Column(sql);
        return values.empty() ? std::string() : values.front();
    }

    int Exec(const std::string& sql) const { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }

    std::string IntegrityCheck() const { return Value("PRAGMA integrity_check"); }

    // Every row of every table (SQLite's own included), one line per row with
    // the table name first, tables by name and rows by rowid: equal dumps mean
    // equal content.
    std::string DumpAllTables() const
    {
        std::string dump;
        for (const std::string& table : Column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            sqlite3_stmt* stmt = nullptr;
            const std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
            if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
                dump += table + ": <error>\n";
                continue;
            }
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                dump += table;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    const unsigned char* text = sqlite3_column_text(stmt, i);
                    dump += '|';
                    dump += text != nullptr ? reinterpret_cast<const char*>(text) : "<null>";
                }
                dump += '\n';
            }
            sqlite3_finalize(stmt);
        }
        return dump;
    }

private:
    sqlite3* m_db = nullptr;
};

}  // namespace keltrane::testing
