// The macro page: the list of macros, the steps of the selected one with its play count and delay policy,
// recording steps from the keyboard and mouse, step editing, and import and export of macro files.
#pragma once

#include <lumoui/LumoUI.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/KeyCaptureHook.h"
#include "host/MacroRecorder.h"
#include "model/Records.h"
#include "ui/ControlTable.h"
#include "ui/MacroStepRecorder.h"
#include "ui/Page.h"

namespace keltrane::platform {
class XkbKeyNames;
}

namespace keltrane::ui {

// Control ids of the macro page.
inline constexpr LumoUI::UINT kIdMacroListBack = 196;
inline constexpr LumoUI::UINT kIdMacroListTitle = 197;
inline constexpr LumoUI::UINT kIdMacroList = 198;
inline constexpr LumoUI::UINT kIdInsertPositionLabel = 199;
inline constexpr LumoUI::UINT kIdInsertPosition = 200;
inline constexpr LumoUI::UINT kIdEventKeyboard = 201;
inline constexpr LumoUI::UINT kIdEventMouse = 202;
inline constexpr LumoUI::UINT kIdEventDelay = 203;
inline constexpr LumoUI::UINT kIdEventKey = 204;
inline constexpr LumoUI::UINT kIdEventNumber = 205;
inline constexpr LumoUI::UINT kIdEventButton = 206;
inline constexpr LumoUI::UINT kIdInsertEvent = 207;
inline constexpr LumoUI::UINT kIdNewMacro = 208;
inline constexpr LumoUI::UINT kIdDeleteMacro = 209;
inline constexpr LumoUI::UINT kIdCopyMacro = 210;
inline constexpr LumoUI::UINT kIdImportMacro = 211;
inline constexpr LumoUI::UINT kIdExportMacro = 212;
inline constexpr LumoUI::UINT kIdRenameMacro = 213;
inline constexpr LumoUI::UINT kIdPlayCount = 214;
inline constexpr LumoUI::UINT kIdPlayCountLabel = 215;
inline constexpr LumoUI::UINT kIdDelayRecorded = 216;
inline constexpr LumoUI::UINT kIdDelayNone = 217;
inline constexpr LumoUI::UINT kIdDelayFixed = 218;
inline constexpr LumoUI::UINT kIdFixedDelay = 219;
inline constexpr LumoUI::UINT kIdMillisecondsLabel = 220;
inline constexpr LumoUI::UINT kIdStartRecording = 221;
inline constexpr LumoUI::UINT kIdStopRecording = 222;
inline constexpr LumoUI::UINT kIdStepToolsBack = 223;
inline constexpr LumoUI::UINT kIdStepToolsLabel = 224;
inline constexpr LumoUI::UINT kIdStepDelay = 225;
inline constexpr LumoUI::UINT kIdStepUp = 226;
inline constexpr LumoUI::UINT kIdStepDown = 227;
inline constexpr LumoUI::UINT kIdStepDelete = 228;
inline constexpr LumoUI::UINT kIdStepsBack = 229;
inline constexpr LumoUI::UINT kIdColumnKey = 230;
inline constexpr LumoUI::UINT kIdColumnAction = 231;
inline constexpr LumoUI::UINT kIdColumnDelay = 232;
inline constexpr LumoUI::UINT kIdSteps = 233;
inline constexpr LumoUI::UINT kIdSaveSteps = 234;

// The macro list's context menu: the message it posts to the main window (lParam: the item id) and its items.
inline constexpr LumoUI::UINT KM_MACRO_MENU = 0x0723;
inline constexpr int kMacroMenuNew = 600;
inline constexpr int kMacroMenuDelete = 605;
inline constexpr int kMacroMenuCopy = 606;
inline constexpr int kMacroMenuImport = 607;
inline constexpr int kMacroMenuExport = 608;
inline constexpr int kMacroMenuRename = 609;
inline constexpr int kMacroMenuCopyAgain = 610;

inline constexpr int kMinPlayCount = 1;
inline constexpr int kMaxPlayCount = 99;
inline constexpr int kDefaultFixedDelayMs = 10;

// The page of tab index 2. Window thread only.
class MacroPage : public Page {
 public:
  // Asks the user for a macro file: to write (`save`, suggesting `suggestedName`) or to read. Returns the path,
  // empty when the user cancelled.
  using FileChooser = std::function<std::string(bool save, const std::string& suggestedName)>;

  explicit MacroPage(PageContext& context);
  ~MacroPage() override;

  // Page.
  void Build(LumoUI::MPanel& panel, LumoUI::CRect client) override;
  bool OnNotify(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;
  bool OnWindowMessage(LumoUI::UINT msg, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam,
                       LumoUI::LRESULT* result) override;
  void ReloadTexts() override;
  void Reload() override;
  void Shown(bool shown) override;

  // Whether a recording is running.
  bool Recording() const { return m_recorder != nullptr; }
  // Whether the recording holds the keyboard (false: keys come from raw input alone).
  bool RecordingGrabsKeys() const { return m_recorder && m_grabbing; }
  // The macro whose steps are shown; 0 when none.
  int LoadedMacro() const { return m_loadedMacro; }
  // Replaces the file dialog (the native GTK chooser by default).
  void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

  // The name the list shows for a stored macro name: "Macro" at its start becomes language text 331 in English
  // and Brazilian Portuguese.
  static std::string ShownName(const std::string& stored);

 private:
  class CaptureWindow;
  enum class StopReason { Button, PageLeft, GrabLost };

  std::vector<ControlSpec> Rows(int w, int h) const;
  template <typename T>
  T* Control(LumoUI::UINT id) const;
  void FillCombos();

  // The list and the selected macro.
  void FillList();
  void LoadMacro(int macroId);
  void ShowSettings(const MacroRecord& macro);
  void EnableEditing(bool enable);
  int SelectedMacro();
  void OnSelectionChanged();
  std::string NewName(const std::string& base);
  int AddListEntry(int macroId, const std::string& storedName);

  // Macro actions.
  void NewMacro();
  void CopyMacro(int sourceId);
  void DeleteMacro();
  void StartRename();
  void FinishRename(int row);
  void ImportMacro();
  void ExportMacro();
  void ShowListMenu();
  void OnMenuItem(int item);

  // Settings and steps.
  void SaveSettings();
  void OnPolicyRadio(LumoUI::UINT id);
  void ShowEventKind(LumoUI::UINT id);
  void MoveStep(int by);
  void DeleteStep();
  void SaveSteps();
  void ShowStoredSteps();

  // Recording.
  void StartRecording();
  void StopRecording(StopReason reason);
  long OnCapturedKey(unsigned keyMessage, const host::CapturedKey& key);
  void OnRawEvent(const host::RecordedEvent& event);
  void RecordEvent(const RecordedStep& step);
  void FlushPendingRelease();
  void OnRecordingTick();
  double CapturedTimeMs(std::uint32_t serverTime);
  using KeySightings = std::deque<std::pair<bool, double>>;
  static void NoteKeySeen(KeySightings& seen, KeySightings& other, bool released);
  void StartKeyCaptureForEdit();
  void StopKeyCaptureForEdit();

  PageContext& m_context;
  std::vector<ControlSpec> m_rows;
  LumoUI::MPanel* m_panel = nullptr;
  LumoUI::DListBox* m_list = nullptr;
  LumoUI::CRecordList* m_steps = nullptr;
  FileChooser m_chooseFile;
  int m_loadedMacro = 0;
  int m_copiedMacro = 0;  // the copy source since the last load, for menu item 610
  int m_captureMode = 0;  // 0 none, 1 recording, 2 one key for edit 204
  int m_eventValue = 0;   // the key or button captured for edit 204

  // The running recording.
  std::unique_ptr<MacroStepRecorder> m_recorder;
  std::shared_ptr<CaptureWindow> m_captureWindow;
  std::unique_ptr<platform::XkbKeyNames> m_keyNames;
  bool m_grabbing = false;
  bool m_rawInput = false;
  unsigned m_tick = 0;
  std::optional<double> m_serverOffsetMs;  // local monotonic minus server time of the captured keys
  std::optional<RecordedStep> m_pendingRelease;
  std::uint32_t m_pendingReleaseServerTime = 0;
  // Key events one source reported that the other has not yet (pressed or released, when): raw input's keys
  // that the capture never delivers show that the grab is gone.
  KeySightings m_unmatchedRaw;
  KeySightings m_unmatchedCaptured;
  std::set<int> m_rawKeysDown;
};

}  // namespace keltrane::ui
