// XmlEncoding: byte-order marks, declared encodings and code-page conversion
// between XML file bytes and the UTF-8 text kept in memory.
#include "formats/XmlEncoding.h"

#include <cstring>

#include "base/Text.h"
#include "base/TextCodec.h"

namespace keltrane::xml {
namespace {

using text::EncodingKind;

// Only this many bytes at the start of a file are searched for a declaration.
constexpr std::size_t kDeclarationWindow = 1024;
// Longest encoding name taken from a declaration.
constexpr std::size_t kMaxEncodingName = 40;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsEncodingNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == ':';
}

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
  if (needle.size() > hay.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && text::ToLowerAscii(hay[i + k]) == needle[k]) ++k;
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

std::string FindDeclaredEncoding(std::string_view head) {
  if (head.size() > kDeclarationWindow) head = head.substr(0, kDeclarationWindow);
  std::size_t s = 0;
  while (s < head.size() && IsSpace(head[s])) ++s;
  if (head.substr(s, 5) == "<?xml") {
    std::size_t end = head.find("?>", s);
    std::string found =
        EncodingOfDeclaration(head.substr(s, end == std::string_view::npos ? std::string_view::npos : end - s));
    if (!found.empty()) return found;
  }
  // HTML: <meta http-equiv="Content-Type" content="text/html; charset=..."> or <meta charset=...>.
  for (std::size_t at = FindNoCase(head, "<meta", 0); at != std::string_view::npos;
       at = FindNoCase(head, "<meta", at + 5)) {
    std::size_t end = head.find('>', at);
    std::string_view tag = head.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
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
    report.replaced += text::AppendSanitisedUtf8(out, body);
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
    const text::Utf16Counts counts = text::AppendUtf16(out, bytes.substr(report.bom ? 2 : 0), be);
    report.nulsRemoved += counts.nulsRemoved;
    report.replaced += counts.replaced;
    report.truncated = report.truncated || counts.truncated;
    return out;
  }

  std::string declared = FindDeclaredEncoding(bytes.substr(0, kDeclarationWindow));
  std::string storage;
  std::string_view body = WithoutNuls(bytes, storage, report.nulsRemoved);
  EncodingKind kind = declared.empty() ? EncodingKind::Other : text::ClassifyEncoding(declared);
  if (!declared.empty()) {
    switch (kind) {
      case EncodingKind::Utf8:
        report.encoding = "UTF-8";
        report.replaced += text::AppendSanitisedUtf8(out, body);
        return out;
      case EncodingKind::Latin1:
        report.encoding = "ISO-8859-1";
        text::AppendLatin1(out, body);
        return out;
      case EncodingKind::Windows1252:
        report.encoding = "Windows-1252";
        text::AppendWindows1252(out, body);
        return out;
      case EncodingKind::Utf16Le:
      case EncodingKind::Utf16Be:
        // The declaration was readable as single bytes, so the file is
        // not UTF-16 whatever it says: detect as if nothing was declared.
        break;
      case EncodingKind::Other:
        if (text::AppendConverted(out, body, declared, report.replaced)) {
          report.encoding = declared;
          return out;
        }
        report.unknownEncoding = true;
        break;
    }
  }
  if (text::IsValidUtf8(body)) {
    report.defaultedUtf8 = true;
    report.encoding = "UTF-8";
    out.append(body);
  } else {
    report.fellBackTo1252 = true;
    report.encoding = "Windows-1252";
    text::AppendWindows1252(out, body);
  }
  return out;
}

}  // namespace keltrane::xml
