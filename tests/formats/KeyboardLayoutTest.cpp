// The layout loader: feature flags, positions, matrix, views, and the layout
// files that ship.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/Catalogue.h"
#include "base/Text.h"
#include "formats/KeyboardLayout.h"

namespace keltrane {
namespace {

namespace fs = std::filesystem;

struct RecordedKey {
  std::string name;
  std::string description;
  std::uint32_t code;
  LayoutRect rect;
  std::string icon;
};

class RecordingView : public LayoutKeyboardView {
 public:
  void ClearItem() override {
    keys.clear();
    ++clears;
  }
  void SetRect(const LayoutRect& r) override { rect = r; }
  void SetKeyboardImage(const std::string& file) override { image = file; }
  void SetWidthAndHeight(int w, int h) override {
    width = w;
    height = h;
  }
  void AddKeyItem(const std::string& name, const std::string& description, std::uint32_t code, const LayoutRect& r,
                  const std::string& icon) override {
    keys.push_back({name, description, code, r, icon});
  }
  int clears = 0;
  LayoutRect rect;
  std::string image;
  int width = 0;
  int height = 0;
  std::vector<RecordedKey> keys;
};

class RecordingTarget : public LayoutTarget {
 public:
  LayoutKeyboardView* KeyboardView(int bit) override {
    if (bit == kFeatureCustomKeys) return &custom;
    if (bit == kFeatureLighting) return &light;
    if (bit == kFeatureAlways) return &settings;
    return nullptr;
  }
  void SetTabItemVisible(int index, bool visible) override { tabs[index] = visible ? 1 : 0; }
  void ShowFirmwareUpdate(bool visible) override { firmwareShown = visible ? 1 : 0; }
  void SetBrightnessMax(int m) override { brightnessMax = m; }
  void SetSpeedMax(int m) override { speedMax = m; }

  RecordingView custom, light, settings;
  int tabs[4] = {-1, -1, -1, -1};
  int firmwareShown = -1;
  int brightnessMax = -1;
  int speedMax = -1;
};

std::string Layout(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<device.info>" + body + "</device.info>";
}

const std::string kKeyboardOpen =
    "<Keyboard xpos=\"330\" ypos=\"60\" width=\"900\" height=\"300\" image=\"test.png\" row_count=\"6\" "
    "col_count=\"21\"><KeyItems>";
const std::string kKeyboardClose = "</KeyItems></Keyboard>";

std::string Key(const std::string& code, int keyIndex, const std::string& rowCol,
                const std::string& rect = "0#0#10#10") {
  return "<key code=\"" + code + "\" name=\"n" + code + "\" desc=\"d" + code + "\" key_index=\"" +
         std::to_string(keyIndex) + "\" light_index=\"99\" icon=\"\" row_col=\"" + rowCol + "\" rect=\"" + rect +
         "\"/>";
}

TEST(KeyboardLayout, MenuWithoutMacrosGivesFlags0x45AndFeedsTheLightView) {
  RecordingTarget target;
  KeyboardLayout layout;
  ASSERT_TRUE(layout.LoadText(Layout("<menu macro=\"0\" light_mode=\"1\"/>" + kKeyboardOpen + Key("E0", 5, "5,0") +
                                     Key("04", 6, "3,1") + kKeyboardClose),
                              &target));
  EXPECT_EQ(layout.FeatureFlags(), 0x45);
  EXPECT_EQ(target.tabs[kTabItemCustomKeys], 1);
  EXPECT_EQ(target.tabs[kTabItemMacros], 0);
  EXPECT_EQ(target.tabs[kTabItemLighting], 1);
  for (RecordingView* view : {&target.custom, &target.light, &target.settings}) {
    ASSERT_EQ(view->keys.size(), 2u);
    EXPECT_EQ(view->keys[0].code, 0xE0u);
    EXPECT_EQ(view->keys[0].name, "nE0");
    EXPECT_EQ(view->keys[0].description, "dE0");
    EXPECT_EQ(view->rect, (LayoutRect{330, 60, 1230, 360}));
    EXPECT_EQ(view->image, "keyboard/test.png");
    EXPECT_EQ(view->width, 900);
    EXPECT_EQ(view->height, 300);
  }
}

TEST(KeyboardLayout, ViewsOfClearedFeatureBitsAreLeftAlone) {
  RecordingTarget target;
  KeyboardLayout layout;
  ASSERT_TRUE(layout.LoadText(
      Layout("<menu macro=\"1\" light_mode=\"0\"/>" + kKeyboardOpen + Key("04", 1, "1,1") + kKeyboardClose), &target));
  EXPECT_EQ(layout.FeatureFlags(), 0x43);
  EXPECT_EQ(target.tabs[kTabItemLighting], 0);
  EXPECT_EQ(target.custom.keys.size(), 1u);
  EXPECT_EQ(target.settings.keys.size(), 1u);
  EXPECT_EQ(target.light.clears, 0);
  EXPECT_TRUE(target.light.keys.empty());
}

TEST(KeyboardLayout, ElementsThatAreMissingKeepTheirPreviousValues) {
  KeyboardLayout layout;
  RecordingTarget first;
  ASSERT_TRUE(layout.LoadText(
      Layout("<menu macro=\"1\" light_mode=\"1\"/><function sleep_time=\"1\"/>"
             "<firmware version=\"1.2\" file=\"fw.bin\" url=\"http://x/fw.bin\"/>"
             "<light rgb_keyboard=\"1\" default_mode=\"2\" default_brightness=\"4\" default_speed=\"3\" "
             "brightness_max=\"4\" speed_max=\"5\"><info name=\"800\" mode=\"1\" attribute=\"3\"/>"
             "<info name=\"801\" mode=\"2\" attribute=\"512\"/></light>" +
             kKeyboardOpen + Key("04", 1, "1,1") + kKeyboardClose),
      &first));
  EXPECT_EQ(first.firmwareShown, 1);
  EXPECT_EQ(first.brightnessMax, 4);
  EXPECT_EQ(first.speedMax, 5);

  RecordingTarget second;
  ASSERT_TRUE(layout.LoadText(Layout(kKeyboardOpen + Key("05", 2, "2,2") + kKeyboardClose), &second));
  EXPECT_EQ(layout.FeatureFlags(), 0x47);
  EXPECT_TRUE(layout.HasSleepTimer());
  EXPECT_EQ(layout.FirmwareVersion(), "1.2");
  EXPECT_EQ(layout.FirmwareFile(), "fw.bin");
  EXPECT_EQ(layout.FirmwareUrl(), "http://x/fw.bin");
  EXPECT_TRUE(layout.IsRgbKeyboard());
  EXPECT_EQ(layout.DefaultMode(), 2);
  ASSERT_EQ(layout.LightModes().size(), 2u);
  EXPECT_EQ(second.tabs[kTabItemMacros], -1);  // no menu: tabs untouched
  EXPECT_EQ(second.firmwareShown, -1);
  // Keys, maps and matrix are rebuilt from the new file.
  EXPECT_EQ(layout.KeyPosition(4), -1);
  EXPECT_EQ(layout.KeyPosition(5), 2);
  EXPECT_EQ(layout.MatrixAt(1, 1), kNoKey);
  EXPECT_EQ(layout.MatrixAt(2, 2), 5);

  // A firmware element without a file hides the update control.
  RecordingTarget third;
  ASSERT_TRUE(layout.LoadText(Layout("<firmware version=\"1.3\" file=\"\"/>"), &third));
  EXPECT_EQ(third.firmwareShown, 0);
  EXPECT_TRUE(layout.Keys().empty());
}

TEST(KeyboardLayout, BothPositionMapsComeFromKeyIndex) {
  KeyboardLayout layout;
  RecordingTarget target;
  ASSERT_TRUE(layout.LoadText(Layout(kKeyboardOpen + Key("E0", 5, "5,0") + Key("29", 179, "0,0") +
                                     Key("2C", 180, "5,6") + Key("2A", -1, "1,13") + kKeyboardClose),
                              &target));
  EXPECT_EQ(layout.KeyPosition(224), 5);
  EXPECT_EQ(layout.LightPosition(224), 5);
  EXPECT_EQ(layout.KeyPosition(0x29), 179);
  // Out of the key tables: no position, but the key is still on the views.
  EXPECT_EQ(layout.KeyPosition(0x2C), -1);
  EXPECT_EQ(layout.LightPosition(0x2C), -1);
  EXPECT_EQ(layout.KeyPosition(0x2A), -1);
  EXPECT_EQ(target.custom.keys.size(), 4u);
  EXPECT_EQ(layout.Keys()[2].keyIndex, -1);
}

TEST(KeyboardLayout, RowColReadsBothFormsAndIgnoresPlacesOutsideTheMatrix) {
  struct Case {
    const char* text;
    bool placed;
    int row;
    int column;
  } cases[] = {
      {"2,15", true, 2, 15},
      {"2,5", true, 2, 5},
      {"3,7", true, 3, 7},
      {"3,12", true, 3, 12},
      {"0,0", true, 0, 0},
      {"7,31", true, 7, 31},
      {"8,0", false, 0, 0},
      {"2,32", false, 0, 0},
      {"2,-1", false, 0, 0},
      {"", false, 0, 0},
      {"25", false, 0, 0},
      // Shorter than two characters: the "last two" are the whole text.
      {",", true, 0, 0},
      {"2,", true, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyboardLayout layout;
    RecordingTarget target;
    ASSERT_TRUE(layout.LoadText(Layout(kKeyboardOpen + Key("1E", 1, c.text) + kKeyboardClose), &target));
    ASSERT_EQ(layout.Keys().size(), 1u);
    EXPECT_EQ(target.custom.keys.size(), 1u);
    int filled = 0;
    for (int r = 0; r < kMatrixRows; ++r) {
      for (int col = 0; col < kMatrixColumns; ++col) filled += layout.MatrixAt(r, col) != kNoKey;
    }
    EXPECT_EQ(filled, c.placed ? 1 : 0);
    if (c.placed) {
      EXPECT_EQ(layout.MatrixAt(c.row, c.column), 0x1E);
      EXPECT_EQ(layout.Keys()[0].row, c.row);
      EXPECT_EQ(layout.Keys()[0].column, c.column);
    } else {
      EXPECT_EQ(layout.Keys()[0].row, -1);
    }
  }
  KeyboardLayout layout;
  EXPECT_EQ(layout.MatrixAt(8, 0), kNoKey);
  EXPECT_EQ(layout.MatrixAt(-1, 0), kNoKey);
}

TEST(KeyboardLayout, MatrixKeepsTheLowByteOfTheCode) {
  KeyboardLayout layout;
  ASSERT_TRUE(layout.LoadText(Layout(kKeyboardOpen + Key("1AF", 1, "1,1") + kKeyboardClose), nullptr));
  EXPECT_EQ(layout.MatrixAt(1, 1), 0xAF);
  EXPECT_EQ(layout.Keys()[0].code, 0x1AFu);
}

TEST(KeyboardLayout, RectGivesLeftTopRightBottom) {
  const struct {
    const char* text;
    LayoutRect rect;
  } cases[] = {
      {"10#20#30#40", {10, 20, 40, 60}},
      {"10#20", {10, 20, 10, 20}},
      {"", {0, 0, 0, 0}},
      {"1#2#3#4#5", {1, 2, 4, 6}},
      {"a#b#c#d", {0, 0, 0, 0}},
      {"2147483647#0#10#0", {2147483647, 0, 2147483647, 0}},
      {"-5#-5#10#10", {-5, -5, 5, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseKeyRect(c.text), c.rect) << c.text;

  KeyboardLayout layout;
  RecordingTarget target;
  ASSERT_TRUE(layout.LoadText(Layout(kKeyboardOpen + Key("04", 1, "1,1", "10#20#30#40") + kKeyboardClose), &target));
  ASSERT_EQ(target.custom.keys.size(), 1u);
  EXPECT_EQ(target.custom.keys[0].rect, (LayoutRect{10, 20, 40, 60}));
  EXPECT_EQ(layout.Keys()[0].rect, (LayoutRect{10, 20, 40, 60}));
}

TEST(KeyboardLayout, UnreadableFilesChangeNothing) {
  KeyboardLayout layout;
  RecordingTarget target;
  ASSERT_TRUE(layout.LoadText(
      Layout("<menu macro=\"1\" light_mode=\"1\"/>" + kKeyboardOpen + Key("04", 1, "1,1") + kKeyboardClose), &target));
  const char* bad[] = {
      "",
      "<device.info><menu macro=\"0\" light_mode=\"0\"/>",      // not closed
      "<config><menu macro=\"0\" light_mode=\"0\"/></config>",  // wrong root
      "<device.info/><device.info/>",                           // two roots
  };
  for (const char* text : bad) {
    RecordingTarget other;
    EXPECT_FALSE(layout.LoadText(text, &other)) << text;
    EXPECT_EQ(other.custom.clears, 0);
    EXPECT_EQ(other.tabs[kTabItemMacros], -1);
  }
  EXPECT_FALSE(layout.LoadFile("/nonexistent/layout.xml", &target));
  EXPECT_EQ(layout.FeatureFlags(), 0x47);
  EXPECT_EQ(layout.KeyPosition(4), 1);
  EXPECT_EQ(target.custom.keys.size(), 1u);
}

// ---- The layouts that ship ----------------------------------------------------

struct ShippedLayout {
  int deviceType;
  const char* file;
  std::size_t keyCount;
  int attributeUnion;
};

// The keyboard view shares the pages with the mode and profile lists on the
// left (up to x 320) and the settings panels below (from y 440).
constexpr LayoutRect kKeyboardArea{330, 50, 1270, 440};

TEST(ShippedLayouts, AreCompleteConsistentAndFitTheKeyboardArea) {
  const ShippedLayout layouts[] = {{201, "k7pro", 105, 0xFFF}, {150, "k3tkl", 87, 0x3F7}};
  int allBits = 0;
  for (const ShippedLayout& shipped : layouts) {
    SCOPED_TRACE(shipped.file);
    KeyboardLayout layout;
    RecordingTarget target;
    ASSERT_TRUE(layout.LoadFile(std::string(KELTRANE_DATA_DIR) + "/layouts/" + shipped.file + ".xml", &target));
    EXPECT_EQ(layout.FeatureFlags(), 0x47);
    ASSERT_EQ(layout.Keys().size(), shipped.keyCount);
    EXPECT_EQ(target.custom.keys.size(), shipped.keyCount);

    const LayoutRect picture = layout.KeyboardRect();
    EXPECT_GE(picture.left, kKeyboardArea.left);
    EXPECT_GE(picture.top, kKeyboardArea.top);
    EXPECT_LE(picture.right, kKeyboardArea.right);
    EXPECT_LE(picture.bottom, kKeyboardArea.bottom);
    const int width = picture.right - picture.left;
    const int height = picture.bottom - picture.top;
    EXPECT_EQ(target.custom.image, std::string("keyboard/") + shipped.file + ".png");

    std::set<std::uint32_t> codes;
    std::set<int> indexes;
    std::set<std::pair<int, int>> places;
    for (const LayoutKey& key : layout.Keys()) {
      SCOPED_TRACE(key.description);
      EXPECT_TRUE(codes.insert(key.code).second) << "duplicate code";
      EXPECT_TRUE(indexes.insert(key.keyIndex).second) << "duplicate key_index";
      // Every position fits the smallest key table the keyboards are sent (110 entries).
      EXPECT_GE(key.keyIndex, 0);
      EXPECT_LT(key.keyIndex, 110);
      EXPECT_GE(key.row, 0);
      EXPECT_LT(key.row, layout.RowCount());
      EXPECT_LT(key.column, layout.ColumnCount());
      EXPECT_TRUE(places.insert({key.row, key.column}).second) << "duplicate row_col";
      EXPECT_FALSE(key.name.empty());
      EXPECT_FALSE(key.description.empty());
      EXPECT_GE(key.code, 4u);
      EXPECT_GE(key.rect.left, 0);
      EXPECT_GE(key.rect.top, 0);
      EXPECT_LE(key.rect.right, width);
      EXPECT_LE(key.rect.bottom, height);
      EXPECT_GE(key.rect.right - key.rect.left, 30);
      EXPECT_GE(key.rect.bottom - key.rect.top, 30);
    }
    const auto& keys = layout.Keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      for (std::size_t j = i + 1; j < keys.size(); ++j) {
        const LayoutRect& a = keys[i].rect;
        const LayoutRect& b = keys[j].rect;
        const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        EXPECT_FALSE(overlap) << keys[i].description << " overlaps " << keys[j].description;
      }
    }

    int bits = 0;
    std::set<int> modes;
    for (const LightModeEntry& mode : layout.LightModes()) {
      EXPECT_TRUE(modes.insert(mode.mode).second);
      const int nameKey = text::ParseDecimal(mode.name);
      EXPECT_EQ(std::to_string(nameKey), mode.name) << "mode names are language keys";
      bits |= mode.attribute;
      // Music and screen-sync modes carry their bit alone (the light page
      // hides music modes by comparing with 512).
      if (mode.attribute & 0x600) {
        EXPECT_TRUE(mode.attribute == 0x200 || mode.attribute == 0x400);
      }
    }
    EXPECT_EQ(bits, shipped.attributeUnion);
    EXPECT_TRUE(modes.count(layout.DefaultMode()));
    EXPECT_GT(layout.BrightnessMax(), 0);
    EXPECT_GT(layout.SpeedMax(), 0);
    allBits |= bits;
  }
  EXPECT_EQ(allBits, 0xFFF);
}

TEST(ShippedLayouts, EveryCatalogueModelHasItsLayout) {
  Catalogue catalogue;
  ASSERT_TRUE(catalogue.Load(std::string(KELTRANE_DATA_DIR) + "/config.xml", nullptr));
  ASSERT_FALSE(catalogue.Models().empty());
  for (const DeviceEntry& model : catalogue.Models()) {
    SCOPED_TRACE(model.name);
    KeyboardLayout layout;
    EXPECT_TRUE(layout.Load(model.deviceType, catalogue.Models(), KELTRANE_DATA_DIR, nullptr));
    EXPECT_EQ(layout.ModelName(), model.name);
    EXPECT_FALSE(layout.Keys().empty());
  }
}

}  // namespace
}  // namespace keltrane
