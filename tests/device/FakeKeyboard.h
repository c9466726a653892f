// Stand-ins for the stored data and the keyboard session seen by the keyboard
// operations and the worker: an in-memory table of mappings, macros and lighting, a
// host that keeps its values in fields and records its page and view calls, and a
// worker host with a keyboard always there.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/DetectionHost.h"
#include "device/KeyboardData.h"
#include "device/OperationsHost.h"
#include "device/WorkerHost.h"

namespace keltrane::testing {

class FakeKeyboardData : public KeyboardData {
 public:
  std::vector<KeyMapping> mappings;  // of profile 1, layer 0
  std::map<int, MacroRecord> macros;
  std::map<int, std::vector<MacroStep>> steps;
  std::map<int, LightSetting> lights;             // by mode
  std::map<int, std::vector<KeyColour>> colours;  // by light id

  void Map(int keyCode, int type, int value) {
    KeyMapping m;
    m.profile = 1;
    m.keyCode = keyCode;
    m.macroType = type;
    m.macroValue = value;
    mappings.push_back(m);
  }
  // A macro of `pairs` press/release pairs of virtual key 'A' + i, 20 ms each.
  void Macro(int id, int playTimes, int pairs) {
    macros[id] = MacroRecord{id, "m", 0, playTimes, 1, 0};
    std::vector<MacroStep>& s = steps[id];
    s.clear();
    for (int i = 0; i < pairs; ++i) {
      s.push_back({0, id, 2, 2 * i, 'A' + i, 20, ""});
      s.push_back({0, id, 3, 2 * i + 1, 'A' + i, 20, ""});
    }
  }

  int ListKeyMappings(int profile, int layer, std::vector<KeyMapping>& out) override {
    out.clear();
    if (profile == 1 && layer == 0) out = mappings;
    return static_cast<int>(out.size());
  }
  int ListMacroSteps(int id, std::vector<MacroStep>& out) override {
    out = steps.count(id) ? steps[id] : std::vector<MacroStep>{};
    return static_cast<int>(out.size());
  }
  int ListKeyColours(int lightId, std::vector<KeyColour>& out) override {
    out = colours.count(lightId) ? colours[lightId] : std::vector<KeyColour>{};
    return static_cast<int>(out.size());
  }
  bool GetKeyMapping(int profile, int layer, int keyCode, KeyMapping& out) override {
    for (const KeyMapping& m : mappings)
      if (profile == 1 && layer == 0 && m.keyCode == keyCode) {
        out = m;
        return true;
      }
    return false;
  }
  bool GetMacro(int id, MacroRecord& out) override {
    if (!macros.count(id)) return false;
    out = macros[id];
    return true;
  }
  bool GetLightSetting(int profile, int mode, LightSetting& out) override {
    if (profile != 1 || !lights.count(mode)) return false;
    out = lights[mode];
    return true;
  }
  int SaveKeyMapping(const KeyMapping& m) override {
    std::erase_if(mappings, [&](const KeyMapping& x) { return x.keyCode == m.keyCode; });
    if (m.macroValue == 0 && m.macroValue2 == 0) return 0;
    mappings.push_back(m);
    return static_cast<int>(mappings.size());
  }
};

class FakeHost : public OperationsHost, public KeyboardPages, public KeyboardView {
 public:
  int profile = 1, layer = 0, currentKey = 0, lightMode = 1, customSlot = 0, kind = 0, type = 201;
  int menuFlags = 7, musicMode = 0;
  bool hostRemapping = false, singleKey = false, modeSent = true;
  std::uint32_t liveColour = 0;
  std::vector<std::string> calls;

  // Key positions: key code - 4 (so usage A = 4 sits at position 0); light positions
  // the same, unless overridden.
  std::map<int, int> positionOverride;

  int CurrentProfile() override { return profile; }
  int CurrentLayer() override { return layer; }
  int CurrentKey() override { return currentKey; }
  int CurrentLightMode() override { return lightMode; }
  int CustomLightSlot() override { return customSlot; }
  int ConnectionKind() override { return kind; }
  int DeviceType() override { return type; }
  int MenuFlags() override { return menuFlags; }
  int MusicMode() override { return musicMode; }
  bool HostRemapping() override { return hostRemapping; }
  int KeyPosition(int code) override { return positionOverride.count(code) ? positionOverride[code] : code - 4; }
  int LightPosition(int code) override { return KeyPosition(code); }
  int MatrixAt(int row, int column) override { return row == 0 && column < 10 ? column : 255; }
  int UsageOfVirtualKey(int vk) override { return vk >= 'A' && vk <= 'Z' ? vk - 61 : 0; }
  bool TakeSingleKeyMarker() override {
    bool was = singleKey;
    singleKey = false;
    return was;
  }
  bool ModeSent() override { return modeSent; }
  void SetModeSent(bool sent) override { modeSent = sent; }

  void ReloadMacroPage() override { calls.push_back("macro page"); }
  void ReloadKeyPage() override { calls.push_back("key page"); }
  void ReloadLightPage() override { calls.push_back("light page"); }
  void ApplyLightStatus() override { calls.push_back("light status"); }
  void ConfigureFilter() override { calls.push_back("filter"); }
  void ResetLightControls() override { calls.push_back("light controls"); }

  std::uint32_t LiveColour(int, int, bool) override { return liveColour; }
  void SetKeyColor(int, std::uint32_t) override { ++keyColourSets; }
  void UpdateControl() override { calls.push_back("update view"); }
  std::vector<LiveKeyItem> GetKeyItems() override {
    std::vector<LiveKeyItem> items;
    for (int i = 0; i < 10; ++i) items.push_back({i, liveColour});
    return items;
  }
  void SetAllKeysColour(std::uint32_t c) override { calls.push_back("all keys " + std::to_string(c)); }
  void ClearModeColour() override { calls.push_back("clear mode colour"); }
  void ShowKeyColours(const std::vector<KeyColour>& c) override {
    calls.push_back("show colours " + std::to_string(c.size()));
  }
  int keyColourSets = 0;
};

// The session as the worker sees it with a keyboard always there: type `deviceType`, the light page shown or not, the
// light flags; no detection (nothing is queued), no task handlers. `onConnectedAsked` runs on the worker each time
// it asks whether the keyboard is connected (once per pass).
class FakeWorkerHost : public WorkerHost, public TaskHandlers, public DetectionHost {
 public:
  std::atomic<bool> lightPageShown{false};
  std::atomic<int> lightFlags{0};
  std::atomic<int> deviceType{150};
  std::function<void()> onConnectedAsked;

  bool DeviceConnected() override {
    if (onConnectedAsked) onConnectedAsked();
    return true;
  }
  bool KeyboardPresent() override { return true; }
  bool LightPageShown() override { return lightPageShown; }
  int DeviceType() override { return deviceType; }
  int LightFlags() override { return lightFlags; }
  void TaskRunning(bool) override {}
  void ConfigurationWritten() override {}
  void StartVisualizer() override {}
  void CheckSoftwareVersion() override {}
  void CheckFirmwareVersion() override {}
  void DownloadSoftware() override {}
  void DownloadFirmwareTool() override {}
  void StartFirmwareTool() override {}
  void PlayMacro(int) override {}
  void SetKeyboardPresent(bool) override {}
  void SetDeviceConnected(bool) override {}
  std::vector<ConnectionCandidate> ConnectionEntries() override { return {}; }
  void MarkEntryPresent(std::size_t) override {}
  void ResetAllDeviceStates() override {}
  void SetDeviceState(int, int) override {}
  void SetConnectionKind(int) override {}
  void ShowConnected() override {}
  void ShowNoDevice() override {}
  void QueueTask(int) override {}
};

}  // namespace keltrane::testing
