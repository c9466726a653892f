// Prints the figures of the bounded imports: the time and transactions of
// importing a 1 MB profile file, and the time and peak memory of refusing
// endless or oversized inputs.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/ProfileFiles.h"
#include "formats/XmlDocument.h"
#include "store/ProfileStore.h"

// The linker routes SQLite's exec and step through these (see CMakeLists.txt),
// so the bench counts the transactions that reach the file: explicit commits
// ("END", "COMMIT", the release of the outermost savepoint) and statements
// that write outside any transaction (each one its own transaction).
extern "C" {
int __real_sqlite3_exec(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
int __real_sqlite3_step(sqlite3_stmt*);

long g_transactions = 0;

int __wrap_sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**), void* arg,
                        char** error) {
    const bool inside = db != nullptr && sqlite3_get_autocommit(db) == 0;
    const int rc = __real_sqlite3_exec(db, sql, callback, arg, error);
    if (inside && rc == SQLITE_OK && sqlite3_get_autocommit(db) != 0 && sql != nullptr &&
        std::strncmp(sql, "ROLLBACK", 8) != 0)
        ++g_transactions;
    return rc;
}

int __wrap_sqlite3_step(sqlite3_stmt* statement) {
    sqlite3* db = statement != nullptr ? sqlite3_db_handle(statement) : nullptr;
    const bool alone = db != nullptr && sqlite3_get_autocommit(db) != 0 && !sqlite3_stmt_readonly(statement);
    const int rc = __real_sqlite3_step(statement);
    if (alone && (rc == SQLITE_DONE || rc == SQLITE_ROW)) ++g_transactions;
    return rc;
}
}

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of this thread: what the import costs, apart from waiting for a
// processor on a busy machine.
double ThreadCpuMilliseconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// About 1 MB: 1024 keys, 70 macros of 200 steps each.
std::string ProfileText() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><profileinfo name=\"Bench\"/><keyitems>";
    for (int key = 1; key <= keltrane::kMaxImportedKeyItems; ++key) {
        text += "<item fn_layer=\"0\" key_code=\"" + std::to_string(key) +
                "\" layout_value=\"1\" layout_desc=\"Key\" macro_type=\"3\" macro_value=\"" +
                std::to_string(500 + key % 70) + "\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"Macro\"/>\r\n";
    }
    text += "</keyitems>\r\n";
    for (int m = 0; m < 70; ++m) {
        text += "<macroinfo name=\"Macro " + std::to_string(m) + "\" macro_id=\"" + std::to_string(500 + m) +
                "\" times=\"1\" type=\"1\" delaytime=\"5\"><macroitems>\r\n";
        for (int s = 0; s < 200; ++s) {
            text += "<item desc=\"Key " + std::to_string(s) + "\" type=\"" + std::to_string(2 + s % 2) +
                    "\" value=\"" + std::to_string(65 + s % 26) + "\" delay_time=\"20\"/>\r\n";
        }
        text += "</macroitems></macroinfo>\r\n";
    }
    return text + "</profile>\r\n";
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("keltrane-import-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "Bench.xml").string();
    std::ofstream(file, std::ios::binary) << ProfileText();

    std::vector<double> times;
    std::vector<double> cpuTimes;
    long transactions = 0;
    for (int run = 0; run < 7; ++run) {
        keltrane::ProfileStore store;
        store.OpenOrCreate((dir / ("target" + std::to_string(run) + ".db")).string());
        const long before = g_transactions;
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMilliseconds();
        const keltrane::ImportResult result = keltrane::ProfileFiles(store).ImportProfile(file, nullptr);
        times.push_back(Milliseconds(Clock::now() - start));
        cpuTimes.push_back(ThreadCpuMilliseconds() - cpuStart);
        transactions = g_transactions - before;
        if (result.id <= 0) std::printf("import failed: %s\n", result.reason.c_str());
    }
    std::vector<double> parses;
    for (int run = 0; run < 7; ++run) {
        keltrane::ProfileImport data;
        std::string reason;
        const auto start = Clock::now();
        keltrane::ParseProfileFile(file, data, reason);
        parses.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(parses.begin(), parses.end());
    std::printf("of which reading and checking the file: median %.1f ms\n", parses[parses.size() / 2]);
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::printf("import of a %.2f MB profile file (1024 keys, 70 macros x 200 steps): median %.1f ms (CPU %.1f ms), "
                "max %.1f ms, %ld transaction(s)\n",
                static_cast<double>(fs::file_size(file)) / 1e6, times[times.size() / 2], cpuTimes[cpuTimes.size() / 2],
                times.back(), transactions);

    // Endless and oversized inputs.
    const std::string fifo = (dir / "fifo.xml").string();
    ::mkfifo(fifo.c_str(), 0600);
    const std::string sparse = (dir / "huge.xml").string();
    if (int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0600); fd >= 0) {
        if (::ftruncate(fd, off_t{4} << 30) != 0) std::printf("cannot make the 4 GiB file\n");
        ::close(fd);
    }
    const std::string grown = (dir / "grown.xml").string();
    std::ofstream(grown, std::ios::binary) << std::string(9u << 20, 'x');
    for (const std::string& path : {std::string("/dev/zero"), std::string("/dev/urandom"), fifo, sparse, grown}) {
        keltrane::ProfileStore store;
        store.OpenOrCreate((dir / "refuse.db").string());
        const long peak = PeakRssKiB();
        const auto start = Clock::now();
        const keltrane::ImportResult result = keltrane::ProfileFiles(store).ImportProfile(path, nullptr);
        const double ms = Milliseconds(Clock::now() - start);
        std::printf("refused %-40s in %6.3f ms, peak RSS +%ld KiB (%s)\n", path.c_str(), ms, PeakRssKiB() - peak,
                    result.reason.c_str());
    }
    fs::remove_all(dir);
    return 0;
}
