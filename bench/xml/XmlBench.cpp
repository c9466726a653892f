// Benchmark: XmlDocument against pugixml on a 100-key layout file and a
// device catalogue (parse, then read every element and attribute).
#include "TestPaths.h"
#include "formats/XmlDocument.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A layout description as the program ships them: feature elements first,
// then 100 keys with code, names, key-table index, matrix place and picture rectangle.
std::string MakeLayout() {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Keyboard name=\"K7 Pro\" version=\"3\">\r\n";
  s += "  <Pages home=\"1\" keys=\"1\" light=\"1\" macro=\"1\" settings=\"1\"/>\r\n";
  s += "  <Firmware file=\"fw/k7pro_v1.2.bin\" version=\"1.2\" size=\"65536\"/>\r\n";
  s += "  <Picture file=\"layouts/k7pro.png\" x=\"40\" y=\"120\" width=\"880\" height=\"300\"/>\r\n";
  s += "  <Light default_mode=\"3\" brightness=\"4\" speed=\"2\" color=\"0xFF8000\">\r\n";
  for (int m = 0; m < 12; ++m)
    s += "    <mode id=\"" + std::to_string(m) + "\" name=\"Mode " + std::to_string(m) +
         "\" speed=\"1\" brightness=\"1\" color=\"1\" direction=\"" + std::to_string(m % 2) + "\"/>\r\n";
  s += "  </Light>\r\n";
  s += "  <Macro slots=\"32\" steps=\"64\" delay_min=\"1\" delay_max=\"65535\"/>\r\n";
  s += "  <Layers count=\"3\" fn_key=\"0xFE\"/>\r\n";
  s += "  <Sleep minutes=\"10\" enabled=\"1\"/>\r\n";
  s += "  <Polling rates=\"125,250,500,1000\" default=\"1000\"/>\r\n";
  s += "  <Database file=\"k7pro.db\" version=\"2\"/>\r\n";
  s += "  <KeyItems count=\"100\">\r\n";
  for (int k = 0; k < 100; ++k) {
    int row = k / 17;
    int col = k % 17;
    s += "    <item code=\"0x" + std::to_string(4 + k) + "\" name=\"Key " + std::to_string(k) +
         "\" desc=\"Key &amp; legend " + std::to_string(k) + " &lt;" + std::to_string(row) + "&gt;\" key_index=\"" +
         std::to_string(k) + "\" row_col=\"" + std::to_string(row) + "," + std::to_string(col) + "\" rect=\"" +
         std::to_string(10 + col * 50) + "," + std::to_string(10 + row * 50) + ",46,46\"/>\r\n";
  }
  s += "  </KeyItems>\r\n</Keyboard>\r\n";
  return s;
}

// A catalogue in the shape of config.xml, with eight keyboard models.
std::string MakeCatalogue() {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<config>\r\n  <device.info>\r\n";
  for (int k = 0; k < 8; ++k) {
    std::string n = std::to_string(k);
    s += "    <keyboard name=\"Keltrane K" + n + "\" device_type=\"" + std::to_string(150 + k * 10) +
         "\" device_info=\"k" + n + "\">\r\n";
    for (int m = 0; m < 2; ++m)
      s += "      <mode value=\"" + std::to_string(m) + "\" desc=\"" + (m ? "2.4G receiver" : "Wired") +
           "\" vid=\"1209\" pid=\"000" + std::to_string(k + 1) +
           "\" product_name=\"\" "
           "hid_interface=\"VID_1209&amp;PID_000" +
           std::to_string(k + 1) + "&amp;MI_01\"/>\r\n";
    s += "    </keyboard>\r\n";
  }
  s += "  </device.info>\r\n  <software name=\"Keltrane\" version=\"1.0.1\">\r\n"
       "    <website url=\"https://keltrane.example.com/\"/>\r\n"
       "    <store url=\"https://store.keltrane.example.com/\"/>\r\n"
       "    <upgrade url=\"https://update.keltrane.example.com/keltrane/\"/>\r\n"
       "    <copyright info=\"Copyright &#169; 2026 Keltrane. All rights reserved.\"/>\r\n"
       "  </software>\r\n</config>\r\n";
  return s;
}

// Loads the bytes and reads every element name, attribute name and value
// through the cursor. Returns a checksum so nothing is optimised away.
std::size_t WalkXmlDocument(const std::string& bytes) {
  keltrane::XmlDocument doc;
  doc.LoadBytes(bytes);
  std::size_t sum = 0;
  while (true) {
    if (doc.FindElement()) {
      sum += doc.GetTagName().size();
      for (const std::string& name : doc.GetAttributeNames()) sum += name.size() + doc.GetAttribute(name).size();
      doc.EnterElement();
    } else if (!doc.LeaveElement()) {
      break;
    }
  }
  return sum;
}

// The same walk with pugixml, copying names and values into strings as the
// program's callers receive them.
std::size_t WalkPugixml(const std::string& bytes) {
  pugi::xml_document doc;
  doc.load_buffer(bytes.data(), bytes.size());
  std::size_t sum = 0;
  pugi::xml_node node = doc.first_child();
  while (node) {
    if (node.type() == pugi::node_element) {
      sum += std::string(node.name()).size();
      for (pugi::xml_attribute a : node.attributes())
        sum += std::string(a.name()).size() + std::string(a.value()).size();
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return sum;
}

// The layout loader's way of reading: named finds in order and named attributes.
std::size_t ReadLayoutXmlDocument(const std::string& bytes) {
  keltrane::XmlDocument doc;
  std::size_t sum = 0;
  if (!doc.LoadBytes(bytes) || !doc.FindElement("Keyboard")) return 0;
  doc.EnterElement();
  if (doc.FindElement("Picture")) sum += doc.GetAttribute("file").size();
  if (doc.FindElement("KeyItems")) {
    doc.EnterElement();
    while (doc.FindElement("item")) {
      for (const char* a : {"code", "name", "desc", "key_index", "row_col", "rect"}) sum += doc.GetAttribute(a).size();
    }
  }
  return sum;
}

std::size_t ReadLayoutPugixml(const std::string& bytes) {
  pugi::xml_document doc;
  std::size_t sum = 0;
  if (!doc.load_buffer(bytes.data(), bytes.size())) return 0;
  pugi::xml_node kb = doc.child("Keyboard");
  sum += std::string(kb.child("Picture").attribute("file").value()).size();
  for (pugi::xml_node item : kb.child("KeyItems").children("item"))
    for (const char* a : {"code", "name", "desc", "key_index", "row_col", "rect"})
      sum += std::string(item.attribute(a).value()).size();
  return sum;
}

// Mean time of one run over `iterations` runs.
template <typename F>
double MicrosecondsPerRun(F&& f, const std::string& bytes, int iterations, std::size_t& check) {
  check = 0;
  auto start = Clock::now();
  for (int i = 0; i < iterations; ++i) check += f(bytes);
  std::chrono::duration<double, std::micro> took = Clock::now() - start;
  return took.count() / iterations;
}

// Runs both sides in alternating rounds and keeps each side's best round, so
// a burst of load on the machine does not favour one side.
void Compare(const char* label, const std::string& bytes, std::size_t (*ours)(const std::string&),
             std::size_t (*theirs)(const std::string&), int iterations) {
  constexpr int kRounds = 7;
  std::size_t checkOurs = 0;
  std::size_t checkTheirs = 0;
  MicrosecondsPerRun(ours, bytes, iterations / 20, checkOurs);  // warm up
  MicrosecondsPerRun(theirs, bytes, iterations / 20, checkTheirs);
  double usOurs = 1e30;
  double usTheirs = 1e30;
  for (int r = 0; r < kRounds; ++r) {
    usOurs = std::min(usOurs, MicrosecondsPerRun(ours, bytes, iterations / kRounds, checkOurs));
    usTheirs = std::min(usTheirs, MicrosecondsPerRun(theirs, bytes, iterations / kRounds, checkTheirs));
  }
  std::printf("%-34s %7zu bytes  XmlDocument %8.2f us  pugixml %8.2f us  ratio %5.2fx%s\n", label, bytes.size(), usOurs,
              usTheirs, usOurs / usTheirs, checkOurs == checkTheirs ? "" : "  (checksums differ)");
}

}  // namespace

int main() {
  const std::string layout = MakeLayout();
  std::string catalogue = MakeCatalogue();
  std::string catalogueLabel = "catalogue (generated), full walk";
  std::ifstream shipped(std::string(KELTRANE_DATA_DIR) + "/config.xml", std::ios::binary);
  if (shipped) {
    catalogue.assign(std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>());
    catalogueLabel = "data/config.xml, full walk";
  }
  const int iterations = 20000;
  std::printf("%d runs each in 7 alternating rounds, best round shown (load from memory + read)\n", iterations);
  Compare("100-key layout, full walk", layout, WalkXmlDocument, WalkPugixml, iterations);
  Compare("100-key layout, loader's reads", layout, ReadLayoutXmlDocument, ReadLayoutPugixml, iterations);
  Compare(catalogueLabel.c_str(), catalogue, WalkXmlDocument, WalkPugixml, iterations);
  if (catalogueLabel != "catalogue (generated), full walk")
    Compare("catalogue (generated), full walk", MakeCatalogue(), WalkXmlDocument, WalkPugixml, iterations);
  return 0;
}
