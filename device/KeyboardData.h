// The stored data the keyboard operations read: key mappings, macros, lighting and
// per-key colours, with the signatures of the profile store's operations.
#pragma once

#include <vector>

#include "model/Records.h"

namespace keltrane {

// Implemented over the profile store (StoreKeyboardData) and by test fixtures.
// Called on the device worker (and, for the custom-slot lighting, the main thread).
class KeyboardData {
 public:
  virtual ~KeyboardData() = default;
  // Fill the list and return its count; 0 and an empty list on failure.
  virtual int ListKeyMappings(int profile, int fnLayer, std::vector<KeyMapping>& mappings) = 0;
  virtual int ListMacroSteps(int macroId, std::vector<MacroStep>& steps) = 0;
  virtual int ListKeyColours(int lightId, std::vector<KeyColour>& colours) = 0;
  // Return true when a row came; the record is filled only then.
  virtual bool GetKeyMapping(int profile, int fnLayer, int keyCode, KeyMapping& mapping) = 0;
  virtual bool GetMacro(int macroId, MacroRecord& macro) = 0;
  virtual bool GetLightSetting(int profile, int mode, LightSetting& setting) = 0;
  // Stores a mapping; one whose values are 0 returns the key to its default.
  // Returns the new row id, 0 when nothing was inserted.
  virtual int SaveKeyMapping(const KeyMapping& mapping) = 0;
};

}  // namespace keltrane
