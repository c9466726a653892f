// The key-function dialog: its rows, the controls and value list of each kind, the key field, and writing the
// confirmed mapping.
#include "ui/CustomKeyDlg.h"

#include "app/AppState.h"
#include "app/KeyMappingLabels.h"
#include "app/Language.h"
#include "base/Text.h"
#include "formats/KeyCodes.h"
#include "host/KeyActions.h"
#include "model/KeyFunctionType.h"
#include "model/LanguageKeys.h"
#include "model/Records.h"
#include "store/ProfileStore.h"
#include "ui/DesktopFileChooser.h"
#include "ui/MessageBox.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {

constexpr COLORREF kBandColour = 0x78500C;
constexpr Color kWhite{0xFFFFFFFF};

ControlSpec Band(UINT id, CRect rect, int percent) {
  ControlSpec band;
  band.id = id;
  band.cls = "CArea";
  band.layer = Layer::kArea;
  band.rect = rect;
  band.setup = [percent](MControl& c) {
    if (auto* area = dynamic_cast<CArea*>(&c)) area->SetTransparent(percent, percent, kBandColour);
  };
  return band;
}

ControlSpec Text(UINT id, CRect rect, int textKey, int align) {
  ControlSpec text;
  text.id = id;
  text.cls = "MText";
  text.layer = Layer::kArea;
  text.rect = rect;
  text.textKey = textKey;
  text.fontSize = 16;
  text.align = align;
  text.textColour = kWhite;
  return text;
}

ControlSpec Combo(UINT id, CRect rect) {
  ControlSpec combo;
  combo.id = id;
  combo.cls = "MComboBox";
  combo.rect = rect;
  combo.image = "img_combobox.png";
  combo.imageCount = 4;
  combo.fontSize = 14;
  combo.textColour = kWhite;
  return combo;
}

ControlSpec Check(UINT id, CRect rect, const char* label) {
  ControlSpec check = Row(id, "CCheckButton", Layer::kControl, rect);
  check.literal = label;
  check.image = "btn_checkbox.png";
  check.imageCount = 8;
  check.fontSize = 14;
  check.textColour = kWhite;
  check.setup = [](MControl& c) { c.SetControlVisible(0); };
  return check;
}

// The language text that names kind `kind` (the dialog's title and the kind box's entry).
int KindTextKey(int kind) {
  switch (kind) {
    case kCustomKeyCombinationMode:
      return lang::kKeyCombination;
    case kCustomKeyMacroMode:
      return lang::kKindMacro;
    case kCustomKeyMouseMode:
      return lang::kKindMouseButton;
    case kCustomKeyProgramMode:
      return lang::kKindRunProgram;
    case kCustomKeyWebMode:
      return lang::kKindOpenWebPage;
    case kCustomKeyTextMode:
      return lang::kKindTypeText;
    case kCustomKeyProfileMode:
      return lang::kKindSwitchProfile;
    default:
      return lang::kKindShortcut;
  }
}

bool IsMode(int mode) {
  for (int known : kCustomKeyModes)
    if (known == mode) return true;
  return false;
}

// Kinds that take the text entry (a program, an address, a text) rather than a value list.
bool TakesText(int kind) {
  return kind == kCustomKeyProgramMode || kind == kCustomKeyWebMode || kind == kCustomKeyTextMode;
}

// The mouse buttons in the order the list offers them: left, middle, right, back, forward.
constexpr int kMouseButtons[] = {kMouseLeft, kMouseMiddle, kMouseRight, kMouseSide4, kMouseSide5};

constexpr UINT kVirtualKeyLeftWin = 0x5B;
constexpr UINT kVirtualKeyRightWin = 0x5C;
constexpr int kEntryChars = 1000;
constexpr int kKeyNameChars = 60;

}  // namespace

std::string ChooseProgramWithDesktop() {
  return ChooseFileWithDesktop({.title = LanguageText(lang::kTipBrowse), .folder = "/usr/bin"});
}

CustomKeyDlg::CustomKeyDlg(ProfileStore& store, int keyCode, int profileId, int mode)
    : m_store(store),
      m_keyCode(keyCode),
      m_profileId(profileId),
      m_kind(IsMode(mode) ? mode : kCustomKeyShortcutMode),
      m_keyName(HidUsageLabel(keyCode)),
      m_chooseProgram(ChooseProgramWithDesktop) {
  if (m_keyName.empty()) m_keyName = std::to_string(keyCode);
}

std::vector<ControlSpec> CustomKeyDlg::Rows(int w, int h) const {
  std::vector<ControlSpec> rows;
  rows.push_back(Band(kIdKeyDlgTitleBand, CRect(1, 1, w - 1, 51), 50));
  rows.push_back(Text(kIdKeyDlgTitle, CRect(60, 10, w - 60, 40), KindTextKey(m_kind), ALIGN_CENTER | VALIGN_CENTER));
  ControlSpec close;
  close.id = kIdKeyDlgClose;
  close.cls = "CImageButton";
  close.rect = CRect(w - 41, 11, w - 11, 41);
  close.image = "main_sysbtn_close.png";
  close.imageCount = 4;
  close.tooltipKey = lang::kTipDialogClose;
  rows.push_back(close);
  rows.push_back(Band(kIdKeyDlgKeyBand, CRect(1, 61, w - 1, 111), 30));
  ControlSpec key = Text(kIdKeyDlgKeyName, CRect(20, 61, w - 20, 111), 0, ALIGN_CENTER | VALIGN_CENTER);
  key.literal = m_keyName.c_str();
  key.fontSize = 20;
  key.setup = [](MControl& c) {
    if (auto* font = dynamic_cast<MControlFont*>(&c)) font->SetFontStyle(FontStyleBold);
  };
  rows.push_back(key);
  rows.push_back(Text(kIdKeyDlgKindLabel, CRect(50, 130, 170, 198), lang::kFunctionType, ALIGN_LEFT | VALIGN_CENTER));
  // As wide as the value list: the kinds' names do not fit the narrower box.
  rows.push_back(Combo(kIdKeyDlgKind, CRect(200, 130, 400, 160)));
  ControlSpec values = Combo(kIdKeyDlgValues, CRect(200, 160, 400, 198));
  values.setup = [](MControl& c) { c.SetControlVisible(0); };
  rows.push_back(values);
  // The key field sits above the modifier boxes; a program, an address or a text gets the whole row.
  ControlSpec entry = Row(kIdKeyDlgEntry, "MEdit", Layer::kControl,
                          TakesText(m_kind) ? CRect(200, 160, 610, 198) : CRect(410, 160, 610, 198));
  entry.image = "img_edit.png";
  entry.imageCount = 4;
  entry.fontSize = 14;
  entry.textColour = kWhite;
  entry.setup = [](MControl& c) { c.SetControlVisible(0); };
  rows.push_back(entry);
  rows.push_back(Check(kIdKeyDlgShift, CRect(410, 200, 510, 238), "Shift"));
  rows.push_back(Check(kIdKeyDlgCtrl, CRect(510, 200, 610, 238), "Ctrl"));
  rows.push_back(Check(kIdKeyDlgWin, CRect(410, 238, 510, 276), "Win"));
  rows.push_back(Check(kIdKeyDlgAlt, CRect(510, 238, 610, 276), "Alt"));
  ControlSpec browse = Row(kIdKeyDlgBrowse, "CImageButton", Layer::kControl, CRect(620, 170, 640, 190));
  browse.image = "btn_openfile.png";
  browse.imageCount = 4;
  browse.tooltipKey = lang::kTipBrowse;
  browse.setup = [](MControl& c) { c.SetControlVisible(0); };
  rows.push_back(browse);
  ControlSpec confirm;
  confirm.id = kIdKeyDlgConfirm;
  confirm.cls = "MButton";
  confirm.rect = CRect(w / 2 - 60, h - 60, w / 2 + 60, h - 25);
  confirm.textKey = lang::kButtonConfirm;
  confirm.image = "btn_apply.png";
  confirm.imageCount = 4;
  confirm.frameSize = 8;
  confirm.fontSize = 14;
  confirm.textColour = kWhite;
  rows.push_back(confirm);
  return rows;
}

void CustomKeyDlg::InitUI(CRect client) {
  BuildControls(HostOf(*this, LanguageText), Rows(client.Width(), client.Height()));
  m_kindBox = dynamic_cast<MComboBox*>(GetControl(kIdKeyDlgKind));
  m_values = dynamic_cast<MComboBox*>(GetControl(kIdKeyDlgValues));
  m_entry = dynamic_cast<MEdit*>(GetControl(kIdKeyDlgEntry));
  if (m_kindBox) {
    for (int kind : kCustomKeyModes) m_kindBox->AddItem(LanguageText(KindTextKey(kind)).c_str(), kind);
    for (int i = 0; i < m_kindBox->GetItemCount(); ++i)
      if (m_kindBox->GetItemData(i) == m_kind) m_kindBox->SetCurSel(i);
  }
  ShowKind(m_kind);
}

void CustomKeyDlg::UISize(CRect client) {
  for (const ControlSpec& row : Rows(client.Width(), client.Height()))
    if (MControl* c = GetControl(row.id)) c->SetControlRect(row.rect);
}

int CustomKeyDlg::OnInitDialog() {
  const int result = MDialog::OnInitDialog();
  SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return result;
}

LRESULT CustomKeyDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // While the key field waits for a key, every key press is the combination's, Tab and Escape included.
  if (m_capturing && (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN)) {
    CaptureKey(static_cast<UINT>(wParam));
    return 1;
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

int CustomKeyDlg::PreTranslateMessage(MSG* msg) {
  // Tab would move the focus away from the key field instead of being captured.
  if (m_capturing && msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)) return 0;
  return MDialog::PreTranslateMessage(msg);
}

void CustomKeyDlg::ShowKind(int kind) {
  m_kind = kind;
  m_capturing = false;
  if (auto* title = dynamic_cast<MControlFont*>(GetControl(kIdKeyDlgTitle)))
    title->SetControlTitle(LanguageText(KindTextKey(kind)).c_str());
  const bool combination = kind == kCustomKeyCombinationMode;
  const bool text = TakesText(kind);
  for (UINT id : {kIdKeyDlgShift, kIdKeyDlgCtrl, kIdKeyDlgWin, kIdKeyDlgAlt})
    if (MControl* box = GetControl(id)) box->SetVisible(combination ? 1 : 0);
  if (MControl* browse = GetControl(kIdKeyDlgBrowse)) browse->SetVisible(kind == kCustomKeyProgramMode ? 1 : 0);
  if (m_entry) {
    m_entry->SetVisible(combination || text ? 1 : 0);
    m_entry->SetReadOnly(combination ? 1 : 0);
    m_entry->SetLimitText(combination ? kKeyNameChars : kEntryChars);
    m_entry->SetControlRect(text ? CRect(200, 160, 610, 198) : CRect(410, 160, 610, 198));
    const std::string keyName = m_capturedKey ? HidUsageLabel(m_capturedKey) : std::string();
    m_entry->SetControlTitle(combination ? keyName.c_str() : "");
  }
  if (!m_values) return;
  m_values->DelAllItems();
  m_values->SetVisible(combination || text ? 0 : 1);
  if (kind == kCustomKeyMacroMode) {
    std::vector<MacroRecord> macros;
    m_store.ListMacros(macros);
    const int language = CurrentLanguageId();
    for (const MacroRecord& macro : macros)
      m_values->AddItem(MacroLabel(macro.name, language, LanguageText).c_str(), macro.macroId);
  } else if (kind == kCustomKeyShortcutMode) {
    for (int value = kFirstShortcut; value <= kLastShortcut; ++value)
      m_values->AddItem(LanguageText(lang::ShortcutName(value)).c_str(), value);
  } else if (kind == kCustomKeyMouseMode) {
    for (int button : kMouseButtons) m_values->AddItem(LanguageText(lang::MouseButtonName(button)).c_str(), button);
  } else if (kind == kCustomKeyProfileMode) {
    std::vector<ProfileRecord> profiles;
    m_store.ListProfiles(profiles);
    for (const ProfileRecord& profile : profiles) m_values->AddItem(profile.name.c_str(), profile.profileId);
  }
  if (m_values->GetItemCount() > 0) m_values->SetCurSel(0);
}

void CustomKeyDlg::CaptureKey(UINT virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
      SetChecked(kIdKeyDlgShift, true);
      return;
    case VK_CONTROL:
      SetChecked(kIdKeyDlgCtrl, true);
      return;
    case VK_MENU:
      SetChecked(kIdKeyDlgAlt, true);
      return;
    case kVirtualKeyLeftWin:
    case kVirtualKeyRightWin:
      SetChecked(kIdKeyDlgWin, true);
      return;
    default:
      break;
  }
  const int usage = VirtualKeyToHidUsage(static_cast<int>(virtualKey));
  // Keys without a keyboard usage (and the Fn key, which a keyboard never reports) cannot be a combination's key.
  if (usage <= 0 || usage > kLastKeyboardUsageCode || usage == kFunctionFnKey) return;
  m_capturedKey = usage;
  if (m_entry) m_entry->SetControlTitle(HidUsageLabel(usage).c_str());
}

void CustomKeyDlg::SetChecked(UINT id, bool checked) {
  if (auto* box = dynamic_cast<CCheckButton*>(GetControl(id))) box->SetCheck(checked ? 1 : 0);
}

bool CustomKeyDlg::Checked(UINT id) const {
  auto* box = dynamic_cast<CCheckButton*>(const_cast<CustomKeyDlg*>(this)->GetControl(id));
  return box && box->GetCheck() != 0;
}

int CustomKeyDlg::ModifierBits() const {
  return (Checked(kIdKeyDlgCtrl) ? kModifierCtrl : 0) | (Checked(kIdKeyDlgShift) ? kModifierShift : 0) |
         (Checked(kIdKeyDlgAlt) ? kModifierAlt : 0) | (Checked(kIdKeyDlgWin) ? kModifierWin : 0);
}

std::string CustomKeyDlg::EntryText() { return m_entry ? std::string(m_entry->GetEditText()) : std::string(); }

void CustomKeyDlg::Browse() {
  if (!m_chooseProgram) return;
  const std::string path = m_chooseProgram();
  if (!path.empty() && m_entry) m_entry->SetControlTitle(path.c_str());
}

void CustomKeyDlg::Refuse(int textKey) {
  ShowMessageBox(m_hWnd, LanguageText(textKey), LanguageText(KindTextKey(m_kind)), kMessageBoxNotice);
}

void CustomKeyDlg::Confirm() {
  KeyMapping mapping;
  mapping.profile = m_profileId;
  mapping.fnLayer = 0;
  mapping.keyCode = m_keyCode;
  mapping.macroType = m_kind;
  KeyActionData action;
  bool withAction = false;
  const int selected = m_values ? m_values->GetCurSel() : -1;
  switch (m_kind) {
    case kCustomKeyMacroMode:
    case kCustomKeyShortcutMode:
    case kCustomKeyMouseMode:
    case kCustomKeyProfileMode: {
      // An empty list (no macro, no profile) leaves nothing to choose: the dialog stays as it is.
      if (selected < 0) return;
      const int value = static_cast<int>(m_values->GetItemData(selected));
      mapping.macroValue = value;
      mapping.macroDesc = m_values->GetItemText(selected);
      if (m_kind == kCustomKeyMacroMode) {
        std::vector<MacroStep> steps;
        if (m_store.ListMacroSteps(value, steps) == 0) return Refuse(lang::kMacroHasNoSteps);
      } else if (m_kind == kCustomKeyProfileMode) {
        action = {.description = mapping.macroDesc, .parameter = std::to_string(value), .type = m_kind};
        withAction = true;
      }
      break;
    }
    case kCustomKeyCombinationMode:
      if (m_capturedKey == 0) return Refuse(lang::kCombinationWithoutKey);
      mapping.macroValue = m_capturedKey;
      mapping.macroValue2 = ModifierBits();
      mapping.macroDesc = KeyCombinationLabel(mapping.macroValue2, m_capturedKey);
      break;
    case kCustomKeyProgramMode: {
      const std::string path = host::ProgramPathOf(EntryText());
      if (path.empty()) return Refuse(lang::kProgramNotFound);
      // The label is the program's file name; the path is what runs.
      mapping.macroDesc = path.substr(path.rfind('/') + 1);
      action = {.description = mapping.macroDesc, .parameter = path, .type = m_kind};
      withAction = true;
      break;
    }
    case kCustomKeyWebMode: {
      const std::string address = text::TrimSpace(EntryText());
      if (host::WebAddressOf(address).empty()) return Refuse(lang::kAddressNotWeb);
      mapping.macroDesc = address;
      action = {.description = address, .parameter = {}, .type = m_kind};
      withAction = true;
      break;
    }
    case kCustomKeyTextMode: {
      const std::string text = EntryText();
      if (text.empty()) return Refuse(lang::kTextEmpty);
      mapping.macroDesc = text;
      action = {.description = text, .parameter = {}, .type = m_kind};
      withAction = true;
      break;
    }
    default:
      return;
  }
  // A program, an address, a text or a profile goes into its own row with the mapping, in one step.
  if (m_store.SetKeyFunction(mapping, withAction ? &action : nullptr) <= 0) {
    // The store refused the row (a read-only or vanished database): say so; the page shows what is stored.
    return Refuse(lang::kMappingNotSaved);
  }
  DoOK();
}

LRESULT CustomKeyDlg::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
  switch (id) {
    case kIdKeyDlgClose:
      if (code == NOTIFY_CLICK) DoCancel();
      break;
    case kIdKeyDlgKind:
      if (code == NOTIFY_CLICK && m_kindBox) {
        const int kind = static_cast<int>(m_kindBox->GetCurData());
        if (IsMode(kind) && kind != m_kind) ShowKind(kind);
      }
      break;
    case kIdKeyDlgEntry:
      // The key field waits for a key while it has the focus.
      if (m_kind == kCustomKeyCombinationMode && code == NOTIFY_EDITBEGIN) {
        m_capturing = true;
        if (m_entry && m_capturedKey == 0) m_entry->SetControlTitle(LanguageText(lang::kPressKeyPrompt).c_str());
      } else if (code == NOTIFY_EDITEND && m_capturing) {
        m_capturing = false;
        if (m_entry && m_capturedKey == 0) m_entry->SetControlTitle("");
      }
      break;
    case kIdKeyDlgBrowse:
      if (code == NOTIFY_CLICK) Browse();
      break;
    case kIdKeyDlgConfirm:
      if (code == NOTIFY_CLICK) Confirm();
      break;
    default:
      break;
  }
  return 0;
}

int ShowCustomKeyDlg(HWND owner, ProfileStore& store, int keyCode, int profileId, int mode) {
  CustomKeyDlg dialog(store, keyCode, profileId, mode);
  dialog.LoadBKImage("bk_prompt.png");
  dialog.SetBackMode(BACK_MODE_FRAME, 30);
  if (!dialog.Create(owner, kCustomKeyDlgTitle, 0x96000000, 0, CRect(0, 0, kCustomKeyDlgWidth, kCustomKeyDlgHeight)))
    return kCustomKeyCancelled;
  dialog.CenterWindow();
  const UINT result = dialog.ShowModal(SW_SHOWNORMAL);
  return result == kCustomKeyConfirmed ? kCustomKeyConfirmed : kCustomKeyCancelled;
}

}  // namespace keltrane::ui
