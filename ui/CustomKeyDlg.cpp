// The key-function dialog: its rows, the value list of each mode and writing the confirmed mapping.
#include "ui/CustomKeyDlg.h"

#include "app/AppState.h"
#include "app/KeyMappingLabels.h"
#include "app/Language.h"
#include "formats/KeyCodes.h"
#include "model/KeyFunctionType.h"
#include "model/LanguageKeys.h"
#include "model/Records.h"
#include "store/ProfileStore.h"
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

}  // namespace

CustomKeyDlg::CustomKeyDlg(ProfileStore& store, int keyCode, int profileId, int mode)
    : m_store(store),
      m_keyCode(keyCode),
      m_profileId(profileId),
      m_mode(mode == kCustomKeyMacroMode ? kCustomKeyMacroMode : kCustomKeyShortcutMode),
      m_keyName(HidUsageLabel(keyCode)) {
  if (m_keyName.empty()) m_keyName = std::to_string(keyCode);
}

std::vector<ControlSpec> CustomKeyDlg::Rows(int w, int h) const {
  const int titleKey = m_mode == kCustomKeyMacroMode ? lang::kKindMacro : lang::kKindShortcut;
  std::vector<ControlSpec> rows;
  rows.push_back(Band(kIdKeyDlgTitleBand, CRect(1, 1, w - 1, 51), 50));
  rows.push_back(Text(kIdKeyDlgTitle, CRect(60, 10, w - 60, 40), titleKey, ALIGN_CENTER | VALIGN_CENTER));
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
  rows.push_back(Combo(kIdKeyDlgKind, CRect(200, 130, 320, 160)));
  ControlSpec values = Combo(kIdKeyDlgValues, CRect(200, 160, 400, 198));
  values.setup = [](MControl& c) { c.SetControlVisible(0); };
  rows.push_back(values);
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
  m_kind = dynamic_cast<MComboBox*>(GetControl(kIdKeyDlgKind));
  m_values = dynamic_cast<MComboBox*>(GetControl(kIdKeyDlgValues));
  if (m_kind) {
    const int kindKey = m_mode == kCustomKeyMacroMode ? lang::kKindMacro : lang::kKindShortcut;
    m_kind->AddItem(LanguageText(kindKey).c_str(), m_mode);
    m_kind->SetCurSel(0);
  }
  FillValues(m_mode);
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
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

void CustomKeyDlg::FillValues(long kind) {
  if (!m_values) return;
  m_values->SetVisible(1);
  m_values->DelAllItems();
  if (kind == kCustomKeyMacroMode) {
    std::vector<MacroRecord> macros;
    m_store.ListMacros(macros);
    const int language = CurrentLanguageId();
    for (const MacroRecord& macro : macros)
      m_values->AddItem(MacroLabel(macro.name, language, LanguageText).c_str(), macro.macroId);
  } else if (kind == kCustomKeyShortcutMode) {
    for (int value = kFirstShortcut; value <= kLastShortcut; ++value)
      m_values->AddItem(LanguageText(lang::ShortcutName(value)).c_str(), value);
  }
  if (m_values->GetItemCount() > 0) m_values->SetCurSel(0);
}

void CustomKeyDlg::Confirm() {
  // An empty macro list leaves nothing to choose: the dialog stays as it is.
  const int selected = m_values ? m_values->GetCurSel() : -1;
  if (selected < 0) return;
  KeyMapping mapping;
  mapping.profile = m_profileId;
  mapping.fnLayer = 0;
  mapping.keyCode = m_keyCode;
  mapping.macroValue = static_cast<int>(m_values->GetItemData(selected));
  mapping.macroDesc = m_values->GetItemText(selected);
  const int titleKey = m_mode == kCustomKeyMacroMode ? lang::kKindMacro : lang::kKindShortcut;
  if (m_mode == kCustomKeyMacroMode) {
    std::vector<MacroStep> steps;
    if (m_store.ListMacroSteps(mapping.macroValue, steps) == 0) {
      ShowMessageBox(m_hWnd, LanguageText(lang::kMacroHasNoSteps), LanguageText(titleKey), kMessageBoxNotice);
      return;
    }
    mapping.macroType = fn::kMacro;
  } else {
    mapping.macroType = fn::kShortcut;
  }
  if (m_store.SaveKeyMapping(mapping) <= 0) {
    // The store refused the row (a read-only or vanished database): say so; the page shows what is stored.
    ShowMessageBox(m_hWnd, LanguageText(lang::kMappingNotSaved), LanguageText(titleKey), kMessageBoxNotice);
    return;
  }
  DoOK();
}

LRESULT CustomKeyDlg::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
  switch (id) {
    case kIdKeyDlgClose:
      if (code == NOTIFY_CLICK) DoCancel();
      break;
    case kIdKeyDlgKind:
      if (code == NOTIFY_CLICK && m_kind) FillValues(m_kind->GetCurData());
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
