// Private-profile (INI) reader with encoding detection and a stat-keyed cache.
#include "platform/PrivateProfile.h"

#include "formats/XmlEncoding.h"
#include "platform/FileRead.h"

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <unordered_map>

namespace keltrane::platform {

namespace {

std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string CutToChars(std::string_view s, size_t maxChars) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == maxChars) return std::string(s.substr(0, i));
            ++count;
        }
    }
    return std::string(s);
}

using Section = std::unordered_map<std::string, std::string>;
struct ParsedFile {
    std::unordered_map<std::string, Section> sections;  // lower-case names
};

ParsedFile Parse(const std::string& text) {
    ParsedFile file;
    Section* current = nullptr;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            auto close = line.find(']');
            std::string_view name = line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1);
            current = &file.sections[Lower(Trim(name))];
            continue;
        }
        if (!current) continue;
        auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key = Lower(Trim(line.substr(0, eq)));
        std::string_view value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // The first definition of a key wins, as with the system reader.
        current->emplace(std::move(key), CutToChars(value, kProfileValueMaxChars));
    }
    return file;
}

struct CacheEntry {
    int64_t mtimeNs = 0;
    int64_t size = -1;
    uint64_t inode = 0;
    std::shared_ptr<const ParsedFile> parsed;
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, CacheEntry> g_cache;  // guarded by g_cacheMutex

std::shared_ptr<const ParsedFile> Load(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    int64_t mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(path);
        if (it != g_cache.end() && it->second.mtimeNs == mtimeNs && it->second.size == st.st_size &&
            it->second.inode == st.st_ino)
            return it->second.parsed;
    }
    // A file swapped in since the stat above (even a FIFO or device) is
    // refused or read within the limit; the cache keeps the identity of what
    // was actually read.
    std::string bytes;
    const FileReadResult read = ReadRegularFile(path, kMaxLanguageFileBytes, bytes);
    if (!read.ok()) return nullptr;
    std::shared_ptr<const ParsedFile> parsed;
    try {
        parsed = std::make_shared<const ParsedFile>(Parse(DecodeProfileText(bytes)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::lock_guard lock(g_cacheMutex);
    g_cache[path] = CacheEntry{read.stamp.mtimeNs, read.stamp.size, read.stamp.inode, parsed};
    return parsed;
}

}  // namespace

std::string DecodeProfileText(std::string_view bytes) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        std::string out;
        xml::DecodeReport report;
        xml::AppendUtf16(out, bytes.substr(2), byte(0) == 0xFE, report);
        return out;
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);

    std::string out;
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end;
        std::string clean;
        clean.reserve(line.size());
        for (char c : line)
            if (c != '\0') clean.push_back(c);
        if (xml::IsValidUtf8(clean)) out += clean;
        else xml::AppendWindows1252(out, clean);
    }
    return out;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    const std::string& path) {
    auto file = Load(path);
    if (!file) return {};
    auto s = file->sections.find(Lower(section));
    if (s == file->sections.end()) return {};
    auto k = s->second.find(Lower(key));
    return k == s->second.end() ? std::string() : k->second;
}

void ClearPrivateProfileCache() {
    std::lock_guard lock(g_cacheMutex);
    g_cache.clear();
}

}  // namespace keltrane::platform
