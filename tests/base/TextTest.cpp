// Tests of the lenient number parsers, ASCII case folding and the UTF-8 encoder.
#include "base/Text.h"
#include "base/TextCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

using namespace keltrane;

TEST(Text, NumberConversions) {
  struct Dec {
    const char* text;
    int32_t value;
  } decimals[] = {{"201", 201},
                  {"", 0},
                  {"abc", 0},
                  {"12abc", 12},
                  {" 7", 7},
                  {"-3", -3},
                  {"+4", 4},
                  {"99999999999", INT32_MAX},
                  {"-99999999999", INT32_MIN},
                  {"\t\r\n 5", 5},
                  {"-", 0},
                  {"+-5", 0},
                  {"-2147483648", INT32_MIN}};
  for (const auto& d : decimals) EXPECT_EQ(text::ParseDecimal(d.text), d.value) << d.text;

  struct Hex {
    const char* text;
    uint32_t value;
  } hexes[] = {{"1209", 0x1209}, {"0x1209", 0x1209},   {"0X00fF", 0xFF},         {"", 0}, {"0x", 0}, {"zz", 0},
               {"12G4", 0x12},   {"abcdef", 0xABCDEF}, {"123456789", 0xFFFFFFFF}};
  for (const auto& h : hexes) EXPECT_EQ(text::ParseHex(h.text), h.value) << h.text;
}

TEST(Text, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(text::ToLowerAscii("KB.Dialog 1033"), "kb.dialog 1033");
  EXPECT_EQ(text::ToLowerAscii("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89") << "UTF-8 bytes stay as they are";
  EXPECT_EQ(text::ToUpperAscii("vid_1209&pid_0001&mi_01 \xC3\xA9"), "VID_1209&PID_0001&MI_01 \xC3\xA9")
      << "UTF-8 bytes stay as they are";
  EXPECT_TRUE(text::EqualsNoCase("Delta", "DELTA"));
  EXPECT_FALSE(text::EqualsNoCase("Delta", "Delt"));
  EXPECT_FALSE(text::EqualsNoCase("[", "{")) << "only letters fold";
}

TEST(Text, TrimSpaceTakesBlanksFromBothEndsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {" \t\r\n\v\f", ""}, {"  1.0.2\n", "1.0.2"}, {"a b", "a b"}, {"\tabc  def \r\n", "abc  def"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(keltrane::text::TrimSpace(in), out) << '"' << in << '"';
}

TEST(TextCodec, Utf8EncoderRefusesSurrogatesAndOutOfRange) {
  struct Case {
    char32_t cp;
    const char* utf8;  // null: refused
  } cases[] = {{0x41, "A"},       {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"},
               {0xD800, nullptr}, {0xDFFF, nullptr},  {0x110000, nullptr}};
  for (const auto& c : cases) {
    std::string out = "x";
    const bool ok = text::AppendUtf8(out, c.cp);
    EXPECT_EQ(ok, c.utf8 != nullptr) << std::hex << static_cast<uint32_t>(c.cp);
    EXPECT_EQ(out, std::string("x") + (c.utf8 ? c.utf8 : "")) << std::hex << static_cast<uint32_t>(c.cp);
  }
}

TEST(TextCodec, Utf16CountsWhatItDrops) {
  std::string out;
  // "A", NUL, lone high surrogate, "B", then an odd byte.
  const std::string bytes(
      "A\0\0\0\0\xD8"
      "B\0"
      "\x01",
      9);
  const text::Utf16Counts counts = text::AppendUtf16(out, bytes, false);
  EXPECT_EQ(out,
            "A\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(counts.nulsRemoved, 1u);
  EXPECT_EQ(counts.replaced, 1u);
  EXPECT_TRUE(counts.truncated);
}
