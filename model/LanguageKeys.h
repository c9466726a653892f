// Every language key the program looks up in section "KB.DIALOG": named constants
// for the code and kLanguageKeys, the one list that both language files must define.
#pragma once

#include <cstddef>

#include "model/KeyFunctionType.h"

namespace keltrane {

namespace lang {

// --- Window frame, tray menu, common buttons -------------------------------
inline constexpr int kTipDialogClose = 1;      // close button of the key-function dialog
inline constexpr int kTipMinimize = 2;         // main window minimise button
inline constexpr int kTipWebsite = 5;          // main window website button
inline constexpr int kTrayCloseBehavior = 10;  // tray menu item 200: close-behaviour dialog
inline constexpr int kTrayExit = 11;           // tray menu item 100: exit
inline constexpr int kButtonOk = 20;           // message box, one-button type
inline constexpr int kButtonConfirm = 22;      // close-behaviour dialog and key-function dialog
inline constexpr int kButtonYes = 23;          // message box question type, confirm
inline constexpr int kButtonCancel = 25;       // message box question type, cancel
inline constexpr int kImport = 26;             // profile import tooltip, macro import button
inline constexpr int kExport = 27;             // profile export tooltip, macro export button
inline constexpr int kTipProfileAdd = 28;
inline constexpr int kTipProfileRename = 29;
inline constexpr int kTipProfileDelete = 30;
inline constexpr int kMacroCopy = 31;   // macro page copy button
inline constexpr int kMacroPaste = 32;  // macro list context menu: copy the remembered macro again
inline constexpr int kRename = 33;      // macro rename button; title of the name messages

// --- Tabs and home page ----------------------------------------------------
inline constexpr int kTabHome = 50;
inline constexpr int kTabCustomKeys = 51;
inline constexpr int kTabMacros = 52;
inline constexpr int kTabLighting = 53;
// The text reload names key 55 among the tab texts (item id 5 would give 55);
// it holds the same text as 56 so the settings tab reads right either way.
inline constexpr int kTabSettingsReload = 55;
inline constexpr int kTabSettings = 56;
inline constexpr int kKeyboardConnected = 60;  // home page connection message
inline constexpr int kNoKeyboardConnected = 61;

// --- Profiles --------------------------------------------------------------
// Default profile name word ("%s %d"); also the title of the profile-limit
// message. Must be exactly "Profile" in 1033 and "Perfil" in 1046: the
// shown-label rule swaps these two words.
inline constexpr int kProfileWord = 65;

// --- Light page ------------------------------------------------------------
inline constexpr int kBrightness = 82;
inline constexpr int kSpeed = 83;
inline constexpr int kDirection = 85;
inline constexpr int kCustomSlotWord = 86;     // custom slot items "%s 1" … "%s 3"
inline constexpr int kEditKeyColors = 87;      // per-key editor button
inline constexpr int kColor = 89;              // preset colour rows and music colour label
inline constexpr int kColorful = 90;           // colourful check box
inline constexpr int kPalette = 91;            // colour wheel group label
inline constexpr int kMusicEffect = 100;       // foreground effect and visualizer style label
inline constexpr int kMusicLayerWord = 101;    // default music layer name, followed by " 1"
inline constexpr int kMusicSensitivity = 102;  // music amplitude slider
inline constexpr int kVisualizerGain = 103;
inline constexpr int kMusicBackground = 104;  // background effect label
inline constexpr int kMusicBackgroundBrightness = 105;
// Music effect names, by visualizer palette number.
inline constexpr int kEffectGreenYellowRed = 106;  // palette 9
inline constexpr int kEffectRainbow = 107;         // palette 13
inline constexpr int kEffectReverseRainbow = 108;  // palette 14
inline constexpr int kEffectColorWheel = 109;      // palette 17
inline constexpr int kEffectColorCycle = 110;      // palette 19
inline constexpr int kEffectWhite = 111;           // palette 1
inline constexpr int kEffectRed = 112;             // palette 2
inline constexpr int kEffectOrange = 113;          // palette 3
inline constexpr int kEffectYellow = 114;          // palette 4
inline constexpr int kEffectGreen = 115;           // palette 5
inline constexpr int kEffectOff = 117;             // background palette 0
inline constexpr int kEffectBlue = 118;            // palette 7
inline constexpr int kVisualizerStyle1 = 120;      // music-mode number 1
inline constexpr int kVisualizerStyle2 = 121;      // music-mode number 2
// Label for the visualizer frame-interval combo ("33ms" …). Key 104 reads
// "Background", which is wrong beside that combo; use this key there instead.
inline constexpr int kVisualizerInterval = 122;
// Shown on the light page while the screen sync mode is chosen but the screen cannot be read (no screen cast
// portal, or the user refused the cast).
inline constexpr int kScreenSyncUnavailable = 123;
// Labels of the six colour areas: area k (1 to 6) is kAreaFirst + k − 1.
inline constexpr int kAreaFirst = 541;
inline constexpr int kAreaLast = 546;
// Light mode names: the `name` of each `info` element of the shipped layouts
// (data/layouts) is one of these keys; the mode list shows its text.
inline constexpr int kLightModeStatic = 800;
inline constexpr int kLightModeBreathing = 801;
inline constexpr int kLightModeWave = 802;
inline constexpr int kLightModeRain = 803;
inline constexpr int kLightModeRipple = 804;
inline constexpr int kLightModeReactive = 805;
inline constexpr int kLightModeSpectrumCycle = 806;
inline constexpr int kLightModeZones = 807;   // the six colour areas
inline constexpr int kLightModeCustom = 808;  // per-key colours
inline constexpr int kLightModeMusic = 809;
inline constexpr int kLightModeScreenSync = 810;
inline constexpr int kLightModeFirst = kLightModeStatic;
inline constexpr int kLightModeLast = kLightModeScreenSync;

// --- Settings page ---------------------------------------------------------
inline constexpr int kLanguage = 150;
inline constexpr int kStartAtLogin = 151;
inline constexpr int kResetProfileKeys = 152;  // button 239
inline constexpr int kFactoryReset = 153;      // button 240
// Export of a profile with none selected. The texts 151 and 152 named for this
// message are the settings page's check box and button labels; use these.
inline constexpr int kSelectProfileFirst = 154;
inline constexpr int kExportProfileTitle = 155;
inline constexpr int kUpdateSoftware = 156;  // button 241; title of the no-update message
inline constexpr int kUpdateFirmware = 157;  // button 242; title of the firmware questions
inline constexpr int kResetProfileKeysQuestion = 165;
inline constexpr int kResetProfileKeysTitle = 166;
inline constexpr int kFactoryResetQuestion = 167;
inline constexpr int kFactoryResetTitle = 168;
inline constexpr int kSoftwareUpToDate = 175;
inline constexpr int kFirmwareUpdateQuestion = 176;
inline constexpr int kFirmwareReinstallQuestion = 177;

// --- Close behaviour -------------------------------------------------------
// 170 is both the close-behaviour dialog's caption and its "exit" radio button.
inline constexpr int kExitProgram = 170;
inline constexpr int kMinimizeToTray = 171;  // radio button; close tooltip unless exit_mode is 2
inline constexpr int kTipExit = 172;         // close tooltip when exit_mode is 2

// --- Custom-key page and key-function dialog --------------------------------
inline constexpr int kRestoreDefault = 201;  // key menu item 606
inline constexpr int kDisableKey = 202;      // key menu item 607, tip title and description of kind 1
inline constexpr int kKeyCombination = 203;
inline constexpr int kFunctionType = 204;     // label of the dialog's kind combo
inline constexpr int kKindKeyFunction = 205;  // tip title of kinds 2 and 12
inline constexpr int kKindMacro = 206;        // kind 3; menu item 608; dialog title; empty-macro title
inline constexpr int kKindMouseButton = 207;  // kind 5
inline constexpr int kKindMedia = 208;        // kind 6
inline constexpr int kKindShortcut = 209;     // kind 7; menu item 609; dialog title
inline constexpr int kKindRunProgram = 210;   // kind 8
inline constexpr int kKindOpenWebPage = 211;  // kind 9
inline constexpr int kKindTypeText = 212;     // kind 10
inline constexpr int kTipBrowse = 218;
// Mouse button names of kind 5: value 1 → 220, 2 → 222, 3 → 223, 7 → 227, 8 → 228.
inline constexpr int kMouseLeft = 220;
inline constexpr int kMouseMiddle = 222;
inline constexpr int kMouseRight = 223;
inline constexpr int kMouseForward = 227;  // value 7, the fifth button
inline constexpr int kMouseBack = 228;     // value 8, the fourth button
// Entries 1 to 7 of kind 6, also the media items of the key-function list:
// entry n is kMediaEntryFirst + n − 1 (play/pause, stop, previous, next,
// volume up, volume down, mute).
inline constexpr int kMediaEntryFirst = 230;
inline constexpr int kMediaEntryLast = 236;
// Tooltips of the other special items of the key-function list.
inline constexpr int kFuncMyComputer = 252;   // code 249
inline constexpr int kFuncCalculator = 270;   // code 242
inline constexpr int kFuncEmail = 271;        // code 240
inline constexpr int kFuncMediaPlayer = 272;  // code 232
inline constexpr int kFuncWebHome = 273;      // code 241
inline constexpr int kFuncWebRefresh = 274;   // code 246
inline constexpr int kFuncWebStop = 275;      // code 245
inline constexpr int kFuncWebBack = 276;      // code 243
inline constexpr int kFuncWebForward = 277;   // code 244
inline constexpr int kFuncFavorites = 278;    // code 248
inline constexpr int kFuncWebSearch = 279;    // code 247
inline constexpr int kMacroHasNoSteps = 293;  // key-function dialog, title 206
inline constexpr int kMacroSlotsFull = 363;   // 12 macro/shortcut keys (title 364)
inline constexpr int kMacroSlotsFullTitle = 364;
inline constexpr int kFnKeyFixed = 365;  // Fn key chosen (title 366)
inline constexpr int kFnKeyTitle = 366;
inline constexpr int kRemapSlotsFull = 367;  // 10 remapped keys (title 368)
inline constexpr int kRemapSlotsFullTitle = 368;
inline constexpr int kMappingNotSaved = 369;     // a key's new function could not be written to the store
inline constexpr int kProfileApplication = 375;  // profile menu: the application that makes it current
inline constexpr int kNoApplication = 376;       // application menu: none
// Profile menu, in place of 375 when the desktop does not tell which application has the focus.
inline constexpr int kProfileApplicationUnavailable = 377;
// The key-function dialog's other kinds: the profile switch's name, and what a confirm it refuses says.
inline constexpr int kKindSwitchProfile = 380;      // kind 11; menu item and kind box entry
inline constexpr int kCombinationWithoutKey = 381;  // a key combination with no key captured
inline constexpr int kProgramNotFound = 382;        // no such program, or not executable
inline constexpr int kAddressNotWeb = 383;          // an address that is not http(s)
inline constexpr int kTextEmpty = 384;              // a text function without text
inline constexpr int kPressKeyPrompt = 385;         // the key field while it waits for a key

// Online update: the question before a download and the failures the user is told of.
inline constexpr int kUpdateConfirm = 370;         // no placeholder: texts never hold '%'
inline constexpr int kUpdateDownloadFailed = 371;  // no answer, a broken transfer or cancelled
inline constexpr int kUpdateNotVerified = 372;     // checksum or signature of the package wrong or missing
inline constexpr int kUpdateUnpackFailed = 373;    // the package could not be unpacked safely
inline constexpr int kUpdateStartFailed = 374;     // the installer or the firmware tool did not start

// System shortcut names of kind 7: value v (1 to 15) is kShortcutBase + v.
inline constexpr int kShortcutBase = 700;
inline constexpr int kShortcutFirst = 701;
inline constexpr int kShortcutLast = 715;

// --- Profiles panel messages -----------------------------------------------
inline constexpr int kDeleteProfileQuestion = 290;
inline constexpr int kDeleteProfileTitle = 291;
inline constexpr int kProfileLimit = 295;         // title 65
inline constexpr int kProfileImportFailed = 296;  // not a profile file, or damaged (title 26)
inline constexpr int kProfileExportFailed = 297;  // the file could not be written (title 155)
inline constexpr int kProfileNotSaved = 298;      // a profile change the store refused

// --- Macro page --------------------------------------------------------------
inline constexpr int kMacroListTitle = 300;
inline constexpr int kInsertPosition = 301;  // label of combo 200
inline constexpr int kInsertAfter = 302;
inline constexpr int kInsertBefore = 303;
inline constexpr int kEventKeyboard = 304;  // radio 201; also the custom-key view's tip title
inline constexpr int kEventMouse = 305;
inline constexpr int kEventDelay = 306;
inline constexpr int kEventMouseLeft = 307;    // combo 206 data 1
inline constexpr int kEventMouseMiddle = 308;  // data 2
inline constexpr int kEventMouseRight = 309;   // data 3
inline constexpr int kInsert = 310;
inline constexpr int kNewMacro = 311;
inline constexpr int kDelete = 312;  // delete-macro button and delete-step tooltip
inline constexpr int kRepeatCount = 316;
inline constexpr int kDelayRecorded = 317;
inline constexpr int kDelayNone = 318;
inline constexpr int kDelayFixed = 319;
inline constexpr int kMilliseconds = 320;
inline constexpr int kStartRecording = 321;
inline constexpr int kStopRecording = 322;
inline constexpr int kEditSteps = 323;
inline constexpr int kTipSetDelay = 325;
inline constexpr int kTipMoveUp = 326;
inline constexpr int kTipMoveDown = 327;
inline constexpr int kSaveSteps = 329;
inline constexpr int kNameRefused = 330;  // empty or filtered name (title 33)
inline constexpr int kMacroWord = 331;    // default macro names and the "Macro" label rule
inline constexpr int kColumnKey = 335;    // record list headings
inline constexpr int kColumnAction = 336;
inline constexpr int kColumnDelay = 337;
// Export of a macro with none selected: text 540. The caption key 541 named for
// this message is the label of colour area 1 on the light page; use 539 as caption.
inline constexpr int kExportMacroTitle = 539;
inline constexpr int kSelectMacroFirst = 540;
inline constexpr int kNameHasFilterWord = 621;  // macro rename (title 33)

}  // namespace lang

// The one list of keys the program uses, ascending. Both language files define
// every one of them with a non-empty text (checked by language_files_tests).
inline constexpr int kLanguageKeys[] = {
    // Frame, tray menu, common buttons and tooltips.
    1,
    2,
    5,
    10,
    11,
    20,
    22,
    23,
    25,
    26,
    27,
    28,
    29,
    30,
    31,
    32,
    33,
    // Tabs and home page connection message.
    50,
    51,
    52,
    53,
    55,
    56,
    60,
    61,
    // Default profile word.
    65,
    // Light page labels, music and visualizer settings, effect names.
    82,
    83,
    85,
    86,
    87,
    89,
    90,
    91,
    100,
    101,
    102,
    103,
    104,
    105,
    106,
    107,
    108,
    109,
    110,
    111,
    112,
    113,
    114,
    115,
    117,
    118,
    120,
    121,
    122,
    123,
    // Settings page, its messages, the close-behaviour dialog.
    150,
    151,
    152,
    153,
    154,
    155,
    156,
    157,
    165,
    166,
    167,
    168,
    170,
    171,
    172,
    175,
    176,
    177,
    // Key menu, key-function kinds 202–212, browse tooltip.
    201,
    202,
    203,
    204,
    205,
    206,
    207,
    208,
    209,
    210,
    211,
    212,
    218,
    // Mouse buttons 220–228 and the seven entries 230–236.
    220,
    221,
    222,
    223,
    224,
    225,
    226,
    227,
    228,
    230,
    231,
    232,
    233,
    234,
    235,
    236,
    // Key-function list tooltips.
    252,
    270,
    271,
    272,
    273,
    274,
    275,
    276,
    277,
    278,
    279,
    // Profile and macro messages.
    290,
    291,
    293,
    295,
    296,
    297,
    298,
    // Macro page.
    300,
    301,
    302,
    303,
    304,
    305,
    306,
    307,
    308,
    309,
    310,
    311,
    312,
    316,
    317,
    318,
    319,
    320,
    321,
    322,
    323,
    325,
    326,
    327,
    329,
    330,
    331,
    335,
    336,
    337,
    // Custom-key limits and the Fn key.
    363,
    364,
    365,
    366,
    367,
    368,
    369,
    // Online update texts.
    370,
    371,
    372,
    373,
    374,
    // The profile's application.
    375,
    376,
    377,
    // The key-function dialog's other kinds.
    380,
    381,
    382,
    383,
    384,
    385,
    // Macro export message and the six colour areas.
    539,
    540,
    541,
    542,
    543,
    544,
    545,
    546,
    // Filtered macro name.
    621,
    // System shortcut names 700–715.
    700,
    701,
    702,
    703,
    704,
    705,
    706,
    707,
    708,
    709,
    710,
    711,
    712,
    713,
    714,
    715,
    // Light mode names used by the shipped layouts.
    800,
    801,
    802,
    803,
    804,
    805,
    806,
    807,
    808,
    809,
    810,
};

inline constexpr std::size_t kLanguageKeyCount = sizeof(kLanguageKeys) / sizeof(kLanguageKeys[0]);

// True when `key` is in kLanguageKeys.
constexpr bool IsLanguageKey(int key) {
  for (int k : kLanguageKeys) {
    if (k == key) return true;
  }
  return false;
}

namespace lang {

// Label key of a key-function kind (`macro_type`), shown in a key's tip; 0 for
// kinds without one (Default, SwitchProfile, unknown kinds).
constexpr int KindLabel(int macroType) {
  switch (static_cast<KeyFunctionType>(macroType)) {
    case KeyFunctionType::Disabled:
      return kDisableKey;
    case KeyFunctionType::Key:
    case KeyFunctionType::ListEntry:
      return kKindKeyFunction;
    case KeyFunctionType::Macro:
      return kKindMacro;
    case KeyFunctionType::MouseButton:
      return kKindMouseButton;
    case KeyFunctionType::FixedFunction:
      return kKindMedia;
    case KeyFunctionType::Shortcut:
      return kKindShortcut;
    case KeyFunctionType::StartProgram:
      return kKindRunProgram;
    case KeyFunctionType::OpenAddress:
      return kKindOpenWebPage;
    case KeyFunctionType::TypeText:
      return kKindTypeText;
    default:
      return 0;
  }
}

// Name key of a kind-5 mouse button value, 0 for values without a name.
constexpr int MouseButtonName(int value) {
  switch (value) {
    case 1:
      return kMouseLeft;
    case 2:
      return kMouseMiddle;
    case 3:
      return kMouseRight;
    case 7:
      return kMouseForward;
    case 8:
      return kMouseBack;
    default:
      return 0;
  }
}

// Name key of system shortcut `value` (1 to 15), 0 outside that range.
constexpr int ShortcutName(int value) {
  return value >= kFirstShortcut && value <= kLastShortcut ? kShortcutBase + value : 0;
}

// Name key of entry `value` (1 to 7) of kind FixedFunction, 0 outside that range.
constexpr int FixedFunctionName(int value) {
  return value >= kFirstFixedFunction && value <= kLastFixedFunction ? kMediaEntryFirst + value - 1 : 0;
}

}  // namespace lang

}  // namespace keltrane
