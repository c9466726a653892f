// Character set conversion: UTF-8 checks and repair, UTF-16, Latin-1 and
// Windows-1252 to UTF-8, and UTF-8 to any encoding iconv knows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keltrane::text {

// Encodings handled without iconv; everything else goes through iconv by name.
enum class EncodingKind { Utf8, Utf16Le, Utf16Be, Latin1, Windows1252, Other };

// Kind of an encoding name (case-insensitive, '-', '_' and ' ' ignored:
// "UTF-8", "utf8", "UTF-16", "ISO-8859-1", "latin1", "windows-1252", "cp1252" ...).
// "UTF-16" and "unicode" mean little-endian, as files of this program are written.
EncodingKind ClassifyEncoding(std::string_view name);

// Appends the UTF-8 form of a valid code point (not a surrogate, at most
// U+10FFFF) to `out`. Returns false and appends nothing otherwise.
bool AppendUtf8(std::string& out, char32_t cp);

// Whether `bytes` is entirely valid UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Appends `bytes` to `out` with every invalid UTF-8 sequence replaced by U+FFFD;
// returns the number of replacements.
std::size_t AppendSanitisedUtf8(std::string& out, std::string_view bytes);

// Appends ISO-8859-1 bytes as UTF-8.
void AppendLatin1(std::string& out, std::string_view bytes);

// Appends Windows-1252 bytes as UTF-8 (the five unassigned bytes map to the
// C1 control of the same number).
void AppendWindows1252(std::string& out, std::string_view bytes);

// What AppendUtf16 dropped or replaced.
struct Utf16Counts {
  std::size_t nulsRemoved = 0;  // NUL units dropped
  std::size_t replaced = 0;     // lone surrogates replaced by U+FFFD
  bool truncated = false;       // an odd trailing byte was dropped
};

// Appends UTF-16 bytes as UTF-8: NUL units are dropped, a lone surrogate
// becomes U+FFFD, an odd trailing byte is dropped.
Utf16Counts AppendUtf16(std::string& out, std::string_view bytes, bool bigEndian);

// Appends `bytes` converted by iconv from the encoding named `from`; a byte
// that cannot be converted becomes U+FFFD and is counted in `replaced`.
// False (nothing appended) when iconv does not know the encoding.
bool AppendConverted(std::string& out, std::string_view bytes, const std::string& from, std::size_t& replaced);

// Converts UTF-8 `text` to the named encoding (UTF-8 when `encoding` is empty).
// Characters the encoding cannot represent become '?' and are counted in
// `lost`. Returns false only when the encoding is unknown; `out` then holds
// the text unchanged as UTF-8.
bool EncodeFromUtf8(std::string_view text, std::string_view encoding, std::string& out, std::size_t& lost);

}  // namespace keltrane::text
