// The light page: the light modes of the loaded layout, the keyboard preview and the settings of the selected mode,
// each change stored in the lighting rows and written to the keyboard.
#pragma once

#include <lumoui/LumoUI.h>

#include <cstdint>
#include <map>
#include <vector>

#include "app/LightRules.h"
#include "model/LightModeBits.h"
#include "model/Records.h"
#include "ui/ControlTable.h"
#include "ui/KeyboardViewAdapter.h"
#include "ui/Page.h"

namespace keltrane::ui {

// Control ids of the page.
inline constexpr LumoUI::UINT kIdLightModeList = 71;
inline constexpr LumoUI::UINT kIdLightView = 72;
// The text shown while the screen sync mode is chosen and the screen cannot be read.
inline constexpr LumoUI::UINT kIdScreenUnavailableText = 68;
inline constexpr LumoUI::UINT kIdBrightnessSlider = 75;
inline constexpr LumoUI::UINT kIdSpeedSlider = 77;
inline constexpr LumoUI::UINT kIdDirectionLeft = 79;
inline constexpr LumoUI::UINT kIdDirectionRight = 80;
inline constexpr LumoUI::UINT kIdDirectionUp = 81;
inline constexpr LumoUI::UINT kIdDirectionDown = 82;
inline constexpr LumoUI::UINT kIdCustomSlotCombo = 101;
inline constexpr LumoUI::UINT kIdRow1First = 84;  // 84 colourful, 85–91 the seven colours
inline constexpr LumoUI::UINT kIdRow2First = 93;  // 93 black, 94–100 the seven colours
inline constexpr LumoUI::UINT kIdCurrentColour = 103;
inline constexpr LumoUI::UINT kIdColourfulCheck = 104;
inline constexpr LumoUI::UINT kIdColourWheel = 107;
inline constexpr LumoUI::UINT kIdRedSlider = 111;
inline constexpr LumoUI::UINT kIdRedEdit = 114;
inline constexpr LumoUI::UINT kIdPaletteFirst = 117;  // 117–125
// Music settings of command set A keyboards (music layer 1) and of command set B keyboards (level reporting).
inline constexpr LumoUI::UINT kIdMusicEffectCombo = 127;
inline constexpr LumoUI::UINT kIdMusicAmplitudeSlider = 129;
inline constexpr LumoUI::UINT kIdMusicBackgroundCombo = 131;
inline constexpr LumoUI::UINT kIdMusicBrightnessSlider = 133;
inline constexpr LumoUI::UINT kIdMusicStyleCombo = 135;
inline constexpr LumoUI::UINT kIdMusicGainSlider = 137;
inline constexpr LumoUI::UINT kIdMusicIntervalCombo = 139;  // items 33, 66 and 99 ms between level reports
inline constexpr LumoUI::UINT kIdMusicColourFirst = 141;    // 141–147 the seven preset colours
inline constexpr LumoUI::UINT kIdAreaLabelFirst = 148;      // area k: label 148 + 8k, buttons 149 + 8k … 155 + 8k

// The seven preset colours (0x00BBGGRR) every colour row uses, in order.
inline constexpr LumoUI::COLORREF kPresetColours[7] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                                       0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The ids of the controls a mode with bit set `flags` shows, for a keyboard of `deviceType` (sorted).
std::vector<LumoUI::UINT> ShownLightControls(int flags, int deviceType);

// The stored direction of a direction radio: `first` is the left (or up) radio. Keyboards of the set B settings
// number directions 1 and 2, the others 0 and 1.
int DirectionValue(bool first, int deviceType);

// Tab index 3. Every change is stored at once in the lighting rows of profile 1 and written to the keyboard as a
// lighting task (7) or, for per-key colours, a colour task (8). While a task is queued no second one is pushed: the
// write owed is pushed as soon as the queue is empty, so the keyboard always ends on the newest stored values. A
// row the store refuses leaves the page showing what is stored and pushes nothing. Window thread only.
class LightPage : public Page {
 public:
  explicit LightPage(PageContext& context);
  ~LightPage() override;

  void Build(LumoUI::MPanel& panel, LumoUI::CRect client) override;
  void Layout(LumoUI::CRect client) override;
  bool OnNotify(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;
  // Watches the window taking input again (the worker keeps it from input while a task runs).
  bool OnWindowMessage(LumoUI::UINT msg, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam,
                       LumoUI::LRESULT* result) override;
  void ReloadTexts() override;
  // Creates the rows of a fresh store, fills the mode list and shows the active mode.
  void Reload() override;
  void Shown(bool shown) override;
  LayoutKeyboardView* KeyboardViewFor(int featureBit) override;

  LumoUI::KeyboardCtrl* Preview() const { return m_view; }
  LumoUI::MControl* Control(LumoUI::UINT id) const;
  // The mode whose settings are shown; 0 before the list is filled.
  int CurrentMode() const { return m_mode; }
  // Whether a write task is owed to the keyboard (waiting for the queue to empty).
  bool WriteOwed() const { return m_owed != 0; }

 private:
  std::vector<ControlSpec> Rows(LumoUI::CRect client) const;
  void FillModeList();
  // Shows the mode selected in the list: its controls and their stored values.
  void ShowMode();
  void ChooseMode();
  bool ReadRow(LightSetting& row);
  // Stores `row`; false (and the page shows the stored row again) when the store refused it.
  bool StoreRow(const LightSetting& row);
  // Pushes `task` when the worker's list is empty, with the wait dialog when `wait`; otherwise owes it.
  void Write(int task, bool wait);
  void OweWrite(int task);
  static int PayOwedWrites(void* self);
  // Repaints the preview, at the display's pace, when the worker gave it new live colours (music and screen modes).
  static int RepaintLive(void* self);
  // Shows the screen sync's unavailable text while the screen mode is chosen and the screen cannot be read.
  void ShowScreenState();
  void OnSetting(LumoUI::UINT id);
  void OnColourfulCheck();
  void ShowColour(LumoUI::COLORREF colour);
  void ApplyColour(LumoUI::COLORREF colour);
  void OnWheel(LumoUI::COLORREF colour);
  void OnColourSlider(LumoUI::UINT id);
  void OnColourEdit(LumoUI::UINT id);
  LumoUI::COLORREF EditColour();
  void SwitchColourfulOff(LightSetting& row);
  void OnPreviewKey();
  void OnCustomSlot();
  void PaintKeyColours(int slot);
  void OnArea(LumoUI::UINT id);
  // Music layer 1 (created when missing) into the set A music controls and the visualizer.
  void LoadMusicLayer();
  void OnMusicSetting(LumoUI::UINT id);
  void ApplyMusicLayer(const MusicLayer& layer);
  // The set B style, gain and level interval to the level reporting.
  void ApplyLevelSettings();
  // A set B music colour (141–147) or level interval (139): stored in the music mode's row, then written.
  void OnLevelSetting(LumoUI::UINT id);
  void ShowAreas(const LightSetting& row);
  void SetVisible(LumoUI::UINT id, bool visible);
  void CheckColourButton(LumoUI::UINT id);
  void CheckRadio(LumoUI::UINT id);
  int Slider(LumoUI::UINT id) const;
  void SetSlider(LumoUI::UINT id, int value);
  void Repaint();

  PageContext& m_context;
  KeyboardViewAdapter m_adapter;
  std::vector<ControlSpec> m_rows;
  std::map<LumoUI::UINT, LumoUI::MControl*> m_controls;
  LumoUI::DListBox* m_list = nullptr;
  LumoUI::KeyboardCtrl* m_view = nullptr;
  int m_mode = 0;
  int m_flags = 0;
  int m_slot = 0;
  bool m_loading = false;  // values set by the page itself, not by the user
  int m_owed = 0;          // bit per task code owed (1 << task)
  unsigned m_owedTimer = 0;
  unsigned m_liveTimer = 0;
  std::uint64_t m_liveHash = 0;  // of the key colours the preview showed at its last live redraw
  std::int64_t m_liveDue = 0;    // monotonic microseconds of the next live redraw
};

}  // namespace keltrane::ui
