// KeyboardLayout: a model's layout description (layouts/<name>.xml) loaded into
// memory: feature flags, firmware, light defaults and modes, key positions,
// the 8 x 32 key matrix and the key items of the keyboard views.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/LayoutTarget.h"
#include "model/CatalogueEntry.h"
#include "model/Keyboard.h"
#include "model/Records.h"

namespace keltrane {

class XmlDocument;

// One key as the views receive it, plus where the loader placed it.
struct LayoutKey {
  std::string name;
  std::string description;
  std::uint32_t code = 0;  // HID usage; the key's identity everywhere
  LayoutRect rect;         // in the picture
  std::string icon;
  int keyIndex = -1;  // position in the key tables; -1 when outside 0..179
  int row = -1;       // place in the matrix; -1 when outside 8 x 32
  int column = -1;
};

// Parsed `row_col`: row = the first character, column = the last character when
// the text has exactly three characters, otherwise the last two (decimal).
// A text without a comma names no place: false.
bool ParseRowColumn(std::string_view text, int* row, int* column);

// Parsed `rect` "x#y#w#h" as left x, top y, right x + w, bottom y + h; missing
// parts read as 0, sums saturate at the int range.
LayoutRect ParseKeyRect(std::string_view text);

// Owned by the main window. Loads run on the window thread; the device worker
// reads the positions and the matrix while it runs a task, so a load must not
// overlap a running task: the caller loads before the worker starts or while
// it is idle. Nothing here takes a lock.
// A load replaces what the file defines and keeps the rest (see LoadFile).
class KeyboardLayout {
 public:
  // Selects the first model of `models` whose device type is `deviceType`:
  // clears the firmware address and remembers the device type, the model's
  // name and its layout name (both empty when no model has that type).
  // Returns the model, or null.
  const DeviceEntry* SelectModel(int deviceType, const std::vector<DeviceEntry>& models);

  // Reads moduleFolder + "layouts/<layout name>.xml" of the selected model
  // (LoadFile); false without a selected model or layout name.
  bool LoadSelectedLayout(const std::string& moduleFolder, LayoutTarget* target);

  // SelectModel, then LoadSelectedLayout. Returns whether the layout file was read.
  bool Load(int deviceType, const std::vector<DeviceEntry>& models, const std::string& moduleFolder,
            LayoutTarget* target);

  // Reads one layout file. A missing, malformed or wrong-root file changes
  // nothing and returns false. Otherwise: `menu` sets the feature flags and
  // the tab items, `function` the sleep-timer flag, `firmware` the firmware
  // fields and the update control, `light` the RGB flag, defaults, slider
  // maxima and mode list (each kept when its element is missing); the
  // position maps, matrix and views are always rebuilt from `Keyboard`.
  // A key whose row_col lies outside the 8 x 32 matrix, or whose key_index
  // lies outside 0..179, is left out of the matrix or the maps but still
  // reaches the views.
  bool LoadFile(const std::string& path, LayoutTarget* target);

  // The same on a text already in memory (tests, benchmarks).
  bool LoadText(std::string_view text, LayoutTarget* target);

  int DeviceType() const { return m_deviceType; }
  const std::string& ModelName() const { return m_modelName; }
  const std::string& LayoutName() const { return m_layoutName; }
  int FeatureFlags() const { return m_featureFlags; }
  bool HasFeature(int bit) const { return (m_featureFlags & bit) != 0; }
  bool HasSleepTimer() const { return m_sleepTimer; }
  bool IsRgbKeyboard() const { return m_rgbKeyboard; }
  const std::string& FirmwareVersion() const { return m_firmwareVersion; }
  const std::string& FirmwareFile() const { return m_firmwareFile; }
  const std::string& FirmwareUrl() const { return m_firmwareUrl; }
  int DefaultMode() const { return m_defaultMode; }
  int DefaultBrightness() const { return m_defaultBrightness; }
  int DefaultSpeed() const { return m_defaultSpeed; }
  int BrightnessMax() const { return m_brightnessMax; }
  int SpeedMax() const { return m_speedMax; }
  const std::vector<LightModeEntry>& LightModes() const { return m_lightModes; }

  // Key table position and light table position of key `code`; -1 when the
  // layout has no such key (or its key_index was out of range).
  int KeyPosition(std::uint32_t code) const;
  int LightPosition(std::uint32_t code) const;
  const std::unordered_map<std::uint32_t, int>& KeyPositions() const { return m_keyPositions; }
  const std::unordered_map<std::uint32_t, int>& LightPositions() const { return m_lightPositions; }

  // The low byte of the code of the key at (row, column); kNoKey where there
  // is none or outside the matrix.
  std::uint8_t MatrixAt(int row, int column) const;
  int RowCount() const { return m_rowCount; }
  int ColumnCount() const { return m_columnCount; }

  // The keyboard picture and its rectangle on the pages.
  LayoutRect KeyboardRect() const { return m_keyboardRect; }
  const std::string& KeyboardImage() const { return m_keyboardImage; }
  const std::vector<LayoutKey>& Keys() const { return m_keys; }

 private:
  // Everything after the document was read and found well formed.
  bool Read(XmlDocument& doc, LayoutTarget* target);

  int m_deviceType = 0;
  std::string m_modelName;
  std::string m_layoutName;
  int m_featureFlags = kFeatureMenuBase;
  bool m_sleepTimer = false;
  bool m_rgbKeyboard = false;
  std::string m_firmwareVersion;
  std::string m_firmwareFile;
  std::string m_firmwareUrl;
  int m_defaultMode = 0;
  int m_defaultBrightness = 0;
  int m_defaultSpeed = 0;
  int m_brightnessMax = 0;
  int m_speedMax = 0;
  std::vector<LightModeEntry> m_lightModes;
  std::unordered_map<std::uint32_t, int> m_keyPositions;
  std::unordered_map<std::uint32_t, int> m_lightPositions;
  std::array<std::array<std::uint8_t, kMatrixColumns>, kMatrixRows> m_matrix{};
  int m_rowCount = 0;
  int m_columnCount = 0;
  LayoutRect m_keyboardRect;
  std::string m_keyboardImage;
  std::vector<LayoutKey> m_keys;
};

}  // namespace keltrane
