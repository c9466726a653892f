// Tests of XmlDocument: cursor navigation, decoding, entities, well-formedness,
// writing and saving.
#include "formats/XmlDocument.h"
#include "formats/XmlEntities.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace keltrane {
namespace {

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "xml_test_" + std::to_string(::getpid()) + "_" + name;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parses `text` and walks every element with the cursor, writing down each
// element, its attributes and its nesting.
std::string DumpText(const std::string& text) {
  XmlDocument walk;
  walk.SetDocumentText(text);
  std::string out;
  int depth = 0;
  while (true) {
    if (walk.FindElement()) {
      out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + walk.GetTagName();
      for (const auto& name : walk.GetAttributeNames()) out += " " + name + "=[" + walk.GetAttribute(name) + "]";
      out += "\n";
      walk.EnterElement();
      ++depth;
    } else if (walk.LeaveElement()) {
      --depth;
    } else {
      break;
    }
  }
  return out;
}

// Walks on from the cursor to the end of the document: the element at the main
// position, everything inside it, and every later element, noting "^name" for
// each ancestor returned to. Reads through the index the edits maintained.
std::string DumpRest(XmlDocument& doc) {
  std::string out;
  auto note = [&](const std::string& prefix) {
    out += prefix + doc.GetTagName();
    for (const auto& name : doc.GetAttributeNames()) out += " " + name + "=[" + doc.GetAttribute(name) + "]";
    out += "\n";
  };
  bool descend = !doc.GetTagName().empty();
  if (descend) note("");
  while (true) {
    if (descend) doc.EnterElement();
    if (doc.FindElement()) {
      note("");
      descend = true;
    } else if (doc.LeaveElement()) {
      note("^");
      descend = false;
    } else {
      break;
    }
  }
  return out;
}

// ---- navigation ----

TEST(XmlNavigation, FindIsForwardOnlyAndAFailedFindMovesNothing) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText("<r><a n=\"1\"/><b n=\"2\"/></r>"));
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("b"));
  EXPECT_FALSE(doc.FindElement("a"));
  EXPECT_EQ(doc.GetTagName(), "b");
  EXPECT_EQ(doc.GetAttribute("n"), "2");
}

TEST(XmlNavigation, FailedFindWithoutMainPositionLeavesNone) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText("<r><a/></r>"));
  EXPECT_FALSE(doc.FindElement("a"));  // a is not at the top level
  EXPECT_EQ(doc.GetTagName(), "");
  EXPECT_FALSE(doc.EnterElement());
  EXPECT_TRUE(doc.FindElement("r"));
}

TEST(XmlNavigation, RepeatedFindReadsEveryElementOfThatName) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText("<r><i v=\"1\"/><x/><i v=\"2\"/><i v=\"3\"><i v=\"no\"/></i></r>"));
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  std::string seen;
  while (doc.FindElement("i")) seen += doc.GetAttribute("v");
  EXPECT_EQ(seen, "123");
}

TEST(XmlNavigation, NamesMatchExactlyAndCaseSensitively) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText("<r><item/><Item/><it/></r>"));
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_FALSE(doc.FindElement("ite"));
  EXPECT_FALSE(doc.FindElement("ITEM"));
  EXPECT_TRUE(doc.FindElement("Item"));
  EXPECT_TRUE(doc.FindElement("it"));
}

TEST(XmlNavigation, EnterAndLeaveFollowTheCursorRules) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText("<r><a><c/><d/></a><b/></r>"));
  EXPECT_FALSE(doc.EnterElement()) << "no main position";
  EXPECT_FALSE(doc.LeaveElement()) << "no parent position";
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_EQ(doc.GetTagName(), "") << "entering clears the main position";
  ASSERT_TRUE(doc.FindElement("a"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("c"));
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetTagName(), "a") << "the element left becomes the main position";
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_EQ(doc.GetTagName(), "c") << "entering again resumes at the child position";
  EXPECT_TRUE(doc.FindElement("d"));
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_TRUE(doc.FindElement("b")) << "search goes on after the element left";
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetTagName(), "r");
  EXPECT_FALSE(doc.LeaveElement());
}

TEST(XmlNavigation, FindClearsTheChildPosition) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText("<r><a><c/></a><a><d/></a></r>"));
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("a"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("c"));
  ASSERT_TRUE(doc.LeaveElement());
  ASSERT_TRUE(doc.FindElement("a"));
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_EQ(doc.GetTagName(), "");
  EXPECT_TRUE(doc.FindElement("d"));
}

TEST(XmlNavigation, AttributesAreReadFromTheMainPositionOnly) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText("<r v='root' e=\"\" spaced = \"s\" bare><a v=\"child\"/></r>"));
  EXPECT_EQ(doc.GetAttribute("v"), "") << "no main position";
  ASSERT_TRUE(doc.FindElement("r"));
  EXPECT_EQ(doc.GetAttribute("v"), "root");
  EXPECT_EQ(doc.GetAttribute("missing"), "");
  EXPECT_EQ(doc.GetAttribute("e"), "");
  EXPECT_EQ(doc.GetAttribute("spaced"), "s");
  EXPECT_EQ(doc.GetAttribute("bare"), "");
  EXPECT_EQ(doc.GetAttribute("V"), "");
  EXPECT_EQ(doc.GetAttributeNames(), (std::vector<std::string>{"v", "e", "spaced", "bare"}));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("a"));
  EXPECT_EQ(doc.GetAttribute("v"), "child");
}

// ---- well-formedness ----

struct SyntaxCase {
  const char* text;
  bool wellFormed;
  const char* word;  // expected in the result; "" for none
};

class XmlSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(XmlSyntax, FlagsTheProblem) {
  const SyntaxCase& c = GetParam();
  XmlDocument doc;
  EXPECT_EQ(doc.SetDocumentText(c.text), c.wellFormed) << doc.GetResult();
  EXPECT_EQ(doc.IsWellFormed(), c.wellFormed);
  if (*c.word) {
    EXPECT_NE(doc.GetResult().find(c.word), std::string::npos) << doc.GetResult();
  } else {
    EXPECT_EQ(doc.GetResult(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, XmlSyntax,
    ::testing::Values(
        SyntaxCase{"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r>\r\n<!-- c --><r a='1'/><?pi x?>\r\n", true, ""},
        SyntaxCase{"<r><![CDATA[<a></b>]]><!-- <c> --></r>", true, ""},
        SyntaxCase{"<!DOCTYPE r [<!ENTITY x \"]>\"><!-- ]> -->]><r/>", true, ""},
        SyntaxCase{"<r>", false, "unended_start_tag"}, SyntaxCase{"<r><a></r>", false, "unended_start_tag"},
        SyntaxCase{"<r></x></r>", false, "lone_end_tag"}, SyntaxCase{"<r/></r>", false, "lone_end_tag"},
        SyntaxCase{"<r/><s/>", false, "root_has_sibling"}, SyntaxCase{"", false, "no_root_element"},
        SyntaxCase{"<?xml version=\"1.0\"?>\r\n", false, "no_root_element"},
        SyntaxCase{"just text", false, "no_root_element"},
        SyntaxCase{"<?xml version=\"1.0\"", false, "first_tag_syntax"}, SyntaxCase{"< r/>", false, "first_tag_syntax"},
        SyntaxCase{"<r a=\"1", false, "first_tag_syntax"}, SyntaxCase{"<", false, "first_tag_syntax"},
        SyntaxCase{"<r><a b=\"1\"</r>", false, "tag_syntax"}, SyntaxCase{"<r>1 < 2</r>", false, "tag_syntax"},
        SyntaxCase{"<!DOCTYPE r [ <!ENTITY x \"y\"> <r/>", false, "doctype_tag_syntax"},
        SyntaxCase{"<r/><!DOCTYPE r>", false, "doctype_tag_syntax"},
        SyntaxCase{"<!foo><r/>", false, "exclamation_tag_syntax"},
        SyntaxCase{"<r><!- x -></r>", false, "exclamation_tag_syntax"},
        SyntaxCase{"<r><!-- x </r>", false, "comment_tag_syntax"},
        SyntaxCase{"<r><![CDATA[ x </r>", false, "cdata_section_syntax"},
        SyntaxCase{"<![CDATA[x]]><r/>", false, "cdata_section_syntax"}));

TEST(XmlSyntax, IndexIsBuiltAsFarAsItGoes) {
  XmlDocument doc;
  EXPECT_FALSE(doc.SetDocumentText("<r><a v=\"1\"><b/></r><s/>"));
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("a"));
  EXPECT_EQ(doc.GetAttribute("v"), "1");
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_TRUE(doc.FindElement("b"));
  doc.LeaveElement();
  doc.LeaveElement();
  EXPECT_TRUE(doc.FindElement("s"));
}

TEST(XmlSyntax, QuotedGreaterThanDoesNotEndTheTag) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText("<r a=\"x>y\" b='\"/>'><c/></r>"));
  ASSERT_TRUE(doc.FindElement("r"));
  EXPECT_EQ(doc.GetAttribute("a"), "x>y");
  EXPECT_EQ(doc.GetAttribute("b"), "\"/>");
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_TRUE(doc.FindElement("c"));
}

// ---- entity and character references ----

struct EntityCase {
  const char* raw;
  const char* decoded;
};

class XmlEntity : public ::testing::TestWithParam<EntityCase> {};

TEST_P(XmlEntity, DecodesAsExpected) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText(std::string("<r v=\"") + GetParam().raw + "\"/>"));
  ASSERT_TRUE(doc.FindElement("r"));
  EXPECT_EQ(doc.GetAttribute("v"), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, XmlEntity,
    ::testing::Values(EntityCase{"&lt;&amp;&gt;&apos;&quot;", "<&>'\""}, EntityCase{"&#65;&#x42;&#X43;&#0068;", "ABCD"},
                      EntityCase{"&#233;&#x20AC;", "\xC3\xA9\xE2\x82\xAC"},
                      EntityCase{"&#x1F600;&#128512;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
                      EntityCase{"&#x10FFFF;", "\xF4\x8F\xBF\xBF"}, EntityCase{"&#0;", "&#0;"},
                      EntityCase{"&#xD800;&#57343;", "&#xD800;&#57343;"},
                      EntityCase{"&#x110000;&#99999999999999999999;", "&#x110000;&#99999999999999999999;"},
                      EntityCase{"&#;&#x;&#65&#x4G;", "&#;&#x;&#65&#x4G;"},
                      EntityCase{"&oslash;&Oslash;&ugrave;&omega;&Omega;", "\xC3\xB8\xC3\x98\xC3\xB9\xCF\x89\xCE\xA9"},
                      EntityCase{"&delta;&Delta;&icirc;&sup1;", "\xCE\xB4\xCE\x94\xC3\xAE\xC2\xB9"},
                      EntityCase{"&nbsp;&yuml;&fnof;&thetasym;&euro;&diams;",
                                 "\xC2\xA0\xC3\xBF\xC6\x92\xCF\x91\xE2\x82\xAC\xE2\x99\xA6"},
                      EntityCase{"&AMP;&Copy;", "&\xC2\xA9"},
                      EntityCase{"&unknown;&toolongname;", "&unknown;&toolongname;"},
                      EntityCase{"a & b &amp c", "a & b &amp c"}, EntityCase{"&&amp;&", "&&&"},
                      EntityCase{"tail&", "tail&"}));

TEST(XmlEntity, TableHoldsEveryHtml4Name) {
  EXPECT_EQ(xml::NamedEntityCount(), 253u);  // 252 of HTML 4 plus apos
  EXPECT_EQ(xml::LookupNamedEntity("alefsym"), 8501u);
  EXPECT_EQ(xml::LookupNamedEntity("rsaquo"), 8250u);
  EXPECT_EQ(xml::LookupNamedEntity("image"), 8465u);
  EXPECT_EQ(xml::LookupNamedEntity("sigmaf"), 962u);
  EXPECT_EQ(xml::LookupNamedEntity("DELTA"), 0u) << "ambiguous between Delta and delta";
}

// ---- decoding files ----

const std::string kUtf8Document = "<r v=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"><a/></r>";

std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string out;
  for (char c : ascii) {
    out.push_back(bigEndian ? '\0' : c);
    out.push_back(bigEndian ? c : '\0');
  }
  return out;
}

// The same document, "<r v="é€😀"><a/></r>", in UTF-16.
std::string Utf16Document(bool bigEndian) {
  std::string out = Utf16("<r v=\"", bigEndian);
  const char16_t units[] = {0x00E9, 0x20AC, 0xD83D, 0xDE00};
  for (char16_t u : units) {
    char hi = static_cast<char>(u >> 8);
    char lo = static_cast<char>(u & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out + Utf16("\"><a/></r>", bigEndian);
}

TEST(XmlDecoding, ByteOrderMarksAndNoMarkLoadTheSameDocument) {
  const std::string variants[] = {
      kUtf8Document,
      "\xEF\xBB\xBF" + kUtf8Document,
      "\xFF\xFE" + Utf16Document(false),
      "\xFE\xFF" + Utf16Document(true),
      Utf16Document(false),  // no mark: recognised from "<" followed by NUL
  };
  for (const auto& bytes : variants) {
    std::string path = TempPath("bom.xml");
    WriteBytes(path, bytes);
    XmlDocument doc;
    EXPECT_TRUE(doc.LoadFile(path)) << doc.GetResult();
    EXPECT_EQ(doc.GetDocumentText(), kUtf8Document) << doc.GetResult();
    ASSERT_TRUE(doc.FindElement("r"));
    EXPECT_EQ(doc.GetAttribute("v"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    std::remove(path.c_str());
  }
}

struct DecodeCase {
  const char* label;
  std::string bytes;
  const char* value;  // decoded value of r's attribute v
  const char* word;   // expected in the result
};

class XmlDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(XmlDecoding, DecodesTheValue) {
  const DecodeCase& c = GetParam();
  XmlDocument doc;
  EXPECT_TRUE(doc.LoadBytes(c.bytes)) << c.label << ": " << doc.GetResult();
  ASSERT_TRUE(doc.FindElement("r")) << c.label;
  EXPECT_EQ(doc.GetAttribute("v"), c.value) << c.label;
  EXPECT_NE(doc.GetResult().find(c.word), std::string::npos) << c.label << ": " << doc.GetResult();
}

INSTANTIATE_TEST_SUITE_P(
    Table, XmlDecoding,
    ::testing::Values(
        DecodeCase{"utf16le bom", "\xFF\xFE" + Utf16("<r v=\"x\"/>", false), "x", "bom"},
        DecodeCase{"utf16be bom", "\xFE\xFF" + Utf16("<r v=\"x\"/>", true), "x", "endian_swap"},
        DecodeCase{"latin1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r v=\"\xE9\xFF\x80\"/>",
                   "\xC3\xA9\xC3\xBF\xC2\x80", "ISO-8859-1"},
        DecodeCase{"cp1252 declared", "<?xml version='1.0' encoding='windows-1252'?><r v=\"\x80\x99\xE9\"/>",
                   "\xE2\x82\xAC\xE2\x84\xA2\xC3\xA9", "Windows-1252"},
        DecodeCase{"iso-8859-15 through iconv", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><r v=\"\xA4\"/>",
                   "\xE2\x82\xAC", "ISO-8859-15"},
        DecodeCase{"html meta charset",
                   "<r v=\"\x80\"><meta http-equiv=\"Content-Type\" content=\"text/html; "
                   "charset=windows-1252\"/></r>",
                   "\xE2\x82\xAC", "Windows-1252"},
        DecodeCase{"undeclared utf8", "<r v=\"\xC3\xA9\"/>", "\xC3\xA9", "utf8_detection"},
        DecodeCase{"undeclared, not utf8", "<r v=\"\xE9\x80\"/>", "\xC3\xA9\xE2\x82\xAC", "windows1252_fallback"},
        DecodeCase{"declared utf8 with bad bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r v=\"a\xFF\xC3\"/>",
                   "a\xEF\xBF\xBD\xEF\xBF\xBD", "invalid_replaced"},
        DecodeCase{"overlong and surrogate utf8", "\xEF\xBB\xBF<r v=\"\xC0\xAF\xED\xA0\x80\"/>",
                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "invalid_replaced"},
        DecodeCase{"nul bytes", std::string("<r v=\"a\0b\"\0/>", 13), "ab", "nulls_removed 2"},
        DecodeCase{"utf16 nul units", "\xFF\xFE" + Utf16(std::string("<r v=\"a\0b\"/>", 12), false), "ab",
                   "nulls_removed 1"},
        DecodeCase{"utf16 lone surrogate",
                   "\xFF\xFE" + Utf16("<r v=\"", false) + std::string("\x00\xD8", 2) + Utf16("\"/>", false),
                   "\xEF\xBF\xBD", "invalid_replaced"},
        DecodeCase{"utf16 odd length", "\xFF\xFE" + Utf16("<r v=\"x\"/>", false) + "\x20", "x", "truncation_error"},
        DecodeCase{"unknown declared encoding",
                   "<?xml version=\"1.0\" encoding=\"no-such-code-page\"?><r v=\"\xC3\xA9\"/>", "\xC3\xA9",
                   "unknown_encoding"},
        DecodeCase{"utf16 declared but single bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r v=\"\xC3\xA9\"/>",
                   "\xC3\xA9", "utf8_detection"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
      std::string name;
      for (const char* p = info.param.label; *p; ++p)
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      return name;
    });

TEST(XmlLoad, UnreadableFileFailsWithFileErrorAndEmptiesTheDocument) {
  for (const std::string& path : {TempPath("does-not-exist.xml"), ::testing::TempDir()}) {
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocumentText("<old/>"));
    EXPECT_FALSE(doc.LoadFile(path)) << path;
    EXPECT_EQ(doc.GetResult().rfind("file_error", 0), 0u) << doc.GetResult();
    EXPECT_EQ(doc.GetDocumentText(), "");
    EXPECT_FALSE(doc.FindElement("old"));
  }
}

TEST(XmlLoad, TwoRootsAreNotWellFormed) {
  std::string path = TempPath("two-roots.xml");
  WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a/>\r\n<b/>\r\n");
  XmlDocument doc;
  EXPECT_FALSE(doc.LoadFile(path));
  EXPECT_NE(doc.GetResult().find("root_has_sibling"), std::string::npos);
  std::remove(path.c_str());
}

// ---- writing ----

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

TEST(XmlWriting, WritingPatternBuildsANestedDocument) {
  XmlDocument doc;
  doc.SetDocumentText(kDeclaration);
  ASSERT_TRUE(doc.AddElement("root"));
  ASSERT_TRUE(doc.SetAttribute("version", "2"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("a"));
  ASSERT_TRUE(doc.SetAttribute("n", "1"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("c"));
  ASSERT_TRUE(doc.AddElement("c"));
  ASSERT_TRUE(doc.SetAttribute("k", "v"));
  ASSERT_TRUE(doc.LeaveElement());
  ASSERT_TRUE(doc.AddElement("b"));
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetDocumentText(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<root version=\"2\">\r\n"
            "  <a n=\"1\">\r\n"
            "    <c/>\r\n"
            "    <c k=\"v\"/>\r\n"
            "  </a>\r\n"
            "  <b/>\r\n"
            "</root>\r\n");
  XmlDocument reread;
  EXPECT_TRUE(reread.SetDocumentText(doc.GetDocumentText())) << reread.GetResult();
  EXPECT_EQ(DumpText(reread.GetDocumentText()), "root version=[2]\n  a n=[1]\n    c\n    c k=[v]\n  b\n");
}

TEST(XmlWriting, SetAttributeReplacesTheValueAndEscapesTheFiveCharacters) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText("<r a='old' b=bare c><x/></r>"));
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.SetAttribute("a", "a much longer value"));
  ASSERT_TRUE(doc.SetAttribute("b", ""));
  ASSERT_TRUE(doc.SetAttribute("c", "<&>'\""));
  ASSERT_TRUE(doc.SetAttribute("d", "&amp;"));
  EXPECT_EQ(doc.GetDocumentText(),
            "<r a=\"a much longer value\" b=\"\" c=\"&lt;&amp;&gt;&apos;&quot;\" d=\"&amp;amp;\"><x/></r>");
  EXPECT_EQ(doc.GetAttribute("c"), "<&>'\"");
  EXPECT_EQ(doc.GetAttribute("d"), "&amp;");
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_TRUE(doc.FindElement("x")) << "the index follows the longer start tag";
}

TEST(XmlWriting, InvalidNamesAndMissingPositionAreRefused) {
  XmlDocument doc;
  doc.SetDocumentText(kDeclaration);
  EXPECT_FALSE(doc.SetAttribute("a", "1")) << "no main position";
  for (const char* bad : {"", "a b", "a/b", "a>b", "a=b", "a\"b", "a&b", "a\nb"})
    EXPECT_FALSE(doc.AddElement(bad)) << bad;
  EXPECT_EQ(doc.GetDocumentText(), kDeclaration);
  ASSERT_TRUE(doc.AddElement("r"));
  for (const char* bad : {"", "x y", "x=y", "x'", "x>"}) EXPECT_FALSE(doc.SetAttribute(bad, "1")) << bad;
  EXPECT_EQ(doc.GetAttributeNames().size(), 0u);
}

// Edits made in the middle of a loaded document keep the index in step with
// the text: the elements after the edit read correctly through the cursor, and
// the text parses to the same tree.
struct EditCase {
  const char* label;
  void (*edit)(XmlDocument&);
  const char* rest;  // DumpRest after the edit
  const char* text;  // document text after the edit
};

constexpr char kEditSource[] = "<r long=\"xxxxxxxx\"><a q='1' /><b>\n</b><c>t</c></r>";

class XmlEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(XmlEditing, IndexFollowsTheText) {
  const EditCase& c = GetParam();
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText(kEditSource));
  c.edit(doc);
  EXPECT_EQ(doc.GetDocumentText(), c.text);
  XmlDocument fresh;
  EXPECT_TRUE(fresh.SetDocumentText(doc.GetDocumentText())) << fresh.GetResult();
  EXPECT_EQ(DumpRest(doc), c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Table, XmlEditing,
    ::testing::Values(
        EditCase{"after a sibling",
                 [](XmlDocument& d) {
                   d.FindElement("r"), d.EnterElement(), d.FindElement("a");
                   d.AddElement("n"), d.SetAttribute("v", "1");
                 },
                 "n v=[1]\n^n v=[1]\nb\n^b\nc\n^c\n^r long=[xxxxxxxx]\n",
                 "<r long=\"xxxxxxxx\"><a q='1' />\r\n  <n v=\"1\"/><b>\n</b><c>t</c></r>"},
        EditCase{"as first of a level",
                 [](XmlDocument& d) {
                   d.FindElement("r"), d.EnterElement();
                   d.AddElement("n"), d.SetAttribute("v", "1");
                 },
                 "n v=[1]\n^n v=[1]\na q=[1]\n^a q=[1]\nb\n^b\nc\n^c\n^r long=[xxxxxxxx]\n",
                 "<r long=\"xxxxxxxx\"><n v=\"1\"/>\r\n  <a q='1' /><b>\n</b><c>t</c></r>"},
        EditCase{"into an empty-element tag",
                 [](XmlDocument& d) {
                   d.FindElement("r"), d.EnterElement(), d.FindElement("a"), d.EnterElement();
                   d.AddElement("n"), d.EnterElement(), d.AddElement("m");
                 },
                 "m\n^m\n^n\n^a q=[1]\nb\n^b\nc\n^c\n^r long=[xxxxxxxx]\n",
                 "<r long=\"xxxxxxxx\"><a q='1' >\r\n    <n>\r\n      <m/>\r\n    </n>\r\n  </a><b>\n</b><c>t</c></r>"},
        EditCase{"into blank content",
                 [](XmlDocument& d) {
                   d.FindElement("r"), d.EnterElement(), d.FindElement("b"), d.EnterElement();
                   d.AddElement("n");
                 },
                 "n\n^n\n^b\nc\n^c\n^r long=[xxxxxxxx]\n",
                 "<r long=\"xxxxxxxx\"><a q='1' /><b>\r\n    <n/>\r\n  </b><c>t</c></r>"},
        EditCase{"into text content",
                 [](XmlDocument& d) {
                   d.FindElement("r"), d.EnterElement(), d.FindElement("c"), d.EnterElement();
                   d.AddElement("n");
                 },
                 "n\n^n\n^c\n^r long=[xxxxxxxx]\n",
                 "<r long=\"xxxxxxxx\"><a q='1' /><b>\n</b><c>t\r\n    <n/>\r\n  </c></r>"},
        EditCase{"shorter and longer attributes",
                 [](XmlDocument& d) {
                   d.FindElement("r"), d.SetAttribute("long", ""), d.EnterElement();
                   d.FindElement("a"), d.SetAttribute("q", "22"), d.SetAttribute("z", "&");
                 },
                 "a q=[22] z=[&]\n^a q=[22] z=[&]\nb\n^b\nc\n^c\n^r long=[]\n",
                 "<r long=\"\"><a q=\"22\" z=\"&amp;\" /><b>\n</b><c>t</c></r>"}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
      std::string name;
      for (const char* p = info.param.label; *p; ++p)
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      return name;
    });

// Tags the writer would never produce still keep their shape when edited
// (cases found by fuzzing).
TEST(XmlEditing, OddTagsKeepTheirStructure) {
  struct Case {
    const char* text;
    bool addChild;  // else set attribute a
    const char* expected;
    const char* dump;  // the tree read back from the new text
  };
  const Case cases[] = {
      // An unquoted value stops at a quote, as the parser sees it.
      {"<r a=x\"b>c\"/>", false, "<r a=\"1\"\"b>c\"/>", "r a=[1]\n"},
      // All slashes before the '>' go when a child is added.
      {"<r//>", true, "<r>\r\n  <n/>\r\n</r>", "r\n  n\n"},
      {"<r a=x//>", true, "<r a=x>\r\n  <n/>\r\n</r>", "r a=[x]\n  n\n"},
  };
  for (const Case& c : cases) {
    XmlDocument doc;
    doc.SetDocumentText(c.text);
    ASSERT_TRUE(doc.FindElement("r")) << c.text;
    if (c.addChild) {
      ASSERT_TRUE(doc.EnterElement());
      ASSERT_TRUE(doc.AddElement("n"));
    } else {
      ASSERT_TRUE(doc.SetAttribute("a", "1"));
    }
    EXPECT_EQ(doc.GetDocumentText(), c.expected);
    XmlDocument fresh;
    EXPECT_TRUE(fresh.SetDocumentText(doc.GetDocumentText())) << fresh.GetResult();
    EXPECT_EQ(DumpText(doc.GetDocumentText()), c.dump);
  }
}

// ---- saving ----

TEST(XmlSave, FiveSpecialCharactersSurviveWriteAndRead) {
  const std::string value = "a<b&c>d'e\"f &amp; &#65;";
  XmlDocument doc;
  doc.SetDocumentText(kDeclaration);
  ASSERT_TRUE(doc.AddElement("r"));
  ASSERT_TRUE(doc.SetAttribute("v", value));
  std::string path = TempPath("specials.xml");
  ASSERT_TRUE(doc.SaveFile(path)) << doc.GetResult();
  XmlDocument back;
  ASSERT_TRUE(back.LoadFile(path)) << back.GetResult();
  ASSERT_TRUE(back.FindElement("r"));
  EXPECT_EQ(back.GetAttribute("v"), value);
  std::remove(path.c_str());
}

struct SaveCase {
  const char* encoding;  // as declared; "" for no declaration
  std::string value;     // UTF-8
  std::string expectedValueBytes;
  bool loss;
};

class XmlSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(XmlSave, WritesTheDeclaredEncodingWithoutMark) {
  const SaveCase& c = GetParam();
  std::string declaration =
      *c.encoding ? std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>\r\n" : "";
  XmlDocument doc;
  doc.SetDocumentText(declaration);
  ASSERT_TRUE(doc.AddElement("r"));
  ASSERT_TRUE(doc.SetAttribute("v", c.value));
  std::string path = TempPath("save.xml");
  ASSERT_TRUE(doc.SaveFile(path)) << doc.GetResult();
  EXPECT_EQ(doc.GetResult().find("conversion_loss") != std::string::npos, c.loss) << doc.GetResult();
  std::string bytes = ReadBytes(path);
  std::string expected = declaration + "<r v=\"" + c.expectedValueBytes + "\"/>\r\n";
  if (std::string(c.encoding).rfind("UTF-16", 0) == 0) {
    bool bigEndian = std::string(c.encoding) == "UTF-16BE";
    EXPECT_EQ(bytes.substr(0, 2), std::string(bigEndian ? "\0<" : "<\0", 2)) << "no byte-order mark";
    EXPECT_EQ(bytes.size(), doc.GetDocumentText().size() * 2 - (bigEndian ? 2 : 6))
        << "two bytes per character (\xC3\xA9 is one, the emoji two units)";
  } else {
    EXPECT_EQ(bytes, expected);
  }
  XmlDocument back;
  ASSERT_TRUE(back.LoadFile(path)) << back.GetResult();
  ASSERT_TRUE(back.FindElement("r"));
  if (!c.loss) {
    EXPECT_EQ(back.GetAttribute("v"), c.value);
  }
  EXPECT_EQ(back.GetDocumentText().substr(0, declaration.size()), declaration);
  if (!c.loss) {
    EXPECT_EQ(back.GetDocumentText(), doc.GetDocumentText());
  }
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Table, XmlSave,
                         ::testing::Values(SaveCase{"", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC", false},
                                           SaveCase{"UTF-8", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC", false},
                                           SaveCase{"ISO-8859-1", "\xC3\xA9\xC3\xBF", "\xE9\xFF", false},
                                           SaveCase{"ISO-8859-1", "\xC3\xA9\xE2\x82\xAC", "\xE9?", true},
                                           SaveCase{"windows-1252", "\xE2\x82\xAC\xC3\xA9\xE2\x84\xA2", "\x80\xE9\x99",
                                                    false},
                                           SaveCase{"windows-1252", "\xCE\xA9", "?", true},
                                           SaveCase{"ISO-8859-15", "\xE2\x82\xAC", "\xA4", false},
                                           SaveCase{"UTF-16", "\xC3\xA9\xF0\x9F\x98\x80", "", false},
                                           SaveCase{"UTF-16BE", "\xC3\xA9", "", false}));

TEST(XmlSave, LatinDeclaredFileRoundTripsByteForByte) {
  const std::string bytes =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r v=\"caf\xE9\">\r\n  <a/>\r\n</r>\r\n";
  std::string in = TempPath("latin-in.xml");
  std::string out = TempPath("latin-out.xml");
  WriteBytes(in, bytes);
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFile(in)) << doc.GetResult();
  ASSERT_TRUE(doc.SaveFile(out)) << doc.GetResult();
  EXPECT_EQ(ReadBytes(out), bytes);
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST(XmlSave, AMarkInsideTheTextIsNeverWrittenOut) {
  const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r a=\"1\"/>";
  // A text handed in with a mark, and a file with a second mark after its own.
  XmlDocument given;
  given.SetDocumentText("\xEF\xBB\xBF" + body);
  XmlDocument loaded;
  loaded.LoadBytes("\xEF\xBB\xBF\xEF\xBB\xBF" + body);
  for (XmlDocument* doc : {&given, &loaded}) {
    EXPECT_EQ(doc->GetDocumentText(), body);
    std::string path = TempPath("mark.xml");
    ASSERT_TRUE(doc->SaveFile(path)) << doc->GetResult();
    EXPECT_EQ(ReadBytes(path), body);
    XmlDocument again;
    ASSERT_TRUE(again.LoadFile(path));
    EXPECT_EQ(again.GetDocumentText(), doc->GetDocumentText());
    std::remove(path.c_str());
  }
}

TEST(XmlSave, ReplacesAnExistingFileCompletely) {
  std::string path = TempPath("replace.xml");
  WriteBytes(path, std::string(10000, 'x'));
  ::chmod(path.c_str(), 0640);
  XmlDocument doc;
  doc.SetDocumentText(kDeclaration);
  doc.AddElement("r");
  ASSERT_TRUE(doc.SaveFile(path)) << doc.GetResult();
  EXPECT_EQ(ReadBytes(path), doc.GetDocumentText());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::remove(path.c_str());
}

TEST(XmlSave, UnwritablePathFailsWithFileError) {
  XmlDocument doc;
  doc.SetDocumentText(kDeclaration);
  doc.AddElement("r");
  EXPECT_FALSE(doc.SaveFile(TempPath("no-such-folder/x.xml")));
  EXPECT_NE(doc.GetResult().find("file_error"), std::string::npos) << doc.GetResult();
}

// ---- size and depth ----

TEST(XmlScale, AMillionSiblingsLoadAndAreFoundInOnePass) {
  constexpr int kCount = 1000000;
  std::string text = "<r>";
  text.reserve(kCount * 12);
  for (int i = 0; i < kCount; ++i) text += (i % 2) ? "<b/>" : "<a v=\"1\"/>";
  text += "</r>";
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadBytes(text));
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  int found = 0;
  while (doc.FindElement("b")) ++found;
  EXPECT_EQ(found, kCount / 2);
  EXPECT_FALSE(doc.FindElement("a")) << "the last b is the end of the level";
}

TEST(XmlScale, DeepNestingNeedsNoCallStack) {
  constexpr int kDepth = 200000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<e>";
  for (int i = 0; i < kDepth; ++i) text += "</e>";
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText(text));
  int depth = 0;
  while (doc.FindElement("e") && doc.EnterElement()) ++depth;
  EXPECT_EQ(depth, kDepth);
  // Unclosed and mismatched deep nesting: flagged, no crash.
  std::string broken(kDepth * 3, ' ');
  for (int i = 0; i < kDepth; ++i) broken.replace(i * 3, 3, "<e>");
  for (int i = 0; i < kDepth; ++i) broken += "</x>";
  EXPECT_FALSE(doc.SetDocumentText(broken));
  EXPECT_NE(doc.GetResult().find("lone_end_tag"), std::string::npos);
  EXPECT_NE(doc.GetResult().find("unended_start_tag"), std::string::npos);
}

TEST(XmlScale, WritingManySiblingsStaysFast) {
  XmlDocument doc;
  doc.SetDocumentText(kDeclaration);
  doc.AddElement("r");
  doc.EnterElement();
  for (int i = 0; i < 100000; ++i) {
    ASSERT_TRUE(doc.AddElement("i"));
    ASSERT_TRUE(doc.SetAttribute("n", std::to_string(i)));
  }
  doc.LeaveElement();
  XmlDocument back;
  ASSERT_TRUE(back.SetDocumentText(doc.GetDocumentText()));
  back.FindElement("r");
  back.EnterElement();
  int n = 0;
  while (back.FindElement("i")) ASSERT_EQ(back.GetAttribute("n"), std::to_string(n++));
  EXPECT_EQ(n, 100000);
}

}  // namespace
}  // namespace keltrane
