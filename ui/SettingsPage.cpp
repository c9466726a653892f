// The settings page: its control rows, the language and autostart choices, the two resets and the update buttons.
#include "ui/SettingsPage.h"

#include "app/AppState.h"
#include "app/Language.h"
#include "device/TaskCodes.h"
#include "formats/KeyboardLayout.h"
#include "model/Keyboard.h"
#include "model/LanguageKeys.h"
#include "store/ProfileStore.h"
#include "ui/MessageBox.h"
#include "ui/WaitDialog.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {

const Color kWhite(0xFFFFFFFF);

// One 200 x 38 button; the buttons below the check box sit 55 pixels apart.
constexpr int kButtonLeft = 100;
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 38;
constexpr int kButtonStep = 55;
constexpr int kFactoryResetTop = 360;

CRect ButtonRect(int top) { return CRect(kButtonLeft, top, kButtonLeft + kButtonWidth, top + kButtonHeight); }

ControlSpec ButtonRow(UINT id, const char* cls, int top, int textKey) {
  ControlSpec row = Row(id, cls, Layer::kControl, ButtonRect(top));
  row.textKey = textKey;
  row.image = "btn_apply.png";
  row.imageCount = 4;
  row.fontSize = 14;
  row.textColour = kWhite;
  return row;
}

}  // namespace

// The settings half of the factory reset works on the page's controls through this view.
class SettingsPage::ResetView : public SettingsResetView {
 public:
  explicit ResetView(SettingsPage& page) : m_page(page) {}
  int SelectLanguage(int lcid) override {
    auto* combo = dynamic_cast<MComboBox*>(m_page.Control(kIdLanguageCombo));
    if (!combo) return lcid;
    combo->SelectData(lcid);
    return combo->GetCurSel() >= 0 ? static_cast<int>(combo->GetCurData()) : lcid;
  }
  void SelectFirstOption() override { m_page.m_context.SelectFirstCustomSlot(); }
  void ReloadTexts() override { m_page.m_context.ReloadWindowTexts(); }
  void UncheckAutostart() override {
    if (auto* check = dynamic_cast<CCheckButton*>(m_page.Control(kIdAutostartCheck))) check->SetCheck(0);
  }
  bool HasSelectedModel() override { return true; }
  void ResetModelDatabase() override { m_page.m_context.ResetModelDatabase(); }

 private:
  SettingsPage& m_page;
};

SettingsPage::SettingsPage(PageContext& context) : m_context(context) {}

std::vector<ControlSpec> SettingsPage::Rows(CRect client) const {
  const int h = client.Height();
  std::vector<ControlSpec> rows;

  ControlSpec back = Row(kIdSettingsBack, "CArea", Layer::kArea, CRect(80, 50, 320, h - 1));
  back.setup = [](MControl& c) {
    if (auto* area = dynamic_cast<CArea*>(&c)) area->SetTransparent(88, 88, 0xC8C8C8);
  };
  rows.push_back(back);

  ControlSpec label = Row(kIdLanguageLabel, "MText", Layer::kControl, CRect(105, 120, 260, 150));
  label.textKey = lang::kLanguage;
  label.fontSize = 14;
  label.textColour = kWhite;
  rows.push_back(label);

  ControlSpec combo = Row(kIdLanguageCombo, "MComboBox", Layer::kControl, CRect(100, 150, 300, 188));
  combo.image = "img_combobox.png";
  combo.imageCount = 4;
  combo.fontSize = 14;
  combo.textColour = kWhite;
  combo.setup = [](MControl& c) {
    auto* box = dynamic_cast<MComboBox*>(&c);
    if (!box) return;
    // The language names are shown in their own language and never looked up.
    for (const LanguageOption& option : kLanguageOptions) box->AddItem(option.text, option.lcid);
    // No item is selected when the current language is neither.
    box->SelectData(CurrentLanguageId());
  };
  rows.push_back(combo);

  ControlSpec check = Row(kIdAutostartCheck, "CCheckButton", Layer::kControl, CRect(100, 200, 300, 238));
  check.textKey = lang::kStartAtLogin;
  check.image = "btn_checkbox.png";
  check.imageCount = 8;
  check.fontSize = 14;
  check.textColour = kWhite;
  check.setup = [](MControl& c) {
    if (auto* box = dynamic_cast<CCheckButton*>(&c)) box->SetCheck(AutostartState() ? 1 : 0);
  };
  rows.push_back(check);

  // The key reset sits in the room between the check box and the factory reset, one button step above it.
  rows.push_back(ButtonRow(kIdResetKeysButton, "MButton", kFactoryResetTop - kButtonStep, lang::kResetProfileKeys));
  rows.push_back(ButtonRow(kIdFactoryResetButton, "MButton", kFactoryResetTop, lang::kFactoryReset));
  rows.push_back(
      ButtonRow(kIdSoftwareUpdateButton, "UpgradeButton", kFactoryResetTop + kButtonStep, lang::kUpdateSoftware));
  rows.push_back(
      ButtonRow(kIdFirmwareUpdateButton, "UpgradeButton", kFactoryResetTop + 2 * kButtonStep, lang::kUpdateFirmware));

  // The layout loader places the picture and fills its keys.
  const LayoutRect r = m_context.Layout().KeyboardRect();
  ControlSpec view = Row(kIdSettingsView, "KeyboardCtrl", Layer::kControl, CRect(r.left, r.top, r.right, r.bottom));
  view.setup = [](MControl& c) {
    if (auto* keys = dynamic_cast<KeyboardCtrl*>(&c)) keys->SetKeyboardCtrlMode(KEYBOARD_MODE_LIGHT);
  };
  rows.push_back(view);
  return rows;
}

void SettingsPage::Build(MPanel& panel, CRect client) {
  m_rows = Rows(client);
  const std::vector<MControl*> made = BuildControls(HostOf(panel, LanguageText), m_rows);
  for (std::size_t i = 0; i < made.size(); ++i)
    if (made[i]) m_controls[m_rows[i].id] = made[i];
  m_adapter.SetView(dynamic_cast<KeyboardCtrl*>(Control(kIdSettingsView)));
}

void SettingsPage::Layout(CRect client) {
  for (const ControlSpec& row : Rows(client))
    if (row.id != kIdSettingsView)
      if (MControl* c = Control(row.id)) c->SetControlRect(row.rect);
}

MControl* SettingsPage::Control(UINT id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

LayoutKeyboardView* SettingsPage::KeyboardViewFor(int featureBit) {
  return featureBit == kFeatureAlways && m_adapter.View() ? &m_adapter : nullptr;
}

void SettingsPage::ReloadTexts() {
  ApplyTexts(m_rows, LanguageText, [this](UINT id) { return Control(id); });
}

bool SettingsPage::OnNotify(UINT id, UINT code, WPARAM, LPARAM) {
  if (code != NOTIFY_CLICK) return id >= kIdSettingsBack && id <= kIdSettingsView && Control(id);
  switch (id) {
    case kIdLanguageCombo:
      OnLanguage();
      return true;
    case kIdAutostartCheck:
      OnAutostart();
      return true;
    case kIdResetKeysButton:
      OnResetKeys();
      return true;
    case kIdFactoryResetButton:
      OnFactoryReset();
      return true;
    case kIdSoftwareUpdateButton:
      OnSoftwareUpdate();
      return true;
    case kIdFirmwareUpdateButton:
      OnFirmwareUpdate();
      return true;
    default:
      return false;
  }
}

int SettingsPage::Ask(int textKey, int titleKey, int type) {
  return ShowMessageBox(m_context.Window().GetSafeHwnd(), LanguageText(textKey), LanguageText(titleKey), type);
}

void SettingsPage::OnLanguage() {
  auto* combo = dynamic_cast<MComboBox*>(Control(kIdLanguageCombo));
  if (!combo || combo->GetCurSel() < 0) return;
  const int lcid = static_cast<int>(combo->GetCurData());
  if (lcid == CurrentLanguageId()) return;
  ChangeLanguage(lcid);
  m_context.ReloadWindowTexts();
}

void SettingsPage::OnAutostart() {
  if (auto* check = dynamic_cast<CCheckButton*>(Control(kIdAutostartCheck))) ApplyAutostart(check->GetCheck() != 0);
}

void SettingsPage::OnResetKeys() {
  if (Ask(lang::kResetProfileKeysQuestion, lang::kResetProfileKeysTitle, kMessageBoxQuestion) == kMessageBoxNo) return;
  if (!m_context.Store().ClearProfileMappings(m_context.CurrentProfile()))
    Ask(lang::kMappingNotSaved, lang::kResetProfileKeysTitle, kMessageBoxNotice);
  m_context.SelectFirstCustomSlot();
  m_context.ShowKeyMappings();
  m_context.RefreshHostRemapping();
}

void SettingsPage::OnFactoryReset() {
  if (Ask(lang::kFactoryResetQuestion, lang::kFactoryResetTitle, kMessageBoxQuestion) == kMessageBoxNo) return;
  FactoryReset();
}

void SettingsPage::FactoryReset() {
  ResetView view(*this);
  ResetSettings(view);
  m_context.Wait().Arm();
  m_context.PushTask(task::kFactoryReset);
  m_context.Wait().Show(m_context.Window().GetSafeHwnd());
}

void SettingsPage::OnSoftwareUpdate() {
  // Nothing is downloaded unless a newer version is known and the user agrees to install it.
  if (UpgradeStatus(false) != 1) {
    Ask(lang::kSoftwareUpToDate, lang::kUpdateSoftware, kMessageBoxNotice);
    return;
  }
  if (Ask(lang::kUpdateConfirm, lang::kUpdateSoftware, kMessageBoxQuestion) == kMessageBoxNo) return;
  m_context.PushTask(task::kDownloadSoftware);
}

void SettingsPage::OnFirmwareUpdate() {
  const int text = UpgradeStatus(true) == 1 ? lang::kFirmwareUpdateQuestion : lang::kFirmwareReinstallQuestion;
  if (Ask(text, lang::kUpdateFirmware, kMessageBoxQuestion) == kMessageBoxNo) return;
  m_context.PushTask(task::kDownloadFirmwareTool);
}

void SettingsPage::SetUpgradeStatus(bool firmware, int status) {
  if (auto* button =
          dynamic_cast<UpgradeButton*>(Control(firmware ? kIdFirmwareUpdateButton : kIdSoftwareUpdateButton)))
    button->SetUpgradeStatus(status);
}

int SettingsPage::UpgradeStatus(bool firmware) const {
  auto* button = dynamic_cast<UpgradeButton*>(Control(firmware ? kIdFirmwareUpdateButton : kIdSoftwareUpdateButton));
  return button ? button->GetUpgradeStatus() : 0;
}

void SettingsPage::ShowFirmwareUpdate(bool visible) {
  if (MControl* button = Control(kIdFirmwareUpdateButton)) button->SetVisible(visible ? 1 : 0);
}

}  // namespace keltrane::ui
