// What the keyboard operations read from and tell the main window: the values that
// select the data, the layout's position maps, the pages to reload, and the
// keyboard view with the live lighting sources.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Keyboard.h"
#include "model/Records.h"

namespace keltrane {

// Values owned by the main window. Read on the device worker.
class OperationsHost {
 public:
  virtual ~OperationsHost() = default;
  virtual int CurrentProfile() = 0;
  virtual int CurrentLayer() = 0;
  virtual int CurrentKey() = 0;
  virtual int CurrentLightMode() = 0;
  virtual int CustomLightSlot() = 0;
  virtual int ConnectionKind() = 0;
  virtual int DeviceType() = 0;
  virtual int MenuFlags() = 0;  // feature bits of the loaded layout (kFeature...)
  virtual int MusicMode() = 0;  // current music-mode number
  virtual bool HostRemapping() = 0;
  // Key-table / light-table position of a key code; -1 when the layout has none.
  virtual int KeyPosition(int keyCode) = 0;
  virtual int LightPosition(int keyCode) = 0;
  // Key index at a place of the layout's key matrix; kNoKey when no key.
  virtual int MatrixAt(int row, int column) = 0;
  // The HID usage of a recorded virtual key; 0 when it has none.
  virtual int UsageOfVirtualKey(int virtualKey) = 0;
  // Returns the single-key marker and clears it.
  virtual bool TakeSingleKeyMarker() = 0;
  virtual bool ModeSent() = 0;
  virtual void SetModeSent(bool sent) = 0;
};

// Page effects of the operations (custom-key, macro and light pages).
class KeyboardPages {
 public:
  virtual ~KeyboardPages() = default;
  virtual void ReloadMacroPage() = 0;
  virtual void ReloadKeyPage() = 0;
  virtual void ReloadLightPage() = 0;
  // Applies the stored light status (starts or stops the visualizer and screen sync).
  virtual void ApplyLightStatus() = 0;
  // Hands the layer's mappings to the filter and starts its monitor.
  virtual void ConfigureFilter() = 0;
  // After a wired factory reset: mode selector to its first entry, brightness 100,
  // second selector to its first entry.
  virtual void ResetLightControls() = 0;
};

// One key of the keyboard view with its light position and colour.
struct LiveKeyItem {
  int lightPosition = -1;
  std::uint32_t colour = 0;
};

// The keyboard view and the live lighting engines.
class KeyboardView {
 public:
  virtual ~KeyboardView() = default;
  // Colour of the key at a matrix place from the screen sync (screen true) or the
  // music visualizer.
  virtual std::uint32_t LiveColour(int row, int column, bool screen) = 0;
  virtual void SetKeyColor(int keyIndex, std::uint32_t colour) = 0;
  virtual void UpdateControl() = 0;
  virtual std::vector<LiveKeyItem> GetKeyItems() = 0;
  virtual void SetAllKeysColour(std::uint32_t colour) = 0;
  virtual void ClearModeColour() = 0;
  virtual void ShowKeyColours(const std::vector<KeyColour>& colours) = 0;
};

// The keyboard view of a session that shows none (a command run without a window): no live colours, no keys.
class NoKeyboardView final : public KeyboardView {
 public:
  std::uint32_t LiveColour(int, int, bool) override { return 0; }
  void SetKeyColor(int, std::uint32_t) override {}
  void UpdateControl() override {}
  std::vector<LiveKeyItem> GetKeyItems() override { return {}; }
  void SetAllKeysColour(std::uint32_t) override {}
  void ClearModeColour() override {}
  void ShowKeyColours(const std::vector<KeyColour>&) override {}
};

}  // namespace keltrane
