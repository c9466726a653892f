// The user-level operations on the keyboard: key assignments and macros, lighting,
// custom per-key colours, factory reset, initialisation after a connection, macro
// reconciliation, the live lighting frame, the music level and custom-slot lighting.
#pragma once

#include <vector>

#include "device/DeviceLink.h"
#include "device/KeyboardData.h"
#include "device/OperationsHost.h"
#include "device/ProtocolA.h"

namespace keltrane {

// Runs on the device worker, except MusicLevel (audio thread) and
// CustomSlotLighting (main thread), which touch no member state.
// No operation reports failure: a command that fails is left behind (as the
// keyboard would be left), and an operation ends early when the keyboard is
// unplugged or the worker is being stopped.
class KeyboardOperations {
 public:
  KeyboardOperations(DeviceLink& link, KeyboardData& data, OperationsHost& host, KeyboardPages& pages,
                     KeyboardView& view);

  // The key-writing task (task::kWriteKeys): macro upload and key map (set A)
  // or the slot-table based write (set B).
  void WriteKeyAssignments();
  // The lighting task (task::kWriteLighting).
  void WriteLighting();
  // The custom-colour task (task::kWriteColours): the 0x8B colour table, for
  // every device type.
  void WriteCustomColours();
  // The factory-reset task (task::kFactoryReset).
  void FactoryReset();
  // The initialisation task after a connection (task::kInitialise).
  void InitialiseAfterConnection();
  // Resets the stored macro and shortcut mappings of the layer whose key holds no
  // macro slot on the keyboard (ReconcilesMacroSlots of the device type).
  void ReconcileMacros();
  // One frame of live lighting (idle pass, HasHostDrivenLighting types).
  void LiveLightingFrame(int lightFlags);
  // Music level of the sound-reactive mode (set B).
  void MusicLevel(int level);
  // Custom-slot lighting (set A, light page).
  void CustomSlotLighting();

  // The 0-based macro slots of the last set-A upload (worker thread only).
  const MacroSlotMap& SlotMap() const { return m_slotMap; }

 private:
  void WriteKeysA();
  void WriteKeysB();
  void WriteSingleKeyB(const SlotTable& table);
  // Writes the 28 reports of macro slot `slot`. False when the keyboard went away.
  bool WriteMacroSlotB(int slot, int keyCode, int macroType, int macroValue);
  // Writes remap slot `slot` from the stored mapping of `keyCode`. False when the
  // keyboard went away.
  bool WriteRemapSlotB(int slot, int keyCode);
  std::vector<WireStep> WireSteps(int macroId);
  // True while the keyboard is reachable and the worker is not being stopped.
  bool Alive();

  DeviceLink& m_link;
  KeyboardData& m_data;
  OperationsHost& m_host;
  KeyboardPages& m_pages;
  KeyboardView& m_view;
  MacroSlotMap m_slotMap;
  bool m_hostColoursOn = false;  // the 0xF0 0xF4 0x01 switch went out this run
};

}  // namespace keltrane
