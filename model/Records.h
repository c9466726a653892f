// Plain records that the profile store reads and writes, one per table row, with
// the constants that give their fixed values a name.
#pragma once

#include <string>

namespace keltrane {

// Lighting, per-key colours and music layers are global: they always live under
// profile 1. Key mappings are the only per-profile data and always use layer 0.
inline constexpr int kGlobalProfile = 1;
inline constexpr int kKeyMappingLayer = 0;

// Per-key colours of the custom lighting mode are stored under this fixed group
// number in `t_key_light_data.light_id` (not a `t_light_data` id).
inline constexpr int kKeyColourGroup = 128;
// Custom per-key colour slots: slot s keeps its colours under light id kKeyColourGroup + s.
inline constexpr int kCustomLightSlots = 3;

// The music page works on this one layer.
inline constexpr int kMusicLayerId = 1;

// `type` of a macro step: key pressed, key released. Steps of type 1 are not
// counted as playable.
inline constexpr int kStepTypeNotPlayable = 1;
inline constexpr int kStepTypeKeyPressed = 2;
inline constexpr int kStepTypeKeyReleased = 3;

// All texts are UTF-8. Integers are 32-bit signed; ids are the low 32 bits of
// the row id. Field order is fixed: code may use designated initialisers.

// One row of `t_profile_data` (table columns: profile, name, status, app, type).
struct ProfileRecord {
  int profileId = 0;
  std::string name{};
  std::string app{};  // written empty by the program
  int type = 0;       // written 0 by the program
  int status = 0;     // 1 on the one active profile
};

// One row of `t_key_macro_data`, the columns in table order. The last seven
// fields are the key-function encoding (KeyFunctionType). A key without a row
// has its default function.
struct KeyMapping {
  int keyId = 0;
  int profile = 0;
  int fnLayer = 0;
  int keyCode = 0;  // the key's `code` from the layout (HID usage)
  int layoutValue = 0;
  std::string layoutDesc{};
  int macroType = 0;
  int macroValue = 0;
  int macroValue2 = 0;
  int macroValue3 = 0;
  std::string macroDesc{};
};

// One row of `t_key_otherdata` after its id (`macro_value`): the extra text
// parameter of a key function (application path, web address or text).
struct KeyActionData {
  std::string description{};  // column macro_desc
  std::string parameter{};    // column param
  int type = 0;
};

// One row of `t_macro_data`.
struct MacroRecord {
  int macroId = 0;
  std::string name{};
  int linkCount = 0;  // written 0 by the program
  int playTimes = 0;  // repeat count
  int delayType = 0;  // delay mode
  int delayTime = 0;  // fixed delay, milliseconds
};

// One row of `t_macrorecord`: one step of a macro.
struct MacroStep {
  int recordId = 0;
  int macroId = 0;
  int type = 0;               // kStepTypeKeyPressed or kStepTypeKeyReleased
  int recordIndex = 0;        // position in the macro; steps are read in ascending order
  int value = 0;              // the key's virtual-key code
  int delayTime = 0;          // delay after the step, milliseconds
  std::string description{};  // column desc
};

// One row of `t_light_data`, the columns in table order: the settings of one
// lighting mode.
struct LightSetting {
  int lightId = 0;
  int profile = 0;
  std::string name{};
  int mode = 0;
  int brightness = 0;
  int speed = 0;
  int direction = 0;
  int colorful = 0;
  int colorIndex = 0;
  int colorValue = 0;  // COLORREF 0x00BBGGRR
  int configFunc = 0;  // the mode's `attribute` bit set from the layout
  int reserved = 0;
  int status = 0;  // 1 on the one row that is the current mode
};

// One row of `t_key_light_data`: the colour of one key in the custom mode.
struct KeyColour {
  int keyLightId = 0;
  int profile = 0;  // always kGlobalProfile
  int lightId = 0;  // kKeyColourGroup + custom slot (0–2)
  int keyCode = 0;
  int keyRgb = 0;  // packed colour
};

// The first eight columns of `t_musiclayer_data` (`sel` is not read).
struct MusicLayer {
  int layerId = 0;
  int profile = 0;
  std::string name{};
  int deviceIndex = 0;
  int foreMode = 0;
  int foreAmplitude = 0;
  int backMode = 0;
  int backBrightness = 0;  // column backb_right
};

// One lighting mode of a layout (an `info` element of its `light` list): what
// the layout loader reads and the default lighting rows of a fresh database take.
struct LightModeEntry {
  std::string name{};  // `name`: a language key number, as text
  int mode = 0;        // `mode`: sent to the keyboard, stored in t_light_data.mode
  int attribute = 0;   // `attribute`: bit set of the mode's settings (config_func)
};

}  // namespace keltrane
