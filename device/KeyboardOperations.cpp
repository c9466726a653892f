// The user-level operations on the keyboard.
#include "device/KeyboardOperations.h"

#include <algorithm>
#include <set>

#include "device/ProtocolB.h"
#include "model/DeviceType.h"
#include "model/KeyFunctionType.h"

namespace keltrane {
namespace {

constexpr std::uint32_t kMusicViewColour = 0xFFFF00;
constexpr std::uint32_t kLiveColourThreshold = 1;

bool IsProtocolA(int type) { return CommandSetOf(type) == CommandSet::A; }
bool IsProtocolB(int type) { return CommandSetOf(type) == CommandSet::B; }
bool IsMacroKind(int type) { return type == fn::kMacro || type == fn::kShortcut; }

}  // namespace

KeyboardOperations::KeyboardOperations(DeviceLink& link, KeyboardData& data, OperationsHost& host, KeyboardPages& pages,
                                       KeyboardView& view)
    : m_link(link), m_data(data), m_host(host), m_pages(pages), m_view(view) {}

bool KeyboardOperations::Alive() { return !m_link.Interrupted() && !m_link.CurrentLost(); }

std::vector<WireStep> KeyboardOperations::WireSteps(int macroId) {
  std::vector<MacroStep> steps;
  m_data.ListMacroSteps(macroId, steps);
  std::vector<WireStep> wire;
  wire.reserve(steps.size());
  for (const MacroStep& s : steps) wire.push_back({s.type, m_host.UsageOfVirtualKey(s.value), s.delayTime});
  return wire;
}

void KeyboardOperations::WriteKeyAssignments() {
  int type = m_host.DeviceType();
  if (IsProtocolA(type))
    WriteKeysA();
  else if (IsProtocolB(type))
    WriteKeysB();
}

void KeyboardOperations::WriteKeysA() {
  m_slotMap.clear();
  int slot = 0;
  std::vector<KeyMapping> mappings;
  m_data.ListKeyMappings(m_host.CurrentProfile(), m_host.CurrentLayer(), mappings);

  bool uploadFailed = false;
  for (const KeyMapping& m : mappings) {
    if (m.macroType != fn::kMacro) continue;
    MacroRecord macro;
    bool found = m_data.GetMacro(m.macroValue, macro);
    MacroBufferA buffer{};
    int total = protoA::BuildMacroBuffer(buffer, found, macro.playTimes, WireSteps(m.macroValue));
    if (!m_link.Pause(pause::kBeforeMacro)) return;
    for (const OutputReport& packet : protoA::EncodeMacroPackets(buffer, total, slot)) {
      if (!m_link.Pause(pause::kMacroPacketA)) return;
      if (!m_link.WriteReport(packet)) {
        uploadFailed = true;
        break;
      }
    }
    if (uploadFailed) break;
    m_slotMap[m.keyCode] = slot++;
  }
  if (!uploadFailed) {
    for (const KeyMapping& m : mappings) {
      if (m.macroType != fn::kShortcut) continue;
      if (!m_link.Pause(pause::kShortcutPacket)) return;
      m_link.WriteReport(protoA::EncodeShortcutPacket(m.macroValue, slot));
      m_slotMap[m.keyCode] = slot++;
    }
  }
  if (!m_link.Pause(pause::kMacroToKeyMap) || m_link.CurrentLost()) return;

  KeyMapBufferA keyMap{};
  mappings.clear();
  m_data.ListKeyMappings(m_host.CurrentProfile(), m_host.CurrentLayer(), mappings);
  for (const KeyMapping& m : mappings) {
    // A key the layout does not place, or placed past the 180 entries of the
    // buffer, is skipped rather than written over another key's entry.
    int position = m_host.KeyPosition(m.keyCode);
    protoA::PutKeyMapEntry(keyMap, position, m.keyCode, m.macroType, m.macroValue, m_slotMap);
  }
  for (const OutputReport& packet : protoA::EncodeKeyMapPackets(keyMap)) {
    if (!m_link.Pause(pause::kKeyMapPacket)) return;
    m_link.WriteReport(packet);
    if (m_link.CurrentLost()) return;
  }
}

bool KeyboardOperations::WriteMacroSlotB(int slot, int keyCode, int macroType, int macroValue) {
  MacroImageB image;
  if (macroType == fn::kMacro) {
    MacroRecord macro;
    bool found = m_data.GetMacro(macroValue, macro);
    auto steps = protoB::UserMacroSteps(WireSteps(macroValue));
    image = protoB::BuildMacroImage(slot, found ? keyCode : 0, found ? (macro.playTimes & 0xFF) : 0, steps);
  } else if (macroType == fn::kShortcut) {
    image = protoB::BuildMacroImage(slot, keyCode, 1, protoB::ShortcutSteps(macroValue));
  } else {
    image = protoB::BuildClearImage(slot);
  }
  // The 28 reports form one image; the music level must not land in between.
  DeviceLink::Burst burst(m_link);
  for (const FeatureReport& report : protoB::EncodeMacroSlotReports(image)) {
    m_link.SendFeature(report);  // 16 ms before each report
    if (!Alive()) return false;
  }
  return true;
}

bool KeyboardOperations::WriteRemapSlotB(int slot, int keyCode) {
  KeyMapping m;
  if (!m_data.GetKeyMapping(m_host.CurrentProfile(), m_host.CurrentLayer(), keyCode, m)) m = KeyMapping{};
  if (m.macroValue < 1) {
    m_link.SendFeature(protoB::EncodeRemapSlot(slot, 0, 0));
  } else if (m.macroType != fn::kDefault && !IsMacroKind(m.macroType)) {
    m_link.SendFeature(protoB::EncodeRemapSlot(slot, keyCode, m.macroValue));
  }
  return Alive();
}

void KeyboardOperations::WriteKeysB() {
  // The marker is taken first: it covers this one write whatever becomes of it,
  // and a write that ends early must not leave it for the next whole-layer write.
  bool singleKey = m_host.TakeSingleKeyMarker();
  SlotTable table;
  if (!m_link.ReadSlotTable(table) || !Alive()) return;
  if (singleKey) {
    WriteSingleKeyB(table);
    return;
  }
  for (int i = 1; i <= protoB::kClearedMacroSlots; ++i) {
    int key = table.MacroSlotKey(i);
    if (key == 0) continue;
    if (!m_link.Pause(pause::kBetweenSlotWrites) || !WriteMacroSlotB(i, key, fn::kDefault, 0)) return;
  }
  for (int i = 1; i <= protoB::kRemapSlots; ++i) {
    if (table.RemapSlotKey(i) == 0) continue;
    if (!m_link.Pause(pause::kBetweenSlotWrites) || !WriteRemapSlotB(i, 0)) return;
  }
  std::vector<KeyMapping> mappings;
  m_data.ListKeyMappings(m_host.CurrentProfile(), m_host.CurrentLayer(), mappings);
  int macroSlot = 1;
  int remapSlot = 1;
  for (const KeyMapping& m : mappings) {
    if (m.macroType == fn::kDefault) continue;
    if (IsMacroKind(m.macroType)) {
      // The keyboard has 13 macro slots; further macros are not sent rather than
      // numbered into slots that do not exist.
      if (macroSlot > protoB::kMacroSlots) continue;
      if (!m_link.Pause(pause::kBetweenSlotWrites) ||
          !WriteMacroSlotB(macroSlot++, m.keyCode, m.macroType, m.macroValue))
        return;
    } else {
      if (remapSlot > protoB::kRemapSlots) continue;
      if (!m_link.Pause(pause::kBetweenSlotWrites) || !WriteRemapSlotB(remapSlot++, m.keyCode)) return;
    }
  }
}

void KeyboardOperations::WriteSingleKeyB(const SlotTable& table) {
  if (!m_link.Pause(pause::kBeforeSingleKey)) return;
  int key = m_host.CurrentKey();
  KeyMapping m;
  if (!m_data.GetKeyMapping(m_host.CurrentProfile(), m_host.CurrentLayer(), key, m)) m = KeyMapping{};
  if (IsMacroKind(m.macroType)) {
    int slot = table.MacroSlotOf(key);
    if (slot == 0) slot = table.FirstFreeMacroSlot();
    if (slot == 0) slot = 1;
    WriteMacroSlotB(slot, key, m.macroType, m.macroValue);
  } else if (m.macroType == fn::kKey) {
    int slot = table.RemapSlotOf(key);
    if (slot == 0) slot = table.FirstFreeRemapSlot();
    if (slot == 0) slot = 1;
    WriteRemapSlotB(slot, key);
  } else {
    int macroSlot = table.MacroSlotOf(key);
    if (macroSlot != 0 && !WriteMacroSlotB(macroSlot, key, m.macroType, m.macroValue)) return;
    int remapSlot = table.RemapSlotOf(key);
    if (remapSlot != 0) WriteRemapSlotB(remapSlot, key);
  }
}

void KeyboardOperations::WriteLighting() {
  int type = m_host.DeviceType();
  LightSetting s;
  if (!(IsProtocolA(type) || IsProtocolB(type))) return;
  if (!m_data.GetLightSetting(kGlobalProfile, m_host.CurrentLightMode(), s)) return;
  if (IsProtocolA(type)) {
    if (!m_host.ModeSent())
      m_link.WriteReport(protoA::EncodeSelectMode(s.mode));
    else
      m_link.WriteReport(protoA::EncodeLightParams(s.direction, s.colorful, s.speed,
                                                   static_cast<std::uint32_t>(s.colorValue), s.brightness));
    m_host.SetModeSent(true);
    return;
  }
  int kind = m_host.ConnectionKind();
  if (kind == kConnectionWired) {
    m_link.SendFeature(protoB::EncodeLightingWired(s.mode, s.brightness, s.speed, s.colorIndex, s.direction,
                                                   s.configFunc, m_host.CustomLightSlot()));
  } else if (kind == kConnectionReceiver || kind == kConnectionWireless) {
    m_link.WriteData(protoB::EncodeLightingWireless(s.mode, s.brightness, s.speed, s.colorIndex, s.direction,
                                                    m_host.CustomLightSlot()));
  }
}

void KeyboardOperations::WriteCustomColours() {
  // The table of the custom slot the keyboard has selected (the light page edits one slot at a time).
  const int slot = std::clamp(m_host.CustomLightSlot(), 0, kCustomLightSlots - 1);
  std::vector<KeyColour> colours;
  m_data.ListKeyColours(kKeyColourGroup + slot, colours);
  ColourBufferA buffer{};
  for (const KeyColour& c : colours)
    protoA::PutTableColour(buffer, m_host.LightPosition(c.keyCode), static_cast<std::uint32_t>(c.keyRgb));
  for (const OutputReport& packet : protoA::EncodeColourTablePackets(buffer)) {
    if (!m_link.Pause(pause::kColourPacket)) return;
    if (!m_link.WriteReport(packet)) return;
  }
}

void KeyboardOperations::FactoryReset() {
  int type = m_host.DeviceType();
  if (IsProtocolA(type)) {
    m_link.WriteReport(protoA::EncodeFactoryReset());
    if (!m_link.Pause(pause::kAfterFactoryReset)) return;
  } else if (IsProtocolB(type)) {
    int kind = m_host.ConnectionKind();
    if (kind == kConnectionReceiver || kind == kConnectionWireless) {
      m_link.WriteData(protoB::EncodeFactoryResetWireless1());
      if (!m_link.Pause(pause::kWirelessReset) || m_link.CurrentLost()) return;
      m_link.WriteData(protoB::EncodeFactoryResetWireless2());
    } else {
      m_link.SendFeature(protoB::EncodeFactoryResetWired());
      if (!m_link.Pause(pause::kAfterFactoryReset)) return;
    }
  } else {
    return;
  }
  m_pages.ReloadMacroPage();
  m_pages.ReloadKeyPage();
  m_pages.ReloadLightPage();
  if (IsProtocolB(type) && m_host.ConnectionKind() == kConnectionWired) m_pages.ResetLightControls();
}

void KeyboardOperations::InitialiseAfterConnection() {
  int flags = m_host.MenuFlags();
  if (flags & kFeatureMacros) m_pages.ReloadMacroPage();
  if (flags & kFeatureCustomKeys) {
    if (!m_host.HostRemapping()) ReconcileMacros();
    m_pages.ReloadKeyPage();
    if (m_host.HostRemapping()) m_pages.ConfigureFilter();
  }
  if (flags & kFeatureLighting) {
    m_pages.ReloadLightPage();
    m_pages.ApplyLightStatus();
  }
}

void KeyboardOperations::ReconcileMacros() {
  int type = m_host.DeviceType();
  if (!ReconcilesMacroSlots(type) || m_host.HostRemapping()) return;
  SlotTable table;
  // A table that could not be read in full says nothing about the keyboard;
  // stored mappings are only reset on a complete answer.
  bool complete = false;
  if (!m_link.ReadSlotTable(table, complete) || !complete || !Alive()) return;
  std::set<int> onKeyboard;
  for (int s = 1; s <= protoB::kMacroSlots; ++s) onKeyboard.insert(table.MacroSlotKey(s));
  std::vector<KeyMapping> mappings;
  int profile = m_host.CurrentProfile();
  int layer = m_host.CurrentLayer();
  m_data.ListKeyMappings(profile, layer, mappings);
  for (const KeyMapping& m : mappings) {
    // Only macro and shortcut keys are reconciled with the macro slots; keys
    // remapped to another key live in remap slots and keep their mapping.
    if (!IsMacroKind(m.macroType) || onKeyboard.count(m.keyCode) != 0) continue;
    KeyMapping cleared;
    cleared.profile = profile;
    cleared.fnLayer = layer;
    cleared.keyCode = m.keyCode;
    m_data.SaveKeyMapping(cleared);
  }
}

void KeyboardOperations::LiveLightingFrame(int lightFlags) {
  bool screen = (lightFlags & lightbit::kScreen) != 0;
  bool lit = false;
  for (int row = 0; row < kMatrixRows; ++row) {
    for (int column = 0; column < kMatrixColumns; ++column) {
      int key = m_host.MatrixAt(row, column);
      if (key == kNoKey) continue;
      std::uint32_t colour = m_view.LiveColour(row, column, screen);
      m_view.SetKeyColor(key, colour);
      if (colour > kLiveColourThreshold) lit = true;
    }
  }
  m_view.UpdateControl();
  if (!lit || m_host.ConnectionKind() != kConnectionWired) return;

  ColourBufferA frame{};
  for (const LiveKeyItem& item : m_view.GetKeyItems()) protoA::PutFrameColour(frame, item.lightPosition, item.colour);
  if (!m_hostColoursOn) {
    m_link.WriteReport(protoA::EncodeHostColourSwitch());
    m_hostColoursOn = true;
  }
  for (const OutputReport& packet : protoA::EncodeFramePackets(frame)) {
    if (!m_link.Pause(pause::kColourPacket)) return;
    if (!m_link.WriteLightReport(packet)) return;
  }
}

void KeyboardOperations::MusicLevel(int level) {
  if (!IsProtocolB(m_host.DeviceType())) return;
  m_view.SetAllKeysColour(kMusicViewColour);
  m_link.SendFeatureChecked(protoB::EncodeMusicLevel(m_host.MusicMode(), level));
}

void KeyboardOperations::CustomSlotLighting() {
  if (!HasHostDrivenLighting(m_host.DeviceType())) return;
  LightSetting s;
  int slot = m_host.CustomLightSlot();
  // As with every lighting write, a mode without a stored setting leaves the
  // keyboard untouched rather than sending a blank record (mode 0 - 1 = 0xFF).
  if (m_data.GetLightSetting(kGlobalProfile, m_host.CurrentLightMode(), s))
    m_link.SendFeature(protoA::EncodeFeatureLighting(s.mode, s.brightness, s.speed, s.configFunc, slot));
  m_view.ClearModeColour();
  std::vector<KeyColour> colours;
  m_data.ListKeyColours(kKeyColourGroup + slot, colours);
  m_view.ShowKeyColours(colours);
}

}  // namespace keltrane
