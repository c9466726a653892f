#include "TempDir.h"
#include "platform/PrivateProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace keltrane::platform;
using keltrane::testing::TempDir;

namespace {

std::string Utf16Le(const std::u16string& s, bool bom = true) {
  std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::string Utf16Be(const std::u16string& s) {
  std::string out("\xFE\xFF", 2);
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

}  // namespace

// Every encoding the language files may use gives the same texts.
TEST(PrivateProfile, EncodingsReadTheSameTexts) {
  const std::u16string text16 = u"[KB.DIALOG]\r\n1=Configurações\r\n2=Perfil €\r\n";
  const std::string utf8 = "[KB.DIALOG]\r\n1=Configurações\r\n2=Perfil €\r\n";
  const std::string cp1252 =
      "[KB.DIALOG]\r\n1=Configura\xE7\xF5"
      "es\r\n2=Perfil \x80\r\n";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"utf16le-bom", Utf16Le(text16)},    {"utf16be-bom", Utf16Be(text16)}, {"utf8", utf8},
      {"utf8-bom", "\xEF\xBB\xBF" + utf8}, {"windows-1252", cp1252},
  };
  TempDir tmp;
  for (const auto& c : cases) {
    tmp.Write(c.name, c.bytes);
    EXPECT_EQ(GetPrivateProfileString("KB.DIALOG", "1", tmp / c.name), "Configurações") << c.name;
    EXPECT_EQ(GetPrivateProfileString("KB.DIALOG", "2", tmp / c.name), "Perfil €") << c.name;
  }
}

TEST(PrivateProfile, MissingFileSectionOrKeyGiveEmptyText) {
  TempDir tmp;
  tmp.Write("a.lan", "[KB.DIALOG]\n1=One\n[OTHER]\n2=Two\n");
  EXPECT_EQ(GetPrivateProfileString("KB.DIALOG", "1", tmp / "missing.lan"), "");
  EXPECT_EQ(GetPrivateProfileString("NOPE", "1", tmp / "a.lan"), "");
  EXPECT_EQ(GetPrivateProfileString("KB.DIALOG", "2", tmp / "a.lan"), "") << "key of another section";
  EXPECT_EQ(GetPrivateProfileString("OTHER", "2", tmp / "a.lan"), "Two");
  EXPECT_EQ(GetPrivateProfileString("KB.DIALOG", "1", tmp.path()), "") << "a folder is no file";
}

TEST(PrivateProfile, LineSyntax) {
  TempDir tmp;
  tmp.Write("s.lan",
            "; comment\n"
            "orphan=before any section\n"
            "[ kb.dialog ]\n"
            "  10 =  padded value  \n"
            "11=\"quoted text\"\n"
            "12=a=b\n"
            "13=\n"
            "no equals sign\n"
            "14=first\n"
            "14=second\n"
            "15=last line without newline");
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {{"10", "padded value"}, {"11", "quoted text"},
               {"12", "a=b"},          {"13", ""},
               {"14", "first"},        {"15", "last line without newline"},
               {"orphan", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileString("KB.DIALOG", c.key, tmp / "s.lan"), c.expected) << c.key;
}

TEST(PrivateProfile, LongValuesAreCutAt259CodePoints) {
  TempDir tmp;
  std::string longValue;
  for (int i = 0; i < 300; ++i) longValue += "é";
  tmp.Write("l.lan", "[S]\n1=" + longValue + "\n");
  std::string got = GetPrivateProfileString("S", "1", tmp / "l.lan");
  EXPECT_EQ(got.size(), 259u * 2);
}

TEST(PrivateProfile, BrokenBytesStillYieldReadableEntries) {
  TempDir tmp;
  // Line 2 holds bytes that are no valid UTF-8; lines around it are UTF-8.
  tmp.Write("b.lan", "[S]\n1=Olá\n2=bad \xC3\x28 \xFF\n3=Tchau\n");
  EXPECT_EQ(GetPrivateProfileString("S", "1", tmp / "b.lan"), "Olá");
  EXPECT_EQ(GetPrivateProfileString("S", "3", tmp / "b.lan"), "Tchau");
  EXPECT_FALSE(GetPrivateProfileString("S", "2", tmp / "b.lan").empty());
  // An odd-length UTF-16 file and a lone surrogate do not hide other entries.
  std::u16string t = u"[S]\r\n1=A\xD800\r\n2=B\r\n";
  tmp.Write("odd.lan", Utf16Le(t) + "\x41");
  EXPECT_EQ(GetPrivateProfileString("S", "2", tmp / "odd.lan"), "B");
  EXPECT_EQ(GetPrivateProfileString("S", "1", tmp / "odd.lan"), "A\xEF\xBF\xBD");
}

TEST(PrivateProfile, AnEditedFileIsReadAgainAtTheNextLookup) {
  TempDir tmp;
  tmp.Write("c.lan", "[S]\n1=old\n");
  EXPECT_EQ(GetPrivateProfileString("S", "1", tmp / "c.lan"), "old");
  tmp.Write("c.lan", "[S]\n1=new!\n");
  EXPECT_EQ(GetPrivateProfileString("S", "1", tmp / "c.lan"), "new!");
  // Same size, other content: the modification time tells.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  tmp.Write("c.lan", "[S]\n1=NEW!\n");
  EXPECT_EQ(GetPrivateProfileString("S", "1", tmp / "c.lan"), "NEW!");
  std::filesystem::remove(tmp / "c.lan");
  EXPECT_EQ(GetPrivateProfileString("S", "1", tmp / "c.lan"), "");
}

TEST(PrivateProfile, ConcurrentLookupsAgree) {
  TempDir tmp;
  tmp.Write("t.lan", "[S]\n1=one\n2=two\n");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        if (i % 100 == 0) ClearPrivateProfileCache();
        if (GetPrivateProfileString("S", i % 2 ? "1" : "2", tmp / "t.lan") != (i % 2 ? "one" : "two")) ++wrong;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}
