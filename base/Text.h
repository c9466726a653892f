// Small ASCII text helpers and the lenient number parsers used for attribute
// and setting values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keltrane::text {

// 'A'..'Z' become 'a'..'z'; every other byte (UTF-8 included) is unchanged.
constexpr char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with ToLowerAscii applied to every byte.
std::string ToLowerAscii(std::string_view text);

// 'a'..'z' become 'A'..'Z'; every other byte is unchanged.
constexpr char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The text with ToUpperAscii applied to every byte.
std::string ToUpperAscii(std::string_view text);

// Whether `a` and `b` are equal when ASCII letters are compared without case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// The text without the blanks (space, tab, CR, LF, VT, FF) at its start and end.
std::string TrimSpace(std::string_view text);

// Decimal conversion: leading blanks (space, tab, CR, LF, VT, FF), an optional
// sign and the leading digits; 0 when there are none. Clamped to the 32-bit range.
std::int32_t ParseDecimal(std::string_view text);

// The value of one hexadecimal digit (either case), or -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal conversion: leading spaces and tabs, an optional "0x"/"0X", then
// the leading hexadecimal digits; 0 when there are none. Clamped to 0xFFFFFFFF.
std::uint32_t ParseHex(std::string_view text);

}  // namespace keltrane::text
