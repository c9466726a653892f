// The keyboard operations' data source over the profile store. Header only, so that
// the device library does not link the store; whoever creates it links keltrane_store.
#pragma once

#include "device/KeyboardData.h"
#include "store/ProfileStore.h"

namespace keltrane {

class StoreKeyboardData : public KeyboardData {
 public:
  explicit StoreKeyboardData(ProfileStore& store) : m_store(store) {}

  int ListKeyMappings(int profile, int fnLayer, std::vector<KeyMapping>& mappings) override {
    return m_store.ListKeyMappings(profile, fnLayer, mappings);
  }
  int ListMacroSteps(int macroId, std::vector<MacroStep>& steps) override {
    return m_store.ListMacroSteps(macroId, steps);
  }
  int ListKeyColours(int lightId, std::vector<KeyColour>& colours) override {
    return m_store.ListKeyColours(lightId, colours);
  }
  bool GetKeyMapping(int profile, int fnLayer, int keyCode, KeyMapping& mapping) override {
    return m_store.GetKeyMapping(profile, fnLayer, keyCode, mapping);
  }
  bool GetMacro(int macroId, MacroRecord& macro) override { return m_store.GetMacro(macroId, macro); }
  bool GetLightSetting(int profile, int mode, LightSetting& setting) override {
    return m_store.GetLightSetting(profile, mode, setting);
  }
  int SaveKeyMapping(const KeyMapping& mapping) override { return m_store.SaveKeyMapping(mapping); }

 private:
  ProfileStore& m_store;
};

}  // namespace keltrane
