// The macro page: its controls as rows, the macro list and its actions, the steps and settings of the selected
// macro written at once, recording through the key capture and raw input, and macro files.
#include "ui/MacroPage.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "app/AppState.h"
#include "app/Language.h"
#include "app/NameFilter.h"
#include "formats/KeyNames.h"
#include "formats/ProfileFiles.h"
#include "model/LanguageIds.h"
#include "model/LanguageKeys.h"
#include "platform/XkbKeyNames.h"
#include "store/ProfileStore.h"
#include "ui/DesktopFileChooser.h"
#include "ui/MessageBox.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {

constexpr Color kTextColour{0xFFE6E6E6};
constexpr int kTextSize = 13;
constexpr int kPlayCountDigits = 2;
constexpr int kDelayDigits = 4;
constexpr int kEventNumberDigits = 4;
constexpr int kEventKeyChars = 60;
constexpr int kNewNameTries = 1000;
// A captured release waits this long for the press that would make it an auto-repeat.
constexpr double kRepeatWindowMs = 30;
// A key the desktop saw (raw input) that the capture did not deliver within this time means the grab is gone.
constexpr double kGrabLostAfterMs = 300;
constexpr unsigned kTickMs = 50;
constexpr std::size_t kMaxKeySightings = 64;
constexpr char kMacroPrefix[] = "Macro";

double NowMs() { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }

ControlSpec Text(UINT id, CRect rect, int textKey, int align = ALIGN_LEFT | VALIGN_CENTER) {
  ControlSpec r = Row(id, "MText", Layer::kArea, rect);
  r.textKey = textKey;
  r.textColour = kTextColour;
  r.fontSize = kTextSize;
  r.align = align;
  return r;
}

ControlSpec Button(UINT id, CRect rect, int textKey) {
  ControlSpec r = Row(id, "MButton", Layer::kControl, rect);
  r.textKey = textKey;
  r.image = "btn_apply.png";
  r.imageCount = 4;
  r.frameSize = 6;
  r.textColour = kTextColour;
  r.fontSize = kTextSize;
  return r;
}

ControlSpec ToolButton(UINT id, CRect rect, const char* image, int tooltipKey) {
  ControlSpec r = Row(id, "CImageButton", Layer::kControl, rect);
  r.image = image;
  r.imageCount = 4;
  r.tooltipKey = tooltipKey;
  return r;
}

ControlSpec Radio(UINT id, CRect rect, int textKey, const char* group, bool checked) {
  ControlSpec r = Row(id, "CRadioButton", Layer::kControl, rect);
  r.textKey = textKey;
  r.image = "btn_radiobox.png";
  r.imageCount = 8;
  r.textColour = kTextColour;
  r.fontSize = kTextSize;
  r.align = ALIGN_LEFT | VALIGN_CENTER;
  r.setup = [group, checked](MControl& c) {
    auto& radio = static_cast<CRadioButton&>(c);
    radio.SetGroupName(group);
    radio.SetControlCheck(checked ? 1 : 0);
  };
  return r;
}

ControlSpec Edit(UINT id, CRect rect, const char* initial, int limit, bool digits, bool readOnly = false) {
  ControlSpec r = Row(id, "MEdit", Layer::kControl, rect);
  r.literal = initial;
  r.image = "img_edit.png";
  r.imageCount = 4;
  r.textColour = kTextColour;
  r.fontSize = kTextSize;
  r.setup = [limit, digits, readOnly](MControl& c) {
    auto& edit = static_cast<MEdit&>(c);
    edit.SetLimitText(limit);
    edit.SetNumberOnly(digits ? 1 : 0);
    edit.SetReadOnly(readOnly ? 1 : 0);
  };
  return r;
}

ControlSpec Combo(UINT id, CRect rect) {
  ControlSpec r = Row(id, "MComboBox", Layer::kControl, rect);
  r.image = "img_combobox.png";
  r.imageCount = 4;
  r.textColour = kTextColour;
  r.fontSize = kTextSize;
  return r;
}

ControlSpec Background(UINT id, CRect rect) {
  ControlSpec r = Row(id, "CArea", Layer::kArea, rect);
  r.setup = [](MControl& c) { static_cast<CArea&>(c).SetTransparent(30, 30, 0x000000); };
  return r;
}

// The number in an edit's text (digits only; a number too large for an int gives the largest int); `fallback`
// when the text holds none.
int NumberOf(const std::string& text, int fallback) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<int>::max();
  return ec == std::errc() && ptr == end ? value : fallback;
}

// The controls that act on the selected macro (disabled without one and while recording).
constexpr UINT kEditingControls[] = {
    kIdInsertPosition, kIdEventKeyboard, kIdEventMouse,  kIdEventDelay, kIdEventKey,       kIdEventNumber,
    kIdEventButton,    kIdInsertEvent,   kIdDeleteMacro, kIdCopyMacro,  kIdExportMacro,    kIdRenameMacro,
    kIdPlayCount,      kIdDelayRecorded, kIdDelayNone,   kIdDelayFixed, kIdStartRecording, kIdStepDelay,
    kIdStepUp,         kIdStepDown,      kIdStepDelete,  kIdSteps,      kIdSaveSteps,
};

// The GTK file chooser of the macro files.
std::string ChooseMacroFile(bool save, const std::string& suggestedName) {
  return ChooseFileWithDesktop({.title = LanguageText(save ? lang::kExport : lang::kImport),
                                .save = save,
                                .suggestedName = suggestedName,
                                .filterName = save ? "Macro (*.xml)" : "Macros (*.xml)",
                                .patterns = {"*.xml", "*.XML"}});
}

}  // namespace

// The main window as the capture's subscriber: each captured key is sent to it as message 1654, which the window
// hands to this page.
class MacroPage::CaptureWindow : public host::CaptureSubscriber {
 public:
  explicit CaptureWindow(HWND window) : m_window(window) {}
  std::uintptr_t WindowId() const override { return reinterpret_cast<std::uintptr_t>(m_window); }
  bool WindowExists() const override { return IsWindow(m_window) != 0; }
  long OnCaptureMessage(unsigned message, unsigned keyMessage, const host::CapturedKey& key) override {
    return static_cast<long>(LumoUI::SendMessageW(m_window, message, keyMessage, reinterpret_cast<LPARAM>(&key)));
  }

 private:
  HWND m_window;
};

MacroPage::MacroPage(PageContext& context) : m_context(context), m_chooseFile(ChooseMacroFile) {}

MacroPage::~MacroPage() {
  // The page goes with the window, which has already let the capture and raw input go (a recording ended when
  // the window was destroyed); only the page's own timer may be left.
  if (m_tick) g_source_remove(std::exchange(m_tick, 0));
}

template <typename T>
T* MacroPage::Control(UINT id) const {
  return m_panel ? dynamic_cast<T*>(m_panel->GetControl(id)) : nullptr;
}

std::string MacroPage::ShownName(const std::string& stored) {
  const int language = CurrentLanguageId();
  if ((language == kLanguageEnglish || language == kLanguagePortugueseBrazil) && stored.rfind(kMacroPrefix, 0) == 0)
    return LanguageText(lang::kMacroWord) + stored.substr(sizeof(kMacroPrefix) - 1);
  return stored;
}

// ---------------------------------------------------------------------------------------------------------------
// Controls

std::vector<ControlSpec> MacroPage::Rows(int /*w*/, int h) const {
  const int bottom = h - 10;
  std::vector<ControlSpec> rows;
  rows.push_back(Background(kIdMacroListBack, CRect(80, 50, 320, h - 1)));
  rows.push_back(Text(kIdMacroListTitle, CRect(90, 50, 260, 80), lang::kMacroListTitle));
  ControlSpec list = Row(kIdMacroList, "DListBox", Layer::kControl, CRect(80, 80, 320, h - 1));
  list.image = "icon/icon_circle.png";
  list.imageCount = 2;
  list.textColour = kTextColour;
  list.fontSize = kTextSize;
  list.setup = [](MControl& c) {
    auto& l = static_cast<DListBox&>(c);
    l.SetEditImage("img_edit.png", 4);
    l.m_enableShowEdit = 1;
  };
  rows.push_back(list);

  // The steps.
  rows.push_back(Background(kIdStepsBack, CRect(330, 60, 790, bottom)));
  rows.push_back(Text(kIdColumnKey, CRect(330, 60, 490, 90), lang::kColumnKey, ALIGN_CENTER | VALIGN_CENTER));
  rows.push_back(Text(kIdColumnAction, CRect(510, 60, 610, 90), lang::kColumnAction, ALIGN_CENTER | VALIGN_CENTER));
  rows.push_back(Text(kIdColumnDelay, CRect(630, 60, 750, 90), lang::kColumnDelay, ALIGN_CENTER | VALIGN_CENTER));
  ControlSpec steps = Row(kIdSteps, "CRecordList", Layer::kControl, CRect(330, 90, 790, bottom));
  steps.textColour = kTextColour;
  steps.fontSize = kTextSize;
  rows.push_back(steps);

  // Macro actions, settings, recording and step tools.
  rows.push_back(Background(kIdStepToolsBack, CRect(800, 60, 1270, bottom)));
  rows.push_back(Button(kIdNewMacro, CRect(810, 70, 955, 102), lang::kNewMacro));
  rows.push_back(Button(kIdCopyMacro, CRect(965, 70, 1110, 102), lang::kMacroCopy));
  rows.push_back(Button(kIdRenameMacro, CRect(1120, 70, 1260, 102), lang::kRename));
  rows.push_back(Button(kIdDeleteMacro, CRect(810, 112, 955, 144), lang::kDelete));
  rows.push_back(Button(kIdImportMacro, CRect(965, 112, 1110, 144), lang::kImport));
  rows.push_back(Button(kIdExportMacro, CRect(1120, 112, 1260, 144), lang::kExport));

  rows.push_back(Text(kIdPlayCountLabel, CRect(810, 164, 950, 190), lang::kRepeatCount));
  rows.push_back(Edit(kIdPlayCount, CRect(960, 165, 1010, 189), "1", kPlayCountDigits, true));
  rows.push_back(Radio(kIdDelayRecorded, CRect(810, 200, 1080, 222), lang::kDelayRecorded, "DELAY_TIME", true));
  rows.push_back(Radio(kIdDelayNone, CRect(810, 230, 1080, 252), lang::kDelayNone, "DELAY_TIME", false));
  rows.push_back(Radio(kIdDelayFixed, CRect(810, 260, 980, 282), lang::kDelayFixed, "DELAY_TIME", false));
  rows.push_back(Edit(kIdFixedDelay, CRect(990, 259, 1050, 283), "10", kDelayDigits, true));
  rows.push_back(Text(kIdMillisecondsLabel, CRect(1056, 260, 1100, 282), lang::kMilliseconds));

  rows.push_back(Button(kIdStartRecording, CRect(810, 300, 1000, 332), lang::kStartRecording));
  ControlSpec stop = Button(kIdStopRecording, CRect(810, 300, 1000, 332), lang::kStopRecording);
  stop.setup = [](MControl& c) { c.SetVisible(0); };
  rows.push_back(stop);
  rows.push_back(Button(kIdSaveSteps, CRect(1010, 300, 1150, 332), lang::kSaveSteps));

  rows.push_back(Text(kIdStepToolsLabel, CRect(810, 350, 1000, 376), lang::kEditSteps));
  rows.push_back(ToolButton(kIdStepDelay, CRect(810, 380, 840, 410), "btn_record_time.png", lang::kTipSetDelay));
  rows.push_back(ToolButton(kIdStepUp, CRect(850, 380, 880, 410), "btn_record_up.png", lang::kTipMoveUp));
  rows.push_back(ToolButton(kIdStepDown, CRect(890, 380, 920, 410), "btn_record_down.png", lang::kTipMoveDown));
  rows.push_back(ToolButton(kIdStepDelete, CRect(930, 380, 960, 410), "btn_record_del.png", lang::kDelete));

  // The event selector (nothing inserts its event yet).
  rows.push_back(Text(kIdInsertPositionLabel, CRect(810, 430, 950, 456), lang::kInsertPosition));
  rows.push_back(Combo(kIdInsertPosition, CRect(960, 427, 1260, 459)));
  rows.push_back(Radio(kIdEventKeyboard, CRect(810, 470, 930, 492), lang::kEventKeyboard, "MACRO_EVENT", true));
  rows.push_back(Radio(kIdEventMouse, CRect(940, 470, 1060, 492), lang::kEventMouse, "MACRO_EVENT", false));
  rows.push_back(Radio(kIdEventDelay, CRect(1070, 470, 1190, 492), lang::kEventDelay, "MACRO_EVENT", false));
  rows.push_back(Edit(kIdEventKey, CRect(810, 507, 1100, 531), "", kEventKeyChars, false, true));
  ControlSpec number = Edit(kIdEventNumber, CRect(810, 507, 1100, 531), "", kEventNumberDigits, true);
  number.setup = [inner = number.setup](MControl& c) {
    inner(c);
    c.SetVisible(0);
  };
  rows.push_back(number);
  ControlSpec button = Combo(kIdEventButton, CRect(810, 503, 1100, 535));
  button.setup = [](MControl& c) { c.SetVisible(0); };
  rows.push_back(button);
  rows.push_back(Button(kIdInsertEvent, CRect(1110, 503, 1260, 535), lang::kInsert));
  return rows;
}

void MacroPage::Build(MPanel& panel, CRect client) {
  m_panel = &panel;
  m_rows = Rows(client.Width(), client.Height());
  BuildControls(HostOf(panel, LanguageText), m_rows);
  m_list = Control<DListBox>(kIdMacroList);
  m_steps = Control<CRecordList>(kIdSteps);
  FillCombos();
  FillList();
}

void MacroPage::FillCombos() {
  if (auto* position = Control<MComboBox>(kIdInsertPosition)) {
    const int selected = std::max(0, position->GetCurSel());
    position->DelAllItems();
    position->AddItem(LanguageText(lang::kInsertAfter).c_str(), 0);
    position->AddItem(LanguageText(lang::kInsertBefore).c_str(), 1);
    position->SetCurSel(selected);
  }
  if (auto* buttons = Control<MComboBox>(kIdEventButton)) {
    const int selected = std::max(0, buttons->GetCurSel());
    buttons->DelAllItems();
    buttons->AddItem(LanguageText(lang::kEventMouseLeft).c_str(), 1);
    buttons->AddItem(LanguageText(lang::kEventMouseMiddle).c_str(), 2);
    buttons->AddItem(LanguageText(lang::kEventMouseRight).c_str(), 3);
    buttons->SetCurSel(selected);
  }
}

void MacroPage::ReloadTexts() {
  if (!m_panel) return;
  ApplyTexts(m_rows, LanguageText, [this](UINT id) { return m_panel->GetControl(id); });
  FillCombos();
  if (!m_list) return;
  std::vector<MacroRecord> macros;
  m_context.Store().ListMacros(macros);
  for (const MacroRecord& macro : macros)
    if (const int row = m_list->FindItemData(macro.macroId); row >= 0)
      m_list->ModifyItemString(row, ShownName(macro.name).c_str());
  m_list->UpdateControl(1, 0);
}

void MacroPage::Reload() {
  if (m_recorder) StopRecording(StopReason::PageLeft);
  FillList();
}

void MacroPage::Shown(bool shown) {
  if (shown) return;
  if (m_recorder) StopRecording(StopReason::PageLeft);
  if (m_captureMode == 2) StopKeyCaptureForEdit();
}

// ---------------------------------------------------------------------------------------------------------------
// The list and the selected macro

void MacroPage::FillList() {
  if (!m_list) return;
  m_copiedMacro = 0;
  m_loadedMacro = 0;
  m_list->DeleteAllItems();
  if (m_steps) m_steps->DeleteAllItems();
  EnableEditing(false);
  std::vector<MacroRecord> macros;
  m_context.Store().ListMacros(macros);
  for (const MacroRecord& macro : macros) AddListEntry(macro.macroId, macro.name);
  if (macros.empty()) return;
  m_list->SetCurSel(0);
  m_list->EnsureVisible(0);
  EnableEditing(true);
  LoadMacro(macros.front().macroId);
}

int MacroPage::AddListEntry(int macroId, const std::string& storedName) {
  return m_list->AddString(ShownName(storedName).c_str(), macroId, 0);
}

int MacroPage::SelectedMacro() {
  if (!m_list || m_list->GetCurSel() < 0) return 0;
  return static_cast<int>(m_list->GetItemData(m_list->GetCurSel()));
}

void MacroPage::EnableEditing(bool enable) {
  if (!m_panel) return;
  for (UINT id : kEditingControls)
    if (MControl* c = m_panel->GetControl(id)) c->SetEnabled(enable ? 1 : 0);
  auto* fixed = Control<CRadioButton>(kIdDelayFixed);
  if (MControl* delay = m_panel->GetControl(kIdFixedDelay))
    delay->SetEnabled(enable && fixed && fixed->GetCheck() ? 1 : 0);
}

void MacroPage::ShowSettings(const MacroRecord& macro) {
  if (auto* count = Control<MEdit>(kIdPlayCount)) count->SetEditText(std::to_string(macro.playTimes).c_str());
  const UINT radio = macro.delayType == kDelayPolicyNone    ? kIdDelayNone
                     : macro.delayType == kDelayPolicyFixed ? kIdDelayFixed
                                                            : kIdDelayRecorded;
  if (auto* r = Control<CRadioButton>(radio)) {
    r->SetControlCheck(1);
    r->ResetGroupCheck();
  }
  if (auto* delay = Control<MEdit>(kIdFixedDelay)) {
    const bool fixed = macro.delayType == kDelayPolicyFixed;
    delay->SetEditText(std::to_string(fixed ? macro.delayTime : kDefaultFixedDelayMs).c_str());
    delay->SetEnabled(fixed && m_loadedMacro > 0 ? 1 : 0);
  }
  if (m_panel) m_panel->UpdateControl(1, 0);
}

void MacroPage::LoadMacro(int macroId) {
  if (!m_steps) return;
  m_steps->DeleteAllItems();
  if (auto* position = Control<MComboBox>(kIdInsertPosition)) position->SetCurSel(0);
  ShowEventKind(kIdEventKeyboard);
  m_copiedMacro = 0;
  m_loadedMacro = macroId;
  MacroRecord macro;
  macro.playTimes = 1;
  macro.delayType = kDelayPolicyRecorded;
  macro.delayTime = kDefaultFixedDelayMs;
  m_context.Store().GetMacro(macroId, macro);
  ShowSettings(macro);
  ShowStoredSteps();
}

void MacroPage::ShowStoredSteps() {
  if (!m_steps) return;
  m_steps->DeleteAllItems();
  std::vector<MacroStep> steps;
  if (m_loadedMacro > 0) m_context.Store().ListMacroSteps(m_loadedMacro, steps);
  for (const MacroStep& step : steps)
    m_steps->AddString(step.description.c_str(), step.type, step.value, step.delayTime);
}

void MacroPage::OnSelectionChanged() {
  const int selected = SelectedMacro();
  if (selected <= 0) {
    EnableEditing(false);
    m_loadedMacro = 0;
    if (m_steps) m_steps->DeleteAllItems();
    return;
  }
  EnableEditing(true);
  LoadMacro(selected);
}

std::string MacroPage::NewName(const std::string& base) {
  std::string candidate;
  for (int n = 1; n <= kNewNameTries; ++n) {
    candidate = base + " " + std::to_string(n);
    if (m_list->FindString(candidate.c_str()) < 0) break;
  }
  return candidate;
}

// ---------------------------------------------------------------------------------------------------------------
// Macro actions

void MacroPage::NewMacro() {
  if (!m_list) return;
  const std::string name = NewName(LanguageText(lang::kMacroWord));
  const int id = m_context.Store().CreateMacro(name);
  if (id <= 0) return;
  const int row = AddListEntry(id, name);
  m_list->SetCurSel(row);
  m_list->EnsureVisible(row);
  EnableEditing(true);
  LoadMacro(id);
}

void MacroPage::CopyMacro(int sourceId) {
  if (!m_list || sourceId <= 0) return;
  ImportedMacro copy;
  if (!m_context.Store().GetMacro(sourceId, copy.macro)) return;
  m_context.Store().ListMacroSteps(sourceId, copy.steps);
  copy.macro.name = NewName(copy.macro.name + " -");
  // The macro and its steps in one transaction: a failed write leaves no half copy behind.
  const ImportWrite write = m_context.Store().ImportMacro(copy);
  if (!write.ok()) return;
  const int selected = m_list->GetCurSel();
  AddListEntry(write.id, copy.macro.name);
  m_list->SetCurSel(selected);
  m_list->UpdateControl(1, 0);
  m_copiedMacro = sourceId;
}

void MacroPage::DeleteMacro() {
  if (!m_list) return;
  const int row = m_list->GetCurSel();
  const int id = SelectedMacro();
  if (id <= 0) return;
  if (!m_context.Store().DeleteMacro(id)) return;
  m_list->DeleteItem(row);
  m_list->SetCurSel(std::min(std::max(0, row - 1), m_list->GetItemCount() - 1));
  if (m_steps) m_steps->DeleteAllItems();
  m_loadedMacro = 0;
  // Keys that played the macro are back at their default function.
  m_context.ShowKeyMappings();
  m_context.RefreshHostRemapping();
  if (SelectedMacro() > 0) {
    EnableEditing(true);
    LoadMacro(SelectedMacro());
  } else {
    EnableEditing(false);
  }
  m_list->UpdateControl(1, 0);
}

void MacroPage::StartRename() {
  if (m_list && SelectedMacro() > 0) m_list->ShowEdit();
}

void MacroPage::FinishRename(int row) {
  const int id = static_cast<int>(m_list->GetItemData(row));
  if (id <= 0) return;
  MacroRecord stored;
  const bool known = m_context.Store().GetMacro(id, stored);
  const std::string typed = m_list->GetItemText(row);
  auto restore = [&] {
    if (known) m_list->ModifyItemString(row, ShownName(stored.name).c_str());
    m_list->UpdateControl(1, 0);
  };
  const HWND owner = m_context.Window().GetSafeHwnd();
  if (ContainsFilteredWord(typed)) {
    restore();
    ShowMessageBox(owner, LanguageText(lang::kNameHasFilterWord), LanguageText(lang::kRename), kMessageBoxNotice);
    return;
  }
  if (typed.empty()) {
    restore();
    ShowMessageBox(owner, LanguageText(lang::kNameRefused), LanguageText(lang::kRename), kMessageBoxNotice);
    return;
  }
  if (!m_context.Store().RenameMacro(id, typed)) {
    restore();  // the list shows what is stored
    return;
  }
  m_list->ModifyItemString(row, ShownName(typed).c_str());
  m_list->UpdateControl(1, 0);
}

void MacroPage::ImportMacro() {
  if (!m_list) return;
  const std::string path = m_chooseFile ? m_chooseFile(false, {}) : std::string();
  if (path.empty()) return;
  ProfileFiles files(m_context.Store());
  const ImportResult result = files.ImportMacro(path, nullptr);
  if (result.id <= 0) {
    // Nothing was created; say why rather than leave the user guessing.
    const std::string reason = result.reason.empty() ? DescribeImportFailure(result.failure) : result.reason;
    ShowMessageBox(m_context.Window().GetSafeHwnd(), reason, LanguageText(lang::kImport), kMessageBoxNotice);
    return;
  }
  const int row = AddListEntry(result.id, result.name);
  m_list->SetCurSel(row);
  m_list->EnsureVisible(row);
  EnableEditing(true);
  LoadMacro(result.id);
  m_context.RefreshHostRemapping();
}

void MacroPage::ExportMacro() {
  const HWND owner = m_context.Window().GetSafeHwnd();
  const int id = SelectedMacro();
  MacroRecord macro;
  if (id <= 0 || !m_context.Store().GetMacro(id, macro)) {
    ShowMessageBox(owner, LanguageText(lang::kSelectMacroFirst), LanguageText(lang::kExportMacroTitle),
                   kMessageBoxNotice);
    return;
  }
  const std::string path = m_chooseFile ? m_chooseFile(true, macro.name + ".xml") : std::string();
  if (path.empty()) return;
  ProfileFiles files(m_context.Store());
  if (!files.ExportMacro(id, path))
    ShowMessageBox(owner, "The macro could not be written to " + path + ".", LanguageText(lang::kExportMacroTitle),
                   kMessageBoxNotice);
}

void MacroPage::ShowListMenu() {
  if (m_copiedMacro <= 0) return;
  CPoint at(0, 0);
  if (GdkDisplay* display = gdk_display_get_default())
    if (GdkSeat* seat = gdk_display_get_default_seat(display))
      if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) gdk_device_get_position(pointer, nullptr, &at.x, &at.y);
  auto* menu = new MenuWnd(nullptr);
  if (!menu->Create(m_context.Window().GetSafeHwnd(), at, KM_MACRO_MENU)) {
    delete menu;
    return;
  }
  menu->AddMenu(LanguageText(lang::kMacroPaste).c_str(), kMacroMenuCopyAgain);
  menu->ShowModal();
}

void MacroPage::OnMenuItem(int item) {
  if (m_recorder) return;
  switch (item) {
    case kMacroMenuNew:
      NewMacro();
      break;
    case kMacroMenuDelete:
      DeleteMacro();
      break;
    case kMacroMenuCopy:
      CopyMacro(SelectedMacro());
      break;
    case kMacroMenuImport:
      ImportMacro();
      break;
    case kMacroMenuExport:
      ExportMacro();
      break;
    case kMacroMenuRename:
      StartRename();
      break;
    case kMacroMenuCopyAgain:
      CopyMacro(m_copiedMacro);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Settings and steps

void MacroPage::SaveSettings() {
  if (m_loadedMacro <= 0) return;
  MacroRecord macro;
  macro.macroId = m_loadedMacro;
  auto* count = Control<MEdit>(kIdPlayCount);
  const int typed = count ? NumberOf(std::string(count->GetEditText()), kMinPlayCount) : kMinPlayCount;
  macro.playTimes = std::clamp(typed, kMinPlayCount, kMaxPlayCount);
  if (count) count->SetEditText(std::to_string(macro.playTimes).c_str());
  auto checked = [this](UINT id) {
    auto* r = Control<CRadioButton>(id);
    return r && r->GetCheck();
  };
  macro.delayType = checked(kIdDelayFixed)  ? kDelayPolicyFixed
                    : checked(kIdDelayNone) ? kDelayPolicyNone
                                            : kDelayPolicyRecorded;
  auto* delay = Control<MEdit>(kIdFixedDelay);
  macro.delayTime = kDefaultFixedDelayMs;
  if (macro.delayType == kDelayPolicyFixed && delay) {
    macro.delayTime = std::max(0, NumberOf(std::string(delay->GetEditText()), kDefaultFixedDelayMs));
    delay->SetEditText(std::to_string(macro.delayTime).c_str());
  }
  if (!m_context.Store().UpdateMacroSettings(macro)) {
    // Show what is stored, not what was typed.
    MacroRecord stored;
    if (m_context.Store().GetMacro(m_loadedMacro, stored)) ShowSettings(stored);
  }
  m_context.RefreshHostRemapping();
}

void MacroPage::OnPolicyRadio(UINT id) {
  if (auto* delay = Control<MEdit>(kIdFixedDelay)) delay->SetEnabled(id == kIdDelayFixed ? 1 : 0);
  // The choice is stored at once like every other setting, so switching macros does not lose it.
  SaveSettings();
}

void MacroPage::ShowEventKind(UINT id) {
  auto* key = Control<MEdit>(kIdEventKey);
  auto* number = Control<MEdit>(kIdEventNumber);
  auto* button = Control<MComboBox>(kIdEventButton);
  if (key) {
    key->SetEditText("");
    key->SetVisible(id == kIdEventKeyboard ? 1 : 0);
  }
  if (number) {
    number->SetEditText("");
    number->SetVisible(id == kIdEventDelay ? 1 : 0);
  }
  if (button) {
    button->SetCurSel(0);
    button->SetVisible(id == kIdEventMouse ? 1 : 0);
  }
  if (auto* r = Control<CRadioButton>(id)) {
    r->SetControlCheck(1);
    r->ResetGroupCheck();
  }
  m_eventValue = 0;
}

void MacroPage::MoveStep(int by) {
  if (!m_steps || m_loadedMacro <= 0) return;
  const int selected = m_steps->GetCurSel();
  const int target = selected + by;
  if (selected < 0 || target < 0 || target >= m_steps->GetItemCount()) return;
  m_steps->SwapItem(selected, target);
  m_steps->SetCurSel(target);
  m_steps->UpdateControl(1, 0);
  SaveSteps();
}

void MacroPage::DeleteStep() {
  if (!m_steps || m_loadedMacro <= 0) return;
  const int selected = m_steps->GetCurSel();
  if (selected < 0 || !m_steps->DeleteItem(selected)) return;
  m_steps->SetCurSel(std::min(selected, m_steps->GetItemCount() - 1));
  SaveSteps();
}

void MacroPage::SaveSteps() {
  if (!m_steps || m_loadedMacro <= 0) return;
  std::vector<MacroStep> steps;
  for (const RecordItem* item : m_steps->GetRecordItems()) {
    MacroStep step;
    step.macroId = m_loadedMacro;
    step.type = item->kind;
    step.value = item->data;
    step.delayTime = item->delay;
    step.description = item->text;
    steps.push_back(std::move(step));
  }
  if (!m_context.Store().ReplaceMacroSteps(m_loadedMacro, steps)) {
    // Nothing was written: show the steps the macro still has.
    const int selected = m_steps->GetCurSel();
    ShowStoredSteps();
    m_steps->SetCurSel(std::min(selected, m_steps->GetItemCount() - 1));
  }
  m_context.RefreshHostRemapping();
}

// ---------------------------------------------------------------------------------------------------------------
// Recording

void MacroPage::StartRecording() {
  if (m_recorder || !m_steps || m_loadedMacro <= 0 || SelectedMacro() != m_loadedMacro) return;
  if (m_captureMode == 2) StopKeyCaptureForEdit();
  auto checked = [this](UINT id) {
    auto* r = Control<CRadioButton>(id);
    return r && r->GetCheck();
  };
  const int policy = checked(kIdDelayFixed)  ? kDelayPolicyFixed
                     : checked(kIdDelayNone) ? kDelayPolicyNone
                                             : kDelayPolicyRecorded;
  int fixed = kDefaultFixedDelayMs;
  if (auto* delay = Control<MEdit>(kIdFixedDelay))
    fixed = std::max(0, NumberOf(std::string(delay->GetEditText()), kDefaultFixedDelayMs));
  m_steps->HideEdit(true);
  m_recorder = std::make_unique<MacroStepRecorder>(*m_steps, policy, fixed);
  if (auto* start = m_panel->GetControl(kIdStartRecording)) start->SetVisible(0);
  if (auto* stop = m_panel->GetControl(kIdStopRecording)) {
    stop->SetVisible(1);
    stop->SetEnabled(1);
  }
  EnableEditing(false);
  for (UINT id : {kIdMacroList, kIdNewMacro, kIdImportMacro})
    if (MControl* c = m_panel->GetControl(id)) c->SetEnabled(0);
  m_context.EnableTabs(false);
  m_captureMode = 1;
  m_serverOffsetMs.reset();
  m_pendingRelease.reset();
  m_unmatchedRaw.clear();
  m_unmatchedCaptured.clear();
  m_rawKeysDown.clear();
  if (!m_keyNames) m_keyNames = std::make_unique<platform::XkbKeyNames>();
  m_captureWindow = std::make_shared<CaptureWindow>(m_context.Window().GetSafeHwnd());
  m_grabbing = m_context.StartKeyCapture(m_captureWindow);
  // Raw input brings the mouse buttons, and the keys too when the desktop refused the grab.
  m_rawInput = m_context.StartRawInput([this](const host::RecordedEvent& event) { OnRawEvent(event); });
  m_tick = g_timeout_add(
      kTickMs,
      [](gpointer data) -> gboolean {
        static_cast<MacroPage*>(data)->OnRecordingTick();
        return G_SOURCE_CONTINUE;
      },
      this);
  m_panel->UpdateControl(1, 0);
}

void MacroPage::StopRecording(StopReason reason) {
  if (!m_recorder) return;
  if (m_tick) g_source_remove(std::exchange(m_tick, 0));
  // Nothing stays grabbed or registered, whatever ended the recording.
  m_context.StopKeyCapture();
  m_context.StopRawInput();
  m_captureWindow.reset();
  FlushPendingRelease();
  // The click on the stop button is not part of the macro.
  if (reason == StopReason::Button) m_recorder->DropFinalClick(1);
  // Keys still held when the recording ended get their release, so playing the macro leaves nothing pressed.
  m_recorder->ReleaseHeld(NowMs());
  m_recorder.reset();
  m_grabbing = false;
  m_rawInput = false;
  m_captureMode = 0;
  if (auto* stop = m_panel->GetControl(kIdStopRecording)) stop->SetVisible(0);
  if (auto* start = m_panel->GetControl(kIdStartRecording)) start->SetVisible(1);
  for (UINT id : {kIdMacroList, kIdNewMacro, kIdImportMacro})
    if (MControl* c = m_panel->GetControl(id)) c->SetEnabled(1);
  EnableEditing(m_loadedMacro > 0);
  m_context.EnableTabs(true);
  SaveSteps();
  m_panel->UpdateControl(1, 0);
}

void MacroPage::NoteKeySeen(KeySightings& seen, KeySightings& other, bool released) {
  // The same key from the other source: both have seen it.
  const auto match = std::find_if(other.begin(), other.end(), [&](const auto& e) { return e.first == released; });
  if (match != other.end()) {
    other.erase(match);
    return;
  }
  if (seen.size() >= kMaxKeySightings) seen.pop_front();
  seen.emplace_back(released, NowMs());
}

double MacroPage::CapturedTimeMs(std::uint32_t serverTime) {
  // The server's clock against ours: the smallest difference seen is the one with the least delivery delay.
  const double offset = NowMs() - static_cast<double>(serverTime);
  if (!m_serverOffsetMs || offset < *m_serverOffsetMs) m_serverOffsetMs = offset;
  return static_cast<double>(serverTime) + *m_serverOffsetMs;
}

long MacroPage::OnCapturedKey(unsigned keyMessage, const host::CapturedKey& key) {
  HookKeyEvent hookEvent;
  hookEvent.message = static_cast<int>(keyMessage);
  hookEvent.virtualKey = key.record.virtualKey;
  hookEvent.scanCode = key.record.scanCode;
  hookEvent.flags = key.record.flags;
  const HookKeyName named = HookKeyDisplayName(hookEvent, *m_keyNames);
  if (!named.isKeyMessage || named.virtualKey == 0) return 1;
  NoteKeySeen(m_unmatchedCaptured, m_unmatchedRaw, named.released);
  // Media keys are left to the desktop and to the keyboard's own functions.
  if (MultimediaKeyMap().count(named.virtualKey)) return 0;
  RecordedStep step{true, named.virtualKey, named.name, named.released, CapturedTimeMs(key.time)};
  // Auto-repeat comes as a release and a press with the same time stamp: keep the release back until the next
  // event shows whether it was one.
  if (m_pendingRelease) {
    const bool repeat = !step.released && step.code == m_pendingRelease->code && key.time == m_pendingReleaseServerTime;
    if (repeat) {
      m_pendingRelease.reset();
      return 1;
    }
    FlushPendingRelease();
  }
  if (step.released) {
    m_pendingRelease = step;
    m_pendingReleaseServerTime = key.time;
    return 1;
  }
  RecordEvent(step);
  return 1;
}

void MacroPage::FlushPendingRelease() {
  if (!m_pendingRelease) return;
  const RecordedStep release = *m_pendingRelease;
  m_pendingRelease.reset();
  RecordEvent(release);
}

void MacroPage::OnRawEvent(const host::RecordedEvent& event) {
  if (m_captureMode == 2) {
    // One key for edit 204: the next key pressed, never a mouse button (the click that focuses the entry, a click
    // inside it or the click that leaves it would otherwise replace the key; the mouse choice is a control of its own).
    if (event.kind != host::kRecordedKeyboard || event.name.empty() || event.released) return;
    if (auto* key = Control<MEdit>(kIdEventKey)) key->SetEditText(event.name.c_str());
    m_eventValue = event.code;
    return;
  }
  if (!m_recorder) return;
  const double now = NowMs();
  if (event.kind == host::kRecordedMouse) {
    if (event.name.empty()) return;  // movement and wheel
    RecordEvent(RecordedStep{false, event.code, event.name, event.released != 0, now});
    return;
  }
  if (event.kind != host::kRecordedKeyboard || event.code == 0) return;
  if (m_grabbing) {
    // The capture delivers this key; the raw copy only shows that the desktop still sends keys. Only changes of
    // a key's state count: a second press of a held key may reach one source and not the other.
    const bool changed = event.released ? m_rawKeysDown.erase(event.code) > 0 : m_rawKeysDown.insert(event.code).second;
    if (changed) NoteKeySeen(m_unmatchedRaw, m_unmatchedCaptured, event.released != 0);
    return;
  }
  if (MultimediaKeyMap().count(event.code)) return;
  RecordEvent(RecordedStep{true, event.code, event.name, event.released != 0, now});
}

void MacroPage::RecordEvent(const RecordedStep& step) {
  if (m_recorder) m_recorder->Record(step);
}

void MacroPage::OnRecordingTick() {
  if (!m_recorder) return;
  const double now = NowMs();
  if (m_pendingRelease && now - m_pendingRelease->atMs > kRepeatWindowMs) FlushPendingRelease();
  // The page is no longer on the screen (the window hidden, the keyboard gone): end the recording, so the
  // keyboard is not left grabbed behind a page nobody sees.
  const HWND window = m_context.Window().GetSafeHwnd();
  if (!m_panel->IsVisible() || !IsWindowVisible(window)) {
    StopRecording(StopReason::PageLeft);
    return;
  }
  // Keys the capture saw that raw input never reported (auto-repeat) are forgotten after a while.
  while (!m_unmatchedCaptured.empty() && now - m_unmatchedCaptured.front().second > kGrabLostAfterMs)
    m_unmatchedCaptured.pop_front();
  // The desktop sends keys the capture no longer receives: the grab is gone.
  if (m_grabbing && !m_unmatchedRaw.empty() && now - m_unmatchedRaw.front().second >= kGrabLostAfterMs)
    StopRecording(StopReason::GrabLost);
}

void MacroPage::StartKeyCaptureForEdit() {
  if (m_recorder) return;
  if (auto* key = Control<MEdit>(kIdEventKey)) key->SetEditText("");
  if (!m_keyNames) m_keyNames = std::make_unique<platform::XkbKeyNames>();
  m_captureMode = 2;
  m_context.StartRawInput([this](const host::RecordedEvent& event) { OnRawEvent(event); });
}

void MacroPage::StopKeyCaptureForEdit() {
  if (m_captureMode != 2) return;
  m_context.StopRawInput();
  m_captureMode = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Notifications and messages

bool MacroPage::OnNotify(UINT id, UINT code, WPARAM /*wParam*/, LPARAM lParam) {
  if (id < kIdMacroListBack || id > kIdSaveSteps || !m_panel || !m_panel->GetControl(id)) return false;
  // While recording only the stop button acts.
  if (m_recorder && !(id == kIdStopRecording && code == NOTIFY_CLICK)) return true;
  const bool click = code == NOTIFY_CLICK;
  switch (id) {
    case kIdMacroList:
      if (code == NOTIFY_LBUTTONDOWN) {
        OnSelectionChanged();
      } else if (click && SelectedMacro() != m_loadedMacro) {
        // A selection moved by key: the steps shown must be the selected macro's.
        OnSelectionChanged();
      } else if (code == NOTIFY_RBUTTONUP) {
        // A right click only opens the menu: the selection stays on the macro whose steps are shown.
        if (SelectedMacro() != m_loadedMacro) m_list->SetCurSel(m_list->FindItemData(m_loadedMacro));
        ShowListMenu();
      } else if (code == NOTIFY_EDITEND && m_list->GetCurSel() >= 0) {
        FinishRename(static_cast<int>(lParam));
      }
      break;
    case kIdEventKeyboard:
    case kIdEventMouse:
    case kIdEventDelay:
      if (click || code == NOTIFY_CHECKKEY) ShowEventKind(id);
      break;
    case kIdEventKey:
      if (code == NOTIFY_EDITBEGIN) StartKeyCaptureForEdit();
      if (code == NOTIFY_EDITEND) StopKeyCaptureForEdit();
      break;
    case kIdPlayCount:
    case kIdFixedDelay:
      if (code == NOTIFY_EDITEND) SaveSettings();
      break;
    case kIdDelayRecorded:
    case kIdDelayNone:
    case kIdDelayFixed:
      if (click || code == NOTIFY_CHECKKEY) OnPolicyRadio(id);
      break;
    case kIdNewMacro:
      if (click) NewMacro();
      break;
    case kIdDeleteMacro:
      if (click) DeleteMacro();
      break;
    case kIdCopyMacro:
      if (click) CopyMacro(SelectedMacro());
      break;
    case kIdImportMacro:
      if (click) ImportMacro();
      break;
    case kIdExportMacro:
      if (click) ExportMacro();
      break;
    case kIdRenameMacro:
      if (click) StartRename();
      break;
    case kIdStartRecording:
      if (click) StartRecording();
      break;
    case kIdStopRecording:
      if (click) StopRecording(StopReason::Button);
      break;
    case kIdStepUp:
      if (click) MoveStep(-1);
      break;
    case kIdStepDown:
      if (click) MoveStep(1);
      break;
    case kIdStepDelete:
      if (click) DeleteStep();
      break;
    case kIdSaveSteps:
      if (click) SaveSteps();
      break;
    case kIdSteps:
      if (code == NOTIFY_EDITEND && m_steps->GetCurSel() >= 0) SaveSteps();
      break;
    default:
      break;
  }
  return true;
}

bool MacroPage::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == host::kMessageCapturedKey) {
    if (!m_recorder || lParam == 0) return false;
    *result = OnCapturedKey(static_cast<unsigned>(wParam), *reinterpret_cast<const host::CapturedKey*>(lParam));
    return true;
  }
  if (msg == KM_MACRO_MENU) {
    OnMenuItem(static_cast<int>(lParam));
    *result = 0;
    return true;
  }
  // The window hidden or destroyed: the recording ends and keeps what was recorded.
  if ((msg == WM_SHOWWINDOW && wParam == 0) || msg == WM_DESTROY) {
    if (m_recorder) StopRecording(StopReason::PageLeft);
    if (m_captureMode == 2) StopKeyCaptureForEdit();
  }
  return false;
}

}  // namespace keltrane::ui
