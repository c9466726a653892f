// Fuzz target of XmlDocument: decode and parse any bytes, walk every element
// and attribute, edit the document and check the index against a fresh parse,
// and check that saving in the declared encoding reads back unchanged.
#include "base/TextCodec.h"
#include "formats/XmlDocument.h"
#include "formats/XmlEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Walks on from the cursor to the end of the document and writes down what it
// reads (names, attributes, returns to ancestors).
std::string WalkRest(keltrane::XmlDocument& doc) {
  std::string out;
  auto note = [&](char kind) {
    out += kind;
    out += doc.GetTagName();
    for (const auto& name : doc.GetAttributeNames()) out += "|" + name + "=" + doc.GetAttribute(name);
    out += '\n';
  };
  bool descend = !doc.GetTagName().empty();
  if (descend) note('+');
  while (true) {
    if (descend) doc.EnterElement();
    if (doc.FindElement()) {
      note('+');
      descend = true;
    } else if (doc.LeaveElement()) {
      note('^');
      descend = false;
    } else {
      break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  keltrane::XmlDocument doc;
  // The first byte picks the way in; the rest is the document.
  const bool asFile = size > 0 && (data[0] & 1);
  std::string_view body = size > 0 ? bytes.substr(1) : bytes;
  if (asFile) {
    doc.LoadBytes(body);
  } else {
    doc.SetDocumentText(body);
  }
  std::string first = WalkRest(doc);

  // Edit: enter the first element, add a child with an attribute full of
  // special characters, add a sibling after it, change an attribute of the
  // first element. Then what the cursor reads on must match a fresh parse.
  keltrane::XmlDocument edited;
  edited.SetDocumentText(doc.GetDocumentText());
  if (edited.FindElement()) {
    std::vector<std::string> names = edited.GetAttributeNames();
    if (!names.empty() && !names[0].empty()) edited.SetAttribute(names[0], "<&>'\"x");
    edited.EnterElement();
    edited.AddElement("n");
    edited.SetAttribute("v", "a&b<c>\"'");
    if (edited.GetAttribute("v") != "a&b<c>\"'") __builtin_trap();
    edited.EnterElement();
    edited.AddElement("m");
    edited.LeaveElement();
    edited.AddElement("o");
    edited.LeaveElement();
    std::string viaIndex = WalkRest(edited);

    keltrane::XmlDocument fresh;
    fresh.SetDocumentText(edited.GetDocumentText());
    // Replay the same cursor moves on the fresh parse.
    if (fresh.FindElement()) {
      fresh.EnterElement();
      fresh.FindElement();  // n, the new first child
      fresh.FindElement();  // o, added after it
      fresh.LeaveElement();
      if (doc.IsWellFormed() && WalkRest(fresh) != viaIndex) __builtin_trap();
    }
  }

  // Saving and loading again: the encoders this program knows itself must
  // give back the same text whenever nothing was lost.
  const std::string& text = doc.GetDocumentText();
  std::string encoding = keltrane::xml::FindXmlDeclarationEncoding(text);
  std::size_t declEnd = text.find("?>");
  if (!encoding.empty() && declEnd < 256 && text.find('\0') == std::string::npos && keltrane::text::IsValidUtf8(text) &&
      keltrane::text::ClassifyEncoding(encoding) != keltrane::text::EncodingKind::Other) {
    std::string bytesOut;
    std::size_t lost = 0;
    keltrane::text::EncodeFromUtf8(text, encoding, bytesOut, lost);
    if (lost == 0) {
      keltrane::xml::DecodeReport report;
      if (keltrane::xml::DecodeXmlBytes(bytesOut, report) != text) __builtin_trap();
    }
  }
  return 0;
}
