// The custom-key page: its rows, showing the stored mappings on the keyboard view, selecting keys, the key-function
// list, the key context menu and the key-function dialog, and writing each choice to the store.
#include "ui/CustomKeyPage.h"

#include "app/AppState.h"
#include "app/KeyMappingLabels.h"
#include "app/Language.h"
#include "formats/KeyboardLayout.h"
#include "model/KeyFunctionType.h"
#include "model/Keyboard.h"
#include "model/LanguageKeys.h"
#include "store/ProfileStore.h"
#include "ui/CustomKeyDlg.h"
#include "ui/MessageBox.h"
#include "ui/PopupMenu.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {

// The legacy key value of the Fn key.
constexpr int kFnKeyValue = 255;
constexpr int kListHeight = 270;
constexpr int kListLeft = 340;

// Descriptions of the key-function list's special items: function code, language text.
struct ItemText {
  int code;
  int textKey;
};
constexpr ItemText kItemTexts[] = {
    {249, 252}, {242, 270}, {240, 271}, {232, 272}, {238, 230}, {236, 231}, {237, 232}, {239, 233}, {234, 234},
    {233, 235}, {235, 236}, {241, 273}, {246, 274}, {245, 275}, {243, 276}, {244, 277}, {248, 278}, {247, 279},
};

// The key context menu, in its order: item id, text.
struct MenuEntry {
  int id;
  int textKey;
  int dialogMode;  // the kind the key-function dialog opens with; 0: the entry stores at once
};
constexpr MenuEntry kKeyMenu[] = {
    {kKeyMenuRestoreDefault, lang::kRestoreDefault, 0},
    {kKeyMenuMacro, lang::kKindMacro, kCustomKeyMacroMode},
    {kKeyMenuShortcut, lang::kKindShortcut, kCustomKeyShortcutMode},
    {kKeyMenuCombination, lang::kKeyCombination, kCustomKeyCombinationMode},
    {kKeyMenuMouseButton, lang::kKindMouseButton, kCustomKeyMouseMode},
    {kKeyMenuProgram, lang::kKindRunProgram, kCustomKeyProgramMode},
    {kKeyMenuWebPage, lang::kKindOpenWebPage, kCustomKeyWebMode},
    {kKeyMenuText, lang::kKindTypeText, kCustomKeyTextMode},
    {kKeyMenuProfile, lang::kKindSwitchProfile, kCustomKeyProfileMode},
    {kKeyMenuDisable, lang::kDisableKey, 0},
};

bool HasListValues(int macroType) {
  return macroType == fn::kKey || macroType == static_cast<int>(KeyFunctionType::ListEntry);
}

}  // namespace

bool IsFnKey(int keyValue) { return keyValue == kFnKeyValue || keyValue == kFunctionFnKey; }

KeyMapping ListItemMapping(int profile, int keyCode, int code, int value1, int value2, const std::string& text) {
  KeyMapping mapping;
  mapping.profile = profile;
  mapping.fnLayer = 0;
  mapping.keyCode = keyCode;
  mapping.macroType = code < kFirstListEntryCode ? fn::kKey : static_cast<int>(KeyFunctionType::ListEntry);
  mapping.macroValue = code;
  mapping.macroValue2 = value1;
  mapping.macroValue3 = value2;
  mapping.macroDesc = text;
  return mapping;
}

CustomKeyPage::CustomKeyPage(PageContext& context) : m_context(context), m_profiles(context) {}

std::vector<ControlSpec> CustomKeyPage::Rows(CRect client) const {
  const int w = client.Width(), h = client.Height();
  std::vector<ControlSpec> rows(2);
  // The keyboard view: the layout gives its rectangle, picture and keys; until then it has the layout's place.
  const LayoutRect r = m_context.Layout().KeyboardRect();
  rows[0].id = kIdCustomKeyView;
  rows[0].cls = "KeyboardCtrl";
  rows[0].rect = CRect(r.left, r.top, r.right, r.bottom);
  rows[0].textKey = lang::kEventKeyboard;
  rows[0].setup = [](MControl& c) {
    if (auto* view = dynamic_cast<KeyboardCtrl*>(&c)) {
      view->SetKeyboardCtrlMode(KEYBOARD_MODE_SELECT);
      view->EnableKBTips(true);
    }
  };
  rows[1].id = kIdKeyFunctionList;
  rows[1].cls = "KeyFuncControl";
  rows[1].rect = CRect(kListLeft, h - kListHeight, w - 1, h - 1);
  rows[1].image = "img_customkey.png";
  rows[1].imageCount = 4;
  rows[1].fontSize = 10;
  rows[1].textColour = Color(0xFFFFFFFF);
  rows[1].setup = [](MControl& c) {
    if (auto* list = dynamic_cast<KeyFuncControl*>(&c)) list->InitItemInfo();
  };
  return rows;
}

void CustomKeyPage::Build(MPanel& panel, CRect client) {
  m_rows = Rows(client);
  const std::vector<MControl*> made = BuildControls(HostOf(panel, LanguageText), m_rows);
  m_view = dynamic_cast<KeyboardCtrl*>(made[0]);
  m_list = dynamic_cast<KeyFuncControl*>(made[1]);
  m_adapter.SetView(m_view);
  SetItemDescriptions();
  m_profiles.Build(panel, client);
}

void CustomKeyPage::Reload() { m_profiles.Load(); }

void CustomKeyPage::Layout(CRect client) {
  // The keyboard view keeps the rectangle its layout gave it.
  if (m_list) m_list->SetControlRect(Rows(client)[1].rect);
  m_profiles.Layout(client);
}

LayoutKeyboardView* CustomKeyPage::KeyboardViewFor(int featureBit) {
  return featureBit == kFeatureCustomKeys && m_view ? &m_adapter : nullptr;
}

void CustomKeyPage::SetItemDescriptions() {
  if (!m_list) return;
  for (const ItemText& item : kItemTexts) m_list->SetItemDesc(item.code, LanguageText(item.textKey).c_str());
}

void CustomKeyPage::ReloadTexts() {
  ApplyTexts(m_rows, LanguageText, [this](UINT id) -> MControl* {
    if (id == kIdCustomKeyView) return m_view;
    if (id == kIdKeyFunctionList) return m_list;
    return nullptr;
  });
  SetItemDescriptions();
  m_profiles.ReloadTexts();
  // The tips carry language texts too.
  ShowMappings();
}

void CustomKeyPage::Repaint() {
  if (m_view) m_view->UpdateControl(1, 0);
}

void CustomKeyPage::ClearListCheck() {
  if (m_list) m_list->SetItemCheckByItemData(0, 0, 0);
}

void CustomKeyPage::ShowKeyTip(const KeyMapping& mapping) {
  if (!m_view) return;
  const int titleKey = TipTitleKey(mapping.macroType);
  if (titleKey == 0) return;
  m_view->SetTipKey(static_cast<DWORD>(mapping.keyCode), LanguageText(titleKey).c_str(),
                    MappingLabel(mapping, CurrentLanguageId(), LanguageText).c_str());
}

void CustomKeyPage::ShowMappings() {
  ClearListCheck();
  if (!m_view) return;
  m_view->ResetAllItemCheck(0);
  m_view->ResetTipKey();
  std::vector<KeyMapping> mappings;
  m_context.Store().ListKeyMappings(m_context.CurrentProfile(), 0, mappings);
  for (const KeyMapping& mapping : mappings) {
    m_view->SetKeyCheck(static_cast<DWORD>(mapping.keyCode), 1);
    ShowKeyTip(mapping);
  }
  Repaint();
}

bool CustomKeyPage::OnNotify(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (m_profiles.OnNotify(id, code, wParam, lParam)) return true;
  if (id == kIdCustomKeyView) {
    if (code == NOTIFY_CLICK || code == NOTIFY_RBUTTONUP) SelectKey(static_cast<int>(lParam), code == NOTIFY_RBUTTONUP);
    return true;
  }
  if (id == kIdKeyFunctionList) {
    AssignFromList();
    return true;
  }
  return false;
}

bool CustomKeyPage::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (m_profiles.OnWindowMessage(msg, wParam, lParam, result)) return true;
  if (msg != KM_KEY_MENU) return false;
  OnKeyMenu(static_cast<int>(lParam));
  if (result) *result = 0;
  return true;
}

void CustomKeyPage::ShowFnKeyMessage() {
  ShowMessageBox(m_context.Window().GetSafeHwnd(), LanguageText(lang::kFnKeyFixed), LanguageText(lang::kFnKeyTitle),
                 kMessageBoxNotice);
}

void CustomKeyPage::SelectKey(int keyValue, bool rightClick) {
  ClearListCheck();
  m_context.SetSelectedKey(keyValue);
  if (keyValue < 1) return;
  if (IsFnKey(keyValue)) {
    if (m_view) m_view->SetSelectItem(-1);
    Repaint();
    ShowFnKeyMessage();
    return;
  }
  KeyMapping mapping;
  if (m_list && m_context.Store().GetKeyMapping(m_context.CurrentProfile(), 0, keyValue, mapping) &&
      HasListValues(mapping.macroType))
    m_list->SetItemCheckByItemData(mapping.macroValue, mapping.macroValue2, mapping.macroValue3);
  if (rightClick) OpenKeyMenu(keyValue);
}

void CustomKeyPage::AssignFromList() {
  if (!m_list) return;
  const int key = m_context.SelectedKey();
  if (IsFnKey(key)) {
    ShowFnKeyMessage();
    return;
  }
  // Host remapping is always on: a profile may remap any number of keys.
  int reserved = 0, code = 0, value1 = 0, value2 = 0;
  CString text;
  if (!m_list->GetCurItemData(reserved, code, value1, value2, text)) return;
  // Nothing to give the function to before a key is chosen.
  if (key < 1) return;
  StoreMapping(ListItemMapping(m_context.CurrentProfile(), key, code, value1, value2, text), lang::kKindKeyFunction);
}

KeyMapping CustomKeyPage::MappingFor(int keyCode, int macroType, int value, const std::string& description) const {
  KeyMapping mapping;
  mapping.profile = m_context.CurrentProfile();
  mapping.fnLayer = 0;
  mapping.keyCode = keyCode;
  mapping.macroType = macroType;
  mapping.macroValue = value;
  mapping.macroDesc = description;
  return mapping;
}

bool CustomKeyPage::StoreMapping(const KeyMapping& mapping, int titleKey) {
  ProfileStore& store = m_context.Store();
  // The function replaced may leave a parameter row (a program, an address, a text, a profile): it goes too.
  const int id = store.SetKeyFunction(mapping);
  // SetKeyFunction answers 0 both for "back to default" and for a refused write: what the store holds now tells
  // them apart.
  KeyMapping stored;
  const bool present = store.GetKeyMapping(mapping.profile, mapping.fnLayer, mapping.keyCode, stored);
  const bool wanted = mapping.macroValue != 0 || mapping.macroValue2 != 0;
  const bool ok = wanted ? id > 0 && present : !present;
  if (!ok) {
    ShowMessageBox(m_context.Window().GetSafeHwnd(), LanguageText(lang::kMappingNotSaved), LanguageText(titleKey),
                   kMessageBoxNotice);
    ShowMappings();
    m_context.RefreshHostRemapping();
    return false;
  }
  const DWORD key = static_cast<DWORD>(mapping.keyCode);
  if (!wanted) {
    if (m_view) {
      m_view->SetTipKey(key, "", "");
      m_view->SetKeyCheck(key, 0);
      m_view->SetSelectItem(-1);
    }
    Repaint();
    ClearListCheck();
  } else {
    if (m_view) m_view->SetKeyCheck(key, 1);
    Repaint();
    ShowKeyTip(stored);
    if (m_list && HasListValues(stored.macroType))
      m_list->SetItemCheckByItemData(stored.macroValue, stored.macroValue2, stored.macroValue3);
  }
  m_context.RefreshHostRemapping();
  return true;
}

CPoint CustomKeyPage::MenuPoint(int keyValue) {
  // The pointer, where the desktop tells it; otherwise the centre of the key.
  CPoint p(0, 0);
  if (m_view) {
    const CRect view = m_view->GetRect();
    const CPoint offset = m_view->GetPictureOffset();
    p = view.CenterPoint();
    for (KEY_INFO* key : m_view->GetKeyItems()) {
      if (static_cast<int>(key->keyValue) != keyValue) continue;
      const CPoint centre = key->rect.CenterPoint();
      p = CPoint(view.left + offset.x + centre.x, view.top + offset.y + centre.y);
      break;
    }
  }
  m_context.Window().ClientToScreen(&p);
  return PointerPosition(p);
}

void CustomKeyPage::OpenKeyMenu(int keyValue) {
  std::vector<PopupMenuItem> items;
  for (const MenuEntry& entry : kKeyMenu) items.push_back({entry.id, LanguageText(entry.textKey)});
  OpenPopupMenu(m_context.Window().GetSafeHwnd(), MenuPoint(keyValue), KM_KEY_MENU, items);
}

void CustomKeyPage::OnKeyMenu(int itemId) {
  const int key = m_context.SelectedKey();
  if (key < 1 || IsFnKey(key)) return;
  switch (itemId) {
    case kKeyMenuRestoreDefault:
      StoreMapping(MappingFor(key, fn::kDefault, 0, {}), lang::kRestoreDefault);
      ClearListCheck();
      break;
    case kKeyMenuDisable:
      StoreMapping(MappingFor(key, fn::kDisabled, 1, LanguageText(lang::kDisableKey)), lang::kDisableKey);
      ClearListCheck();
      break;
    default: {
      int mode = 0;
      for (const MenuEntry& entry : kKeyMenu)
        if (entry.id == itemId) mode = entry.dialogMode;
      if (mode == 0) break;
      // Host remapping is always on: no limit on the keys that play macros or shortcuts.
      const int result =
          ShowCustomKeyDlg(m_context.Window().GetSafeHwnd(), m_context.Store(), key, m_context.CurrentProfile(), mode);
      // The dialog may also have been left after a refused write: the view shows what is stored either way.
      ShowMappings();
      if (result == kCustomKeyConfirmed) m_context.RefreshHostRemapping();
      break;
    }
  }
}

}  // namespace keltrane::ui
