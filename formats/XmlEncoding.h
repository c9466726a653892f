// XmlEncoding: conversion of XML file bytes to and from the UTF-8 text kept in
// memory (byte-order marks, declared encodings, NUL removal, code pages).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keltrane::xml {

// Encodings handled without iconv; everything else goes through iconv by name.
enum class EncodingKind { Utf8, Utf16Le, Utf16Be, Latin1, Windows1252, Other };

// Kind of an encoding name as found in a declaration (case-insensitive:
// "UTF-8", "utf8", "UTF-16", "ISO-8859-1", "latin1", "windows-1252", "cp1252" ...).
// "UTF-16" and "unicode" mean little-endian, as files of this program are written.
EncodingKind ClassifyEncoding(std::string_view name);

// Encoding named by the `encoding` pseudo-attribute of an XML declaration at the
// start of `head`, or by the charset of an HTML meta element within `head`.
// Empty when nothing is declared.
std::string FindDeclaredEncoding(std::string_view head);

// Encoding named by the XML declaration at the very start of `text` (only the
// declaration counts); empty when there is none or it names no encoding.
std::string FindXmlDeclarationEncoding(std::string_view text);

// What DecodeXmlBytes found, for the document's result words.
struct DecodeReport {
    std::string encoding;          // name of the encoding used
    bool bom = false;              // a byte-order mark was skipped
    bool sniffedUtf16 = false;     // UTF-16 recognised from "<" plus NUL without a mark
    bool defaultedUtf8 = false;    // nothing declared: UTF-8 assumed
    bool fellBackTo1252 = false;   // nothing declared and not UTF-8: Windows-1252 used
    bool unknownEncoding = false;  // declared name iconv does not know: treated as undeclared
    bool endianSwap = false;       // big-endian UTF-16 was swapped
    bool truncated = false;        // odd trailing byte of UTF-16 dropped
    std::size_t nulsRemoved = 0;   // NUL bytes (8-bit) or units (UTF-16) dropped
    std::size_t replaced = 0;      // invalid sequences replaced by U+FFFD
};

// Decodes raw file bytes to UTF-8: byte-order mark (EF BB BF, FF FE, FE FF in
// that order), else the encoding declared in the first 1024 bytes, else UTF-8
// when valid and Windows-1252 otherwise. NULs are removed and invalid sequences
// become U+FFFD, so the result is always valid UTF-8.
std::string DecodeXmlBytes(std::string_view bytes, DecodeReport& report);

// Appends `bytes` to `out` with every invalid UTF-8 sequence replaced by U+FFFD;
// returns the number of replacements.
std::size_t AppendSanitisedUtf8(std::string& out, std::string_view bytes);

// Appends Windows-1252 bytes as UTF-8 (the five unassigned bytes map to the
// C1 control of the same number).
void AppendWindows1252(std::string& out, std::string_view bytes);

// Appends UTF-16 bytes as UTF-8: NUL units are dropped (counted in the report),
// a lone surrogate becomes U+FFFD, an odd trailing byte is dropped (truncated).
void AppendUtf16(std::string& out, std::string_view bytes, bool bigEndian, DecodeReport& report);

// Whether `bytes` is entirely valid UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Converts UTF-8 `text` to the named encoding (UTF-8 when `encoding` is empty).
// Characters the encoding cannot represent become '?' and are counted in
// `lost`. Returns false only when the encoding is unknown; `out` then holds
// the text unchanged as UTF-8.
bool EncodeFromUtf8(std::string_view text, std::string_view encoding, std::string& out,
                    std::size_t& lost);

}  // namespace keltrane::xml
