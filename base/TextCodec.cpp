// Character set conversion between UTF-8 and UTF-16, Latin-1, Windows-1252 and
// the code pages iconv knows.
#include "base/TextCodec.h"

#include <iconv.h>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/Text.h"

namespace keltrane::text {
namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";  // U+FFFD

// Windows-1252 bytes 0x80-0x9F. The five bytes the code page leaves undefined
// map to the C1 control of the same value, as the Windows conversion does.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string NormalisedName(std::string_view name) {
  std::string n;
  for (char c : name)
    if (c != '-' && c != '_' && c != ' ') n.push_back(ToLowerAscii(c));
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
    if (n < 4 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80 || (s[3] & 0xC0) != 0x80) return 0;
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
    case 1:
      return s[0];
    case 2:
      return (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    case 3:
      return (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    default:
      return (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) | (char32_t(s[2] & 0x3F) << 6) |
             (s[3] & 0x3F);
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

}  // namespace

bool AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return true;
}

void AppendLatin1(std::string& out, std::string_view bytes) {
  for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
}

void AppendWindows1252(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? char32_t(kWindows1252High[b - 0x80]) : char32_t(b));
  }
}

// UTF-16 to UTF-8. NUL units are dropped; a lone surrogate becomes U+FFFD.
Utf16Counts AppendUtf16(std::string& out, std::string_view bytes, bool bigEndian) {
  Utf16Counts report;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t units = bytes.size() / 2;
  if (bytes.size() % 2) report.truncated = true;
  auto unit = [&](std::size_t k) -> char16_t {
    return bigEndian ? char16_t((s[2 * k] << 8) | s[2 * k + 1]) : char16_t(s[2 * k] | (s[2 * k + 1] << 8));
  };
  out.reserve(out.size() + units);
  for (std::size_t k = 0; k < units; ++k) {
    char16_t u = unit(k);
    if (u == 0) {
      ++report.nulsRemoved;
    } else if (u >= 0xD800 && u < 0xDC00 && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) < 0xE000) {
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
  return report;
}

// Converts with iconv from the named encoding; a byte that cannot be converted
// becomes U+FFFD. False when iconv does not know the encoding.
bool AppendConverted(std::string& out, std::string_view bytes, const std::string& from, std::size_t& replaced) {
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

namespace {

// Encodes with iconv to the named encoding; unconvertible characters become '?'.
bool EncodeIconv(std::string_view text, const std::string& to, std::string& out, std::size_t& lost) {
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

}  // namespace

EncodingKind ClassifyEncoding(std::string_view name) {
  std::string n = NormalisedName(name);
  if (n == "utf8") return EncodingKind::Utf8;
  if (n == "utf16" || n == "utf16le" || n == "unicode" || n == "ucs2" || n == "ucs2le") return EncodingKind::Utf16Le;
  if (n == "utf16be" || n == "unicodefffe" || n == "ucs2be") return EncodingKind::Utf16Be;
  if (n == "iso88591" || n == "latin1" || n == "l1" || n == "cp819" || n == "isoir100" || n == "iso885911987")
    return EncodingKind::Latin1;
  if (n == "windows1252" || n == "cp1252" || n == "xcp1252" || n == "win1252") return EncodingKind::Windows1252;
  return EncodingKind::Other;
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

bool EncodeFromUtf8(std::string_view text, std::string_view encoding, std::string& out, std::size_t& lost) {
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

}  // namespace keltrane::text
