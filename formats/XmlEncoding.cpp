// XmlEncoding: byte-order marks, declared encodings and code-page conversion
// between XML file bytes and the UTF-8 text kept in memory.
#include "formats/XmlEncoding.h"
#include "formats/XmlEntities.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace keltrane::xml {
namespace {

// Only this many bytes at the start of a file are searched for a declaration.
constexpr std::size_t kDeclarationWindow = 1024;
// Longest encoding name taken from a declaration.
constexpr std::size_t kMaxEncodingName = 40;
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";  // U+FFFD

// Windows-1252 bytes 0x80-0x9F. The five bytes the code page leaves undefined
// map to the C1 control of the same value, as the Windows conversion does.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsEncodingNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_' || c == '.' || c == ':';
}

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && Lower(hay[i + k]) == needle[k]) ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

// Reads `= "name"` (quotes optional when `quotesOptional`) starting at `i`.
std::string ReadEncodingValue(std::string_view s, std::size_t i, bool quotesOptional) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i >= s.size() || s[i] != '=') return {};
    ++i;
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        ++i;
    } else if (!quotesOptional) {
        return {};
    }
    std::size_t start = i;
    while (i < s.size() && IsEncodingNameChar(s[i]) && i - start < kMaxEncodingName) ++i;
    return std::string(s.substr(start, i - start));
}

std::string EncodingOfDeclaration(std::string_view decl) {
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    return ReadEncodingValue(decl, at + 8, false);
}

std::string NormalisedName(std::string_view name) {
    std::string n;
    for (char c : name)
        if (c != '-' && c != '_' && c != ' ') n.push_back(Lower(c));
    return n;
}

// Length of the valid UTF-8 sequence at s[0..n), 0 when it is not valid.
std::size_t SequenceLength(const unsigned char* s, std::size_t n) {
    unsigned char c = s[0];
    if (c < 0x80) return 1;
    if (c < 0xC2) return 0;
    if (c < 0xE0) return (n >= 2 && (s[1] & 0xC0) == 0x80) ? 2 : 0;
    if (c < 0xF0) {
        if (n < 3 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80) return 0;
        if (c == 0xE0 && s[1] < 0xA0) return 0;   // overlong
        if (c == 0xED && s[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c < 0xF5) {
        if (n < 4 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80 || (s[3] & 0xC0) != 0x80)
            return 0;
        if (c == 0xF0 && s[1] < 0x90) return 0;   // overlong
        if (c == 0xF4 && s[1] >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

// Number of leading ASCII bytes, eight at a time where possible.
std::size_t AsciiPrefix(const unsigned char* s, std::size_t n) {
    std::size_t i = 0;
    while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ULL) break;
        i += 8;
    }
    while (i < n && s[i] < 0x80) ++i;
    return i;
}

char32_t DecodeValid(const unsigned char* s, std::size_t len) {
    switch (len) {
        case 1: return s[0];
        case 2: return (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
        case 3: return (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
        default:
            return (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) |
                   (char32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    }
}

// Calls f(code point) for each character of UTF-8 `text`; invalid bytes give
// U+FFFD one byte at a time.
template <typename F>
void ForEachCodePoint(std::string_view text, F&& f) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t len = SequenceLength(s + i, n - i);
        if (len == 0) {
            f(char32_t{0xFFFD});
            ++i;
        } else {
            f(DecodeValid(s + i, len));
            i += len;
        }
    }
}

void AppendLatin1(std::string& out, std::string_view bytes) {
    for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
}

}  // namespace

void AppendWindows1252(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? char32_t(kWindows1252High[b - 0x80]) : char32_t(b));
    }
}

// UTF-16 to UTF-8. NUL units are dropped; a lone surrogate becomes U+FFFD.
void AppendUtf16(std::string& out, std::string_view bytes, bool bigEndian, DecodeReport& report) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t units = bytes.size() / 2;
    if (bytes.size() % 2) report.truncated = true;
    auto unit = [&](std::size_t k) -> char16_t {
        return bigEndian ? char16_t((s[2 * k] << 8) | s[2 * k + 1])
                         : char16_t(s[2 * k] | (s[2 * k + 1] << 8));
    };
    out.reserve(out.size() + units);
    for (std::size_t k = 0; k < units; ++k) {
        char16_t u = unit(k);
        if (u == 0) {
            ++report.nulsRemoved;
        } else if (u >= 0xD800 && u < 0xDC00 && k + 1 < units && unit(k + 1) >= 0xDC00 &&
                   unit(k + 1) < 0xE000) {
            char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
            AppendUtf8(out, cp);
            ++k;
        } else if (u >= 0xD800 && u < 0xE000) {
            out.append(kReplacementUtf8);
            ++report.replaced;
        } else {
            AppendUtf8(out, u);
        }
    }
}

namespace {

// Converts with iconv from the named encoding; a byte that cannot be converted
// becomes U+FFFD. False when iconv does not know the encoding.
bool AppendIconv(std::string& out, std::string_view bytes, const std::string& from,
                 std::size_t& replaced) {
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string converted;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[8192];
    for (;;) {
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        std::size_t r = iconv(cd, inLeft ? &in : nullptr, &inLeft, &o, &oLeft);
        int err = errno;
        converted.append(buffer, o - buffer);
        if (r != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) {
                o = buffer;
                oLeft = sizeof buffer;
                iconv(cd, nullptr, nullptr, &o, &oLeft);
                converted.append(buffer, o - buffer);
                break;
            }
            continue;
        }
        if (err == E2BIG) continue;
        if ((err == EILSEQ || err == EINVAL) && inLeft > 0) {
            converted.append(kReplacementUtf8);
            ++replaced;
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        break;
    }
    iconv_close(cd);
    // iconv's UTF-8 output is valid; checked anyway so the text always is.
    if (IsValidUtf8(converted)) {
        out.append(converted);
    } else {
        replaced += AppendSanitisedUtf8(out, converted);
    }
    return true;
}

// Encodes with iconv to the named encoding; unconvertible characters become '?'.
bool EncodeIconv(std::string_view text, const std::string& to, std::string& out,
                 std::size_t& lost) {
    iconv_t cd = iconv_open(to.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char buffer[8192];
    auto convert = [&](char** in, std::size_t* inLeft) -> int {
        for (;;) {
            char* o = buffer;
            std::size_t oLeft = sizeof buffer;
            std::size_t r = iconv(cd, in, inLeft, &o, &oLeft);
            int err = errno;
            out.append(buffer, o - buffer);
            if (r != static_cast<std::size_t>(-1)) return 0;
            if (err != E2BIG) return err;
        }
    };
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        int err = convert(&in, &inLeft);
        if (err == 0) break;
        if (err != EILSEQ && err != EINVAL) break;
        ++lost;
        std::size_t len = SequenceLength(reinterpret_cast<const unsigned char*>(in), inLeft);
        if (len == 0) len = 1;
        in += len;
        inLeft -= len;
        char question[] = "?";
        char* q = question;
        std::size_t qLeft = 1;
        convert(&q, &qLeft);
    }
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, o - buffer);
    iconv_close(cd);
    return true;
}

// `bytes` without NUL bytes. Without any NUL (the usual case) the bytes are
// used in place and `storage` stays empty.
std::string_view WithoutNuls(std::string_view bytes, std::string& storage, std::size_t& removed) {
    const char* nul = static_cast<const char*>(std::memchr(bytes.data(), 0, bytes.size()));
    if (!nul) return bytes;
    storage.reserve(bytes.size());
    std::size_t from = 0;
    while (nul) {
        std::size_t at = static_cast<std::size_t>(nul - bytes.data());
        storage.append(bytes.substr(from, at - from));
        ++removed;
        from = at + 1;
        nul = static_cast<const char*>(std::memchr(bytes.data() + from, 0, bytes.size() - from));
    }
    storage.append(bytes.substr(from));
    return storage;
}

}  // namespace

EncodingKind ClassifyEncoding(std::string_view name) {
    std::string n = NormalisedName(name);
    if (n == "utf8") return EncodingKind::Utf8;
    if (n == "utf16" || n == "utf16le" || n == "unicode" || n == "ucs2" || n == "ucs2le")
        return EncodingKind::Utf16Le;
    if (n == "utf16be" || n == "unicodefffe" || n == "ucs2be") return EncodingKind::Utf16Be;
    if (n == "iso88591" || n == "latin1" || n == "l1" || n == "cp819" || n == "isoir100" ||
        n == "iso885911987")
        return EncodingKind::Latin1;
    if (n == "windows1252" || n == "cp1252" || n == "xcp1252" || n == "win1252")
        return EncodingKind::Windows1252;
    return EncodingKind::Other;
}

std::string FindDeclaredEncoding(std::string_view head) {
    if (head.size() > kDeclarationWindow) head = head.substr(0, kDeclarationWindow);
    std::size_t s = 0;
    while (s < head.size() && IsSpace(head[s])) ++s;
    if (head.substr(s, 5) == "<?xml") {
        std::size_t end = head.find("?>", s);
        std::string found = EncodingOfDeclaration(
            head.substr(s, end == std::string_view::npos ? std::string_view::npos : end - s));
        if (!found.empty()) return found;
    }
    // HTML: <meta http-equiv="Content-Type" content="text/html; charset=..."> or <meta charset=...>.
    for (std::size_t at = FindNoCase(head, "<meta", 0); at != std::string_view::npos;
         at = FindNoCase(head, "<meta", at + 5)) {
        std::size_t end = head.find('>', at);
        std::string_view tag = head.substr(at, end == std::string_view::npos ? std::string_view::npos
                                                                             : end - at);
        std::size_t cs = FindNoCase(tag, "charset", 0);
        if (cs == std::string_view::npos) continue;
        std::string found = ReadEncodingValue(tag, cs + 7, true);
        if (!found.empty()) return found;
    }
    return {};
}

std::string FindXmlDeclarationEncoding(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.substr(0, 5) != "<?xml") return {};
    std::size_t end = text.find("?>");
    if (end == std::string_view::npos) return {};
    return EncodingOfDeclaration(text.substr(0, end));
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        i += AsciiPrefix(s + i, n - i);
        if (i >= n) break;
        std::size_t len = SequenceLength(s + i, n - i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::size_t AppendSanitisedUtf8(std::string& out, std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t replaced = 0;
    std::size_t i = 0;
    std::size_t runStart = 0;
    while (i < n) {
        i += AsciiPrefix(s + i, n - i);
        if (i >= n) break;
        std::size_t len = SequenceLength(s + i, n - i);
        if (len == 0) {
            out.append(bytes.substr(runStart, i - runStart));
            out.append(kReplacementUtf8);
            ++replaced;
            ++i;
            runStart = i;
        } else {
            i += len;
        }
    }
    out.append(bytes.substr(runStart));
    return replaced;
}

std::string DecodeXmlBytes(std::string_view bytes, DecodeReport& report) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::string out;
    out.reserve(n);
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        report.bom = true;
        report.encoding = "UTF-8";
        std::string storage;
        std::string_view body = WithoutNuls(bytes.substr(3), storage, report.nulsRemoved);
        report.replaced += AppendSanitisedUtf8(out, body);
        return out;
    }
    bool le = false;
    bool be = false;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        le = report.bom = true;
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        be = report.bom = true;
    } else if (n >= 4 && b[0] == '<' && b[1] == 0 && b[2] != 0 && b[3] == 0) {
        // No mark, but "<" and the next character as 16-bit little-endian units.
        le = report.sniffedUtf16 = true;
    } else if (n >= 4 && b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] != 0) {
        be = report.sniffedUtf16 = true;
    }
    if (le || be) {
        report.encoding = le ? "UTF-16LE" : "UTF-16BE";
        report.endianSwap = be;
        AppendUtf16(out, bytes.substr(report.bom ? 2 : 0), be, report);
        return out;
    }

    std::string declared = FindDeclaredEncoding(bytes.substr(0, kDeclarationWindow));
    std::string storage;
    std::string_view body = WithoutNuls(bytes, storage, report.nulsRemoved);
    EncodingKind kind = declared.empty() ? EncodingKind::Other : ClassifyEncoding(declared);
    if (!declared.empty()) {
        switch (kind) {
            case EncodingKind::Utf8:
                report.encoding = "UTF-8";
                report.replaced += AppendSanitisedUtf8(out, body);
                return out;
            case EncodingKind::Latin1:
                report.encoding = "ISO-8859-1";
                AppendLatin1(out, body);
                return out;
            case EncodingKind::Windows1252:
                report.encoding = "Windows-1252";
                AppendWindows1252(out, body);
                return out;
            case EncodingKind::Utf16Le:
            case EncodingKind::Utf16Be:
                // The declaration was readable as single bytes, so the file is
                // not UTF-16 whatever it says: detect as if nothing was declared.
                break;
            case EncodingKind::Other:
                if (AppendIconv(out, body, declared, report.replaced)) {
                    report.encoding = declared;
                    return out;
                }
                report.unknownEncoding = true;
                break;
        }
    }
    if (IsValidUtf8(body)) {
        report.defaultedUtf8 = true;
        report.encoding = "UTF-8";
        out.append(body);
    } else {
        report.fellBackTo1252 = true;
        report.encoding = "Windows-1252";
        AppendWindows1252(out, body);
    }
    return out;
}

bool EncodeFromUtf8(std::string_view text, std::string_view encoding, std::string& out,
                    std::size_t& lost) {
    out.clear();
    EncodingKind kind = encoding.empty() ? EncodingKind::Utf8 : ClassifyEncoding(encoding);
    switch (kind) {
        case EncodingKind::Utf8:
            out.assign(text);
            return true;
        case EncodingKind::Utf16Le:
        case EncodingKind::Utf16Be: {
            bool bigEndian = kind == EncodingKind::Utf16Be;
            out.reserve(text.size() * 2);
            auto put = [&](char16_t u) {
                char hi = static_cast<char>(u >> 8);
                char lo = static_cast<char>(u & 0xFF);
                out.push_back(bigEndian ? hi : lo);
                out.push_back(bigEndian ? lo : hi);
            };
            ForEachCodePoint(text, [&](char32_t cp) {
                if (cp >= 0x10000) {
                    put(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
                    put(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
                } else {
                    put(char16_t(cp));
                }
            });
            return true;
        }
        case EncodingKind::Latin1:
            out.reserve(text.size());
            ForEachCodePoint(text, [&](char32_t cp) {
                if (cp <= 0xFF) {
                    out.push_back(static_cast<char>(cp));
                } else {
                    out.push_back('?');
                    ++lost;
                }
            });
            return true;
        case EncodingKind::Windows1252:
            out.reserve(text.size());
            ForEachCodePoint(text, [&](char32_t cp) {
                if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
                    out.push_back(static_cast<char>(cp));
                    return;
                }
                for (int k = 0; k < 32; ++k) {
                    if (kWindows1252High[k] == cp) {
                        out.push_back(static_cast<char>(0x80 + k));
                        return;
                    }
                }
                out.push_back('?');
                ++lost;
            });
            return true;
        case EncodingKind::Other:
            if (EncodeIconv(text, std::string(encoding), out, lost)) return true;
            out.assign(text);
            return false;
    }
    return false;
}

}  // namespace keltrane::xml
