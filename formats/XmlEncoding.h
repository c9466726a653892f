// XmlEncoding: reading XML file bytes as the UTF-8 text kept in memory
// (byte-order marks, declared encodings, NUL removal); the character set
// conversion itself is base/TextCodec.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keltrane::xml {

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

}  // namespace keltrane::xml
