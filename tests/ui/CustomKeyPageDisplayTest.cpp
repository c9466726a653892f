// The custom-key page on the X server with the simulated keyboard: giving keys functions from the key-function list,
// the key context menu and the key-function dialog, restoring and disabling keys, the Fn key, a store that refuses
// writes, and the tips the keyboard view shows. Input goes through XTest; results are read back from the store and
// from the host remapping table.
#include <glib.h>
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "app/AppState.h"
#include "app/Language.h"
#include "model/KeyFunctionType.h"
#include "model/LanguageIds.h"
#include "model/LanguageKeys.h"
#include "model/Records.h"
#include "store/ProfileStore.h"
#include "ui/CustomKeyDlg.h"
#include "ui/CustomKeyPage.h"
#include "ui/KeyboardDlg.h"
#include "ui/MessageBox.h"

// Xlib last (in the fixture): its macros would break the headers above.
#include <X11/keysym.h>

#include "MainWindowFixture.h"

using namespace LumoUI;
using keltrane::KeyMapping;
namespace lang = keltrane::lang;
namespace kui = keltrane::ui;

namespace {

constexpr int kKeyA = 0x04;
constexpr int kKeyQ = 0x14;
constexpr int kKeyF5 = 0x3E;
constexpr int kKeyFn = 0xAF;

std::string Text(int key) { return keltrane::LanguageText(key); }

using ui_test::DialogOf;
using ui_test::Notice;
using ui_test::OnWindow;
using ui_test::TitleOf;

void ReadAndCloseMessageBox(HWND box, Notice* notice) {
  notice->shown = box != nullptr;
  if (!box) return;
  notice->title = TitleOf(box, 31);
  notice->body = TitleOf(box, 32);
  ui_test::ClickControl(kui::kMessageBoxTitle, 33);
}

class CustomKeyPageDisplay : public ui_test::MainWindowFixture {
 protected:
  // The window on the custom-key page with no key mappings and no macros stored.
  void OpenPage() {
    OpenConnected();
    ASSERT_NE(Page(), nullptr);
    ASSERT_EQ(m_window->SelectedTab(), 1);
    std::vector<keltrane::MacroRecord> macros;
    Store().ListMacros(macros);
    for (const auto& macro : macros) Store().DeleteMacro(macro.macroId);
    Store().ClearProfileMappings(Profile());
    Page()->ShowMappings();
    m_window->RefreshHostRemapping();
    ASSERT_GT(View()->GetKeyItems().size(), 100u) << "the layout gave the view no keys";
    // The pointer starts away from the keyboard so no tip is showing.
    Move(ScreenPoint(CPoint(40, 700)));
  }

  kui::CustomKeyPage* Page() { return dynamic_cast<kui::CustomKeyPage*>(m_window->PageAt(1)); }
  KeyboardCtrl* View() { return Page()->KeyView(); }
  KeyFuncControl* List() { return Page()->FunctionList(); }
  keltrane::ProfileStore& Store() { return m_window->Store(); }
  int Profile() { return m_window->CurrentProfile(); }

  CPoint ScreenPoint(CPoint client) {
    m_window->ClientToScreen(&client);
    return client;
  }

  // Screen point of the centre of the view's key `code`.
  CPoint KeyPoint(int code) {
    const CRect view = View()->GetRect();
    const CPoint offset = View()->GetPictureOffset();
    for (KEY_INFO* key : View()->GetKeyItems()) {
      if (static_cast<int>(key->keyValue) != code) continue;
      const CPoint c = key->rect.CenterPoint();
      return ScreenPoint(CPoint(view.left + offset.x + c.x, view.top + offset.y + c.y));
    }
    ADD_FAILURE() << "no key " << code << " on the view";
    return CPoint(0, 0);
  }

  // The list's index of function `code`, and the screen point of its item.
  static int ItemIndex(int code) {
    const auto& table = KeyFuncTable();
    for (std::size_t i = 0; i < table.size(); ++i)
      if (table[i].code == code) return static_cast<int>(i);
    return -1;
  }
  CPoint ItemPoint(int code) { return ScreenPoint(List()->ItemScreenRect(ItemIndex(code)).CenterPoint()); }

  void Move(CPoint p) {
    XTestFakeMotionEvent(m_x, -1, p.x, p.y, CurrentTime);
    XFlush(m_x);
    Headless::PumpFor(120);
  }
  void RightClick(CPoint p) {
    Move(p);
    XTestFakeButtonEvent(m_x, 3, True, CurrentTime);
    XTestFakeButtonEvent(m_x, 3, False, CurrentTime);
    XFlush(m_x);
    Headless::PumpFor(120);
  }

  // The three lines of the tip of key `code`, read with the pointer on the key.
  std::vector<std::string> TipOf(int code) {
    Move(KeyPoint(code));
    Move(KeyPoint(code));
    std::vector<std::string> lines;
    for (const CString& line : View()->GetTipLines()) lines.push_back(line);
    Move(ScreenPoint(CPoint(40, 700)));
    return lines;
  }

  bool Stored(int code, KeyMapping* mapping) { return Store().GetKeyMapping(Profile(), 0, code, *mapping); }
  bool InHostTable(int code, KeyMapping* mapping) {
    return m_window->Session().KeyFilter()->LookUpMapping(code, mapping);
  }
  bool Marked(int code) {
    for (KEY_INFO* key : View()->GetKeyItems())
      if (static_cast<int>(key->keyValue) == code) return key->checked != 0;
    return false;
  }

  // Right-clicks key `code` and chooses `item` of the key menu (0: closes it without a choice); `onMenu` sees the
  // open menu first.
  void ChooseFromKeyMenu(int code, int item, std::function<void()> onMenu = {}) {
    bool opened = false;
    OnWindow("Menu Window", [&opened, item, onMenu](HWND menu) {
      opened = menu != nullptr;
      if (!menu) return;
      if (onMenu) onMenu();
      if (item == 0)
        PostMessageW(menu, WM_CLOSE, 0, 0);
      else
        ui_test::ClickControl("Menu Window", static_cast<UINT>(item));
    });
    RightClick(KeyPoint(code));
    ASSERT_TRUE(Pump([&] { return opened && !Manager::FindWindowW("LumoClient", "Menu Window"); }))
        << "the key menu did not open or close";
    Headless::PumpFor(150);
  }

  // Adds a macro named `name` with `steps` key steps -> its id.
  int AddMacro(const std::string& name, int steps) {
    const int id = Store().CreateMacro(name);
    std::vector<keltrane::MacroStep> list;
    for (int i = 0; i < steps; ++i)
      list.push_back(
          {.macroId = id, .type = 2 + i % 2, .recordIndex = i, .value = 65, .delayTime = 10, .description = "A"});
    Store().AddMacroSteps(list);
    return id;
  }

  // XTest: a click on control `id` of dialog `dlg`, and a key pressed or released (the dialog has the pointer, so
  // the server gives it the key).
  void XClick(MDialog& dlg, UINT id) {
    CPoint p = dlg.GetControl(id)->GetRect().CenterPoint();
    dlg.ClientToScreen(&p);
    XTestFakeMotionEvent(m_x, -1, p.x, p.y, CurrentTime);
    XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
    XFlush(m_x);
  }
  void XKey(KeySym sym, bool press) {
    XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, sym), press ? True : False, CurrentTime);
    XFlush(m_x);
  }
  static void SetEntry(MDialog& dlg, const char* text) {
    if (auto* entry = dynamic_cast<MEdit*>(dlg.GetControl(kui::kIdKeyDlgEntry))) entry->SetControlTitle(text);
  }
  static void SelectValue(MDialog& dlg, long data) {
    auto* values = dynamic_cast<MComboBox*>(dlg.GetControl(kui::kIdKeyDlgValues));
    ASSERT_NE(values, nullptr);
    for (int i = 0; i < values->GetItemCount(); ++i)
      if (values->GetItemData(i) == data) values->SetCurSel(i);
  }
};

TEST_F(CustomKeyPageDisplay, AMediaFunctionFromTheListIsStoredAppliedAndShown) {
  OpenPage();
  // Before a key is chosen the list gives nothing a function.
  ASSERT_EQ(m_window->SelectedKey(), 0);
  Click(ItemPoint(keltrane::kFunctionMute));
  std::vector<KeyMapping> all;
  EXPECT_EQ(Store().ListKeyMappings(Profile(), 0, all), 0);
  EXPECT_EQ(Manager::FindWindowW("LumoClient", kui::kMessageBoxTitle), nullptr);

  Click(KeyPoint(kKeyA));
  EXPECT_EQ(m_window->SelectedKey(), kKeyA);
  Click(ItemPoint(keltrane::kFunctionVolumeUp));

  KeyMapping stored;
  ASSERT_TRUE(Stored(kKeyA, &stored));
  EXPECT_EQ(stored.macroType, keltrane::fn::kKey);
  EXPECT_EQ(stored.macroValue, keltrane::kFunctionVolumeUp);
  EXPECT_EQ(stored.macroDesc, Text(234));
  KeyMapping applied;
  ASSERT_TRUE(InHostTable(kKeyA, &applied)) << "the host remapping table was not refreshed";
  EXPECT_EQ(applied.macroValue, keltrane::kFunctionVolumeUp);
  EXPECT_TRUE(Marked(kKeyA));
  EXPECT_EQ(List()->GetCheckedIndex(), ItemIndex(keltrane::kFunctionVolumeUp));
  EXPECT_EQ(TipOf(kKeyA), (std::vector<std::string>{"A", Text(lang::kKindKeyFunction), Text(234)}));
  Shot("custom_key_page");

  // Another key clears the list's mark; a right click on A marks its function again before the menu opens.
  Click(KeyPoint(kKeyQ));
  EXPECT_EQ(List()->GetCheckedIndex(), -1);
  int checkedAtMenu = -2;
  ChooseFromKeyMenu(kKeyA, 0, [&] { checkedAtMenu = List()->GetCheckedIndex(); });
  EXPECT_EQ(checkedAtMenu, ItemIndex(keltrane::kFunctionVolumeUp));
  // A menu closed without a choice changes nothing.
  ASSERT_TRUE(Stored(kKeyA, &stored));
  EXPECT_EQ(stored.macroValue, keltrane::kFunctionVolumeUp);

  // A keyboard key from the list replaces the media function, in the store and in the host table.
  Click(KeyPoint(kKeyA));
  Click(ItemPoint(0x2C));  // Space
  ASSERT_TRUE(Stored(kKeyA, &stored));
  EXPECT_EQ(stored.macroValue, 0x2C);
  EXPECT_EQ(stored.macroDesc, "Space");
  ASSERT_TRUE(InHostTable(kKeyA, &applied));
  EXPECT_EQ(applied.macroValue, 0x2C);
  EXPECT_EQ(Store().ListKeyMappings(Profile(), 0, all), 1) << "one row per key";
}

TEST_F(CustomKeyPageDisplay, MappingsStoredBeforeTheStartAreShownAndAppliedOnceTheKeyboardConnects) {
  OpenPage();
  ASSERT_GT(Store().SaveKeyMapping({.profile = Profile(),
                                    .keyCode = kKeyQ,
                                    .macroType = keltrane::fn::kDisabled,
                                    .macroValue = 1,
                                    .macroDesc = Text(lang::kDisableKey)}),
            0);
  m_window->DestroyWindow();
  m_window.reset();
  OpenConnected();
  KeyMapping applied;
  EXPECT_TRUE(Pump([&] { return Marked(kKeyQ); })) << "the stored mapping was not shown";
  EXPECT_FALSE(Marked(kKeyA));
  EXPECT_TRUE(InHostTable(kKeyQ, &applied));
  EXPECT_EQ(TipOf(kKeyQ), (std::vector<std::string>{"Q", Text(lang::kDisableKey), ""}));
}

TEST_F(CustomKeyPageDisplay, AShortcutChosenInTheDialogIsStoredAndLabelled) {
  OpenPage();
  std::string title, keyName;
  std::vector<std::string> items;
  OnWindow(kui::kCustomKeyDlgTitle, [&](HWND dlg) {
    ASSERT_NE(dlg, nullptr) << "the key-function dialog did not open";
    title = TitleOf(dlg, kui::kIdKeyDlgTitle);
    keyName = TitleOf(dlg, kui::kIdKeyDlgKeyName);
    auto* values = dynamic_cast<MComboBox*>(DialogOf(dlg)->GetControl(kui::kIdKeyDlgValues));
    ASSERT_NE(values, nullptr);
    for (int i = 0; i < values->GetItemCount(); ++i) items.push_back(values->GetItemText(i));
    values->SetCurSel(2);
    ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgConfirm);
  });
  ChooseFromKeyMenu(kKeyQ, kui::kKeyMenuShortcut);
  ASSERT_TRUE(Pump([] { return !Manager::FindWindowW("LumoClient", kui::kCustomKeyDlgTitle); }));
  Headless::PumpFor(150);

  EXPECT_EQ(title, Text(lang::kKindShortcut));
  EXPECT_EQ(keyName, "Q");
  ASSERT_EQ(items.size(), 15u);
  EXPECT_EQ(items.front(), Text(701));
  EXPECT_EQ(items.back(), Text(715));
  KeyMapping stored;
  ASSERT_TRUE(Stored(kKeyQ, &stored));
  EXPECT_EQ(stored.macroType, keltrane::fn::kShortcut);
  EXPECT_EQ(stored.macroValue, 3);
  EXPECT_EQ(stored.macroDesc, Text(703));
  KeyMapping applied;
  ASSERT_TRUE(InHostTable(kKeyQ, &applied));
  EXPECT_EQ(applied.macroType, keltrane::fn::kShortcut);
  EXPECT_EQ(TipOf(kKeyQ), (std::vector<std::string>{"Q", Text(lang::kKindShortcut), Text(703)}));

  // The close button writes nothing.
  OnWindow(kui::kCustomKeyDlgTitle, [](HWND dlg) {
    if (dlg) ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgClose);
  });
  ChooseFromKeyMenu(kKeyF5, kui::kKeyMenuShortcut);
  ASSERT_TRUE(Pump([] { return !Manager::FindWindowW("LumoClient", kui::kCustomKeyDlgTitle); }));
  EXPECT_FALSE(Stored(kKeyF5, &stored));
  EXPECT_FALSE(InHostTable(kKeyF5, &applied));
}

TEST_F(CustomKeyPageDisplay, AnEmptyMacroIsRefusedAndAMacroWithStepsIsStoredWithItsLabel) {
  OpenPage();
  // With no macro at all there is nothing to confirm: the dialog stays and nothing is written.
  int itemsWithoutMacros = -1;
  bool openAfterConfirm = false;
  OnWindow(kui::kCustomKeyDlgTitle, [&](HWND dlg) {
    ASSERT_NE(dlg, nullptr);
    auto* values = dynamic_cast<MComboBox*>(DialogOf(dlg)->GetControl(kui::kIdKeyDlgValues));
    itemsWithoutMacros = values ? values->GetItemCount() : -1;
    ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgConfirm);
    ui_test::After(300, [&] {
      openAfterConfirm = Manager::FindWindowW("LumoClient", kui::kCustomKeyDlgTitle) != nullptr;
      ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgClose);
    });
  });
  ChooseFromKeyMenu(kKeyF5, kui::kKeyMenuMacro);
  ASSERT_TRUE(Pump([] { return !Manager::FindWindowW("LumoClient", kui::kCustomKeyDlgTitle); }));
  EXPECT_EQ(itemsWithoutMacros, 0);
  EXPECT_TRUE(openAfterConfirm);
  KeyMapping none;
  EXPECT_FALSE(Stored(kKeyF5, &none));

  AddMacro("Empty", 0);
  const int macro = AddMacro("Macro 4", 4);
  Notice refusal;
  std::vector<std::string> names;
  bool stayedOpen = false;
  OnWindow(kui::kCustomKeyDlgTitle, [&](HWND dlg) {
    ASSERT_NE(dlg, nullptr);
    auto* values = dynamic_cast<MComboBox*>(DialogOf(dlg)->GetControl(kui::kIdKeyDlgValues));
    ASSERT_NE(values, nullptr);
    for (int i = 0; i < values->GetItemCount(); ++i) names.push_back(values->GetItemText(i));
    // The first macro has no steps: refused, the dialog stays.
    OnWindow(kui::kMessageBoxTitle, [&](HWND box) {
      ReadAndCloseMessageBox(box, &refusal);
      ui_test::After(300, [&, values] {
        stayedOpen = Manager::FindWindowW("LumoClient", kui::kCustomKeyDlgTitle) != nullptr;
        values->SetCurSel(1);
        ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgConfirm);
      });
    });
    ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgConfirm);
  });
  ChooseFromKeyMenu(kKeyF5, kui::kKeyMenuMacro);
  ASSERT_TRUE(Pump([] { return !Manager::FindWindowW("LumoClient", kui::kCustomKeyDlgTitle); }, 8000));
  Headless::PumpFor(150);

  EXPECT_EQ(names, (std::vector<std::string>{"Empty", Text(lang::kMacroWord) + " 4"}));
  EXPECT_TRUE(refusal.shown);
  EXPECT_EQ(refusal.title, Text(lang::kKindMacro));
  EXPECT_EQ(refusal.body, Text(lang::kMacroHasNoSteps));
  EXPECT_TRUE(stayedOpen);
  KeyMapping stored;
  ASSERT_TRUE(Stored(kKeyF5, &stored));
  EXPECT_EQ(stored.macroType, keltrane::fn::kMacro);
  EXPECT_EQ(stored.macroValue, macro);
  KeyMapping applied;
  ASSERT_TRUE(InHostTable(kKeyF5, &applied));
  EXPECT_EQ(applied.macroValue, macro);
  EXPECT_EQ(TipOf(kKeyF5), (std::vector<std::string>{"F5", Text(lang::kKindMacro), Text(lang::kMacroWord) + " 4"}));

  // In Brazilian Portuguese the label is that language's word followed by the rest of the name.
  keltrane::SetCurrentLanguageId(keltrane::kLanguagePortugueseBrazil);
  m_window->ReloadTexts();
  Headless::PumpFor(100);
  EXPECT_EQ(TipOf(kKeyF5)[1], Text(lang::kKindMacro));
  EXPECT_EQ(TipOf(kKeyF5)[2], Text(lang::kMacroWord) + " 4");
  EXPECT_EQ(Text(lang::kKindKeyFunction), "Função de tecla") << "the Portuguese file was not read";
}

TEST_F(CustomKeyPageDisplay, EveryKindOfTheDialogIsStoredWithItsParameterAndApplied) {
  OpenPage();
  const int games = Store().AddProfile({.name = "Games"});
  ASSERT_GT(games, 0);
  struct Case {
    const char* name;
    int item;
    int key;
    std::function<void(MDialog&)> fill;  // runs with the dialog open; the confirm follows 900 ms later
    int type;
    int value;  // for the kinds without a parameter row
    int modifiers;
    std::string desc;
    std::string actionParam;     // kinds 8 to 11: the parameter row's param (its description is `desc`)
    const char* shot = nullptr;  // the dialog's screenshot just before the confirm
  };
  const std::vector<Case> cases = {
      {"Ctrl+C typed into the key field", kui::kKeyMenuCombination, 0x05,
       [this](MDialog& dlg) {
         XClick(dlg, kui::kIdKeyDlgEntry);
         ui_test::After(300, [this] {
           XKey(XK_Control_L, true);
           XKey(XK_c, true);
           XKey(XK_c, false);
           XKey(XK_Control_L, false);
         });
       },
       keltrane::fn::kKey, 0x06, keltrane::kModifierCtrl, "Ctrl+C", "", "key_function_combination"},
      {"the back button", kui::kKeyMenuMouseButton, 0x07, [](MDialog& dlg) { SelectValue(dlg, 8); },
       keltrane::fn::kMouseButton, 8, 0, Text(lang::kMouseBack), ""},
      {"a program by its name", kui::kKeyMenuProgram, 0x08, [](MDialog& dlg) { SetEntry(dlg, " sh "); },
       keltrane::fn::kStartProgram, 0, 0, "sh", "/usr/bin/sh", "key_function_program"},
      {"a web page", kui::kKeyMenuWebPage, 0x09, [](MDialog& dlg) { SetEntry(dlg, "example.com/a?b=1"); },
       keltrane::fn::kOpenAddress, 0, 0, "example.com/a?b=1", ""},
      {"a text", kui::kKeyMenuText, 0x0A, [](MDialog& dlg) { SetEntry(dlg, "Grüße, ✓"); }, keltrane::fn::kTypeText, 0,
       0, "Grüße, ✓", ""},
      {"a profile", kui::kKeyMenuProfile, 0x0B, [games](MDialog& dlg) { SelectValue(dlg, games); },
       keltrane::fn::kSwitchProfile, 0, 0, "Games", std::to_string(games)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnWindow(kui::kCustomKeyDlgTitle, [&](HWND dlg) {
      ASSERT_NE(dlg, nullptr) << "the key-function dialog did not open";
      c.fill(*DialogOf(dlg));
      if (c.shot) {
        ui_test::After(700, [dlg, shot = std::string(c.shot)] {
          EXPECT_EQ(toolkit_test::CompareScreenWithRender(*DialogOf(dlg), ui_test::kShots, shot), 0) << shot;
        });
      }
      ui_test::After(900, [] { ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgConfirm); });
    });
    ChooseFromKeyMenu(c.key, c.item);
    ASSERT_TRUE(Pump([] { return !Manager::FindWindowW("LumoClient", kui::kCustomKeyDlgTitle); }, 8000));
    Headless::PumpFor(150);
    KeyMapping stored;
    ASSERT_TRUE(Stored(c.key, &stored));
    EXPECT_EQ(stored.macroType, c.type);
    EXPECT_EQ(stored.macroValue2, c.modifiers);
    EXPECT_EQ(stored.macroDesc, c.desc);
    if (keltrane::IsKeyActionKind(c.type)) {
      keltrane::KeyActionData action;
      ASSERT_TRUE(Store().GetKeyActionData(stored.macroValue, action));
      EXPECT_EQ(action.type, c.type);
      EXPECT_EQ(action.description, c.desc);
      // PATH may find sh in /bin first.
      if (c.type == keltrane::fn::kStartProgram && action.parameter == "/bin/sh") action.parameter = "/usr/bin/sh";
      EXPECT_EQ(action.parameter, c.actionParam);
    } else {
      EXPECT_EQ(stored.macroValue, c.value);
    }
    KeyMapping applied;
    ASSERT_TRUE(InHostTable(c.key, &applied));
    EXPECT_EQ(applied.macroType, c.type);
    EXPECT_EQ(applied.macroValue2, c.modifiers);
    EXPECT_TRUE(Marked(c.key));
  }

  // Another function on the program's key takes its parameter row with it.
  KeyMapping program;
  ASSERT_TRUE(Stored(0x08, &program));
  ChooseFromKeyMenu(0x08, kui::kKeyMenuDisable);
  keltrane::KeyActionData gone;
  EXPECT_FALSE(Store().GetKeyActionData(program.macroValue, gone));
}

TEST_F(CustomKeyPageDisplay, AFunctionThatCannotWorkIsRefusedWithItsReasonAndNothingIsStored) {
  OpenPage();
  struct Case {
    int item;
    const char* entry;  // null: the entry is left as it is
    int kindText;
    int reason;
  };
  const Case cases[] = {
      {kui::kKeyMenuCombination, nullptr, lang::kKeyCombination, lang::kCombinationWithoutKey},
      {kui::kKeyMenuProgram, "/etc/passwd", lang::kKindRunProgram, lang::kProgramNotFound},
      {kui::kKeyMenuProgram, "no-such-program-keltrane", lang::kKindRunProgram, lang::kProgramNotFound},
      {kui::kKeyMenuWebPage, "file:///etc/passwd", lang::kKindOpenWebPage, lang::kAddressNotWeb},
      {kui::kKeyMenuWebPage, "   ", lang::kKindOpenWebPage, lang::kAddressNotWeb},
      {kui::kKeyMenuText, "", lang::kKindTypeText, lang::kTextEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry ? c.entry : "no key");
    Notice refusal;
    bool stayedOpen = false;
    OnWindow(kui::kCustomKeyDlgTitle, [&](HWND dlg) {
      ASSERT_NE(dlg, nullptr);
      if (c.entry) SetEntry(*DialogOf(dlg), c.entry);
      OnWindow(kui::kMessageBoxTitle, [&](HWND box) {
        ReadAndCloseMessageBox(box, &refusal);
        ui_test::After(300, [&] {
          stayedOpen = Manager::FindWindowW("LumoClient", kui::kCustomKeyDlgTitle) != nullptr;
          ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgClose);
        });
      });
      ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgConfirm);
    });
    ChooseFromKeyMenu(kKeyQ, c.item);
    ASSERT_TRUE(Pump([] { return !Manager::FindWindowW("LumoClient", kui::kCustomKeyDlgTitle); }, 8000));
    EXPECT_TRUE(refusal.shown);
    EXPECT_EQ(refusal.title, Text(c.kindText));
    EXPECT_EQ(refusal.body, Text(c.reason));
    EXPECT_TRUE(stayedOpen);
    KeyMapping none;
    EXPECT_FALSE(Stored(kKeyQ, &none));
  }
}

TEST_F(CustomKeyPageDisplay, RestoreDefaultRemovesTheMappingAndDisableShowsItsTip) {
  OpenPage();
  // Restoring a key that has no mapping changes nothing.
  ChooseFromKeyMenu(kKeyQ, kui::kKeyMenuRestoreDefault);
  std::vector<KeyMapping> all;
  EXPECT_EQ(Store().ListKeyMappings(Profile(), 0, all), 0);
  EXPECT_FALSE(Marked(kKeyQ));

  ChooseFromKeyMenu(kKeyA, kui::kKeyMenuDisable);
  KeyMapping stored;
  ASSERT_TRUE(Stored(kKeyA, &stored));
  EXPECT_EQ(stored.macroType, keltrane::fn::kDisabled);
  EXPECT_EQ(stored.macroValue, 1);
  EXPECT_EQ(stored.macroDesc, Text(lang::kDisableKey));
  KeyMapping applied;
  ASSERT_TRUE(InHostTable(kKeyA, &applied));
  EXPECT_EQ(applied.macroType, keltrane::fn::kDisabled);
  EXPECT_TRUE(Marked(kKeyA));
  EXPECT_EQ(TipOf(kKeyA), (std::vector<std::string>{"A", Text(lang::kDisableKey), ""}));

  ChooseFromKeyMenu(kKeyA, kui::kKeyMenuRestoreDefault);
  EXPECT_FALSE(Stored(kKeyA, &stored));
  EXPECT_FALSE(InHostTable(kKeyA, &applied));
  EXPECT_FALSE(Marked(kKeyA));
  EXPECT_EQ(List()->GetCheckedIndex(), -1);
}

TEST_F(CustomKeyPageDisplay, StoredMappingsOfEveryKindAreMarkedWithTheirTips) {
  OpenPage();
  struct Case {
    int key;
    int type;
    int value;
    const char* desc;
    std::vector<std::string> tip;  // title and label; empty: no tip of its own
  };
  const std::vector<Case> cases = {
      {0x04, 12, 500, "List entry", {Text(lang::kKindKeyFunction), "List entry"}},
      {0x14, 7, 3, "stored text", {Text(lang::kKindShortcut), Text(703)}},
      {0x3E, 5, 2, "middle", {Text(lang::kKindMouseButton), Text(lang::kMouseMiddle)}},
      {0x3A, 5, 4, "button four", {Text(lang::kKindMouseButton), "button four"}},
      {0x3B, 9, 7, "example.org", {Text(lang::kKindOpenWebPage), "example.org"}},
      {0x3C, 11, 7, "profile 2", {}},
  };
  for (const Case& c : cases)
    ASSERT_GT(
        Store().SaveKeyMapping(
            {.profile = Profile(), .keyCode = c.key, .macroType = c.type, .macroValue = c.value, .macroDesc = c.desc}),
        0);
  Page()->ShowMappings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(Marked(c.key));
    const std::vector<std::string> tip = TipOf(c.key);
    ASSERT_EQ(tip.size(), 3u);
    if (c.tip.empty()) {
      // No tip of its own: the view's general tip (description, the view's title, description).
      EXPECT_EQ(tip[1], Text(lang::kEventKeyboard));
    } else {
      EXPECT_EQ(std::vector<std::string>(tip.begin() + 1, tip.end()), c.tip);
    }
  }
}

TEST_F(CustomKeyPageDisplay, TheFnKeyCannotBeGivenAFunction) {
  OpenPage();
  Notice onClick, onList;
  OnWindow(kui::kMessageBoxTitle, [&](HWND box) { ReadAndCloseMessageBox(box, &onClick); });
  Click(KeyPoint(kKeyFn));
  ASSERT_TRUE(Pump([&] { return onClick.shown; }));
  EXPECT_EQ(onClick.title, Text(lang::kFnKeyTitle));
  EXPECT_EQ(onClick.body, Text(lang::kFnKeyFixed));
  EXPECT_EQ(View()->GetSelectItem(), -1);

  OnWindow(kui::kMessageBoxTitle, [&](HWND box) { ReadAndCloseMessageBox(box, &onList); });
  Click(ItemPoint(keltrane::kFunctionMute));
  ASSERT_TRUE(Pump([&] { return onList.shown; }));
  EXPECT_EQ(onList.body, Text(lang::kFnKeyFixed));
  Headless::PumpFor(200);
  KeyMapping stored;
  EXPECT_FALSE(Stored(kKeyFn, &stored));
  EXPECT_FALSE(Marked(kKeyFn));
}

TEST_F(CustomKeyPageDisplay, AWriteTheStoreRefusesIsReportedAndThePageShowsWhatIsStored) {
  OpenPage();
  ASSERT_GT(Store().SaveKeyMapping(
                {.profile = Profile(), .keyCode = kKeyQ, .macroType = 2, .macroValue = 0x2C, .macroDesc = "Space"}),
            0);
  Page()->ShowMappings();
  m_window->RefreshHostRemapping();
  ASSERT_EQ(Store().Execute("PRAGMA query_only = ON"), 0);

  // A new function for A: refused; A stays unmarked and has no host mapping.
  Notice assign;
  OnWindow(kui::kMessageBoxTitle, [&](HWND box) { ReadAndCloseMessageBox(box, &assign); });
  Click(KeyPoint(kKeyA));
  Click(ItemPoint(keltrane::kFunctionMute));
  ASSERT_TRUE(Pump([&] { return assign.shown; }));
  Headless::PumpFor(200);
  EXPECT_EQ(assign.body, Text(lang::kMappingNotSaved));
  EXPECT_EQ(assign.title, Text(lang::kKindKeyFunction));
  KeyMapping stored, applied;
  EXPECT_FALSE(Stored(kKeyA, &stored));
  EXPECT_FALSE(Marked(kKeyA));
  EXPECT_FALSE(InHostTable(kKeyA, &applied));

  // Restoring Q: refused; Q keeps its mark, its tip and its host mapping.
  Notice restore;
  OnWindow(kui::kMessageBoxTitle, [&](HWND box) { ReadAndCloseMessageBox(box, &restore); });
  ChooseFromKeyMenu(kKeyQ, kui::kKeyMenuRestoreDefault);
  ASSERT_TRUE(Pump([&] { return restore.shown; }));
  Headless::PumpFor(200);
  EXPECT_EQ(restore.body, Text(lang::kMappingNotSaved));
  ASSERT_TRUE(Stored(kKeyQ, &stored));
  EXPECT_TRUE(Marked(kKeyQ));
  EXPECT_TRUE(InHostTable(kKeyQ, &applied));
  EXPECT_EQ(TipOf(kKeyQ), (std::vector<std::string>{"Q", Text(lang::kKindKeyFunction), "Space"}));

  // A shortcut confirmed in the dialog: refused there, the dialog stays; closed, nothing is stored.
  Notice shortcut;
  OnWindow(kui::kCustomKeyDlgTitle, [&](HWND dlg) {
    ASSERT_NE(dlg, nullptr);
    OnWindow(kui::kMessageBoxTitle, [&](HWND box) {
      ReadAndCloseMessageBox(box, &shortcut);
      ui_test::After(300, [] { ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgClose); });
    });
    ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgConfirm);
  });
  ChooseFromKeyMenu(kKeyF5, kui::kKeyMenuShortcut);
  ASSERT_TRUE(Pump([] { return !Manager::FindWindowW("LumoClient", kui::kCustomKeyDlgTitle); }, 8000));
  EXPECT_EQ(shortcut.body, Text(lang::kMappingNotSaved));
  EXPECT_FALSE(Stored(kKeyF5, &stored));
  EXPECT_FALSE(Marked(kKeyF5));

  EXPECT_EQ(Store().Execute("PRAGMA query_only = OFF"), 0);
}

// Ended (as by SIGTERM) while the key menu, the key-function dialog or a message box over it runs its loop, with
// clicks on the window still queued: the loops close at once, the window ends once the code that opened them has
// returned, and nothing runs over a destroyed control (the ASan/UBSan build reports any use after free).
TEST_F(CustomKeyPageDisplay, EndedWhileAMenuOrDialogIsOpenTheWindowEndsAfterItsLoopsClose) {
  struct Case {
    const char* what;
    int menuItem;                    // 0: the end comes in the key menu itself
    std::vector<const char*> chain;  // the windows that open in turn; the end comes in the last
  };
  const Case cases[] = {
      {"the key menu", 0, {"Menu Window"}},
      {"the key-function dialog", kui::kKeyMenuShortcut, {kui::kCustomKeyDlgTitle}},
      {"a message box over the key-function dialog",
       kui::kKeyMenuMacro,
       {kui::kCustomKeyDlgTitle, kui::kMessageBoxTitle}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenPage();
    AddMacro("Empty", 0);  // confirmed in the macro dialog, it is refused with a message box
    bool ended = false, aliveAtTheEnd = false;
    const CPoint keyA = KeyPoint(kKeyA), mute = ItemPoint(keltrane::kFunctionMute);
    std::function<void(std::size_t)> openNext = [&](std::size_t i) {
      OnWindow(c.chain[i], [&, i](HWND hwnd) {
        if (!hwnd) return;
        if (i + 1 < c.chain.size()) {
          openNext(i + 1);
          ui_test::ClickControl(kui::kCustomKeyDlgTitle, kui::kIdKeyDlgConfirm);  // the refusal box comes
          return;
        }
        // Clicks for the window and its list, queued behind the end request.
        for (const CPoint& p : {keyA, mute}) {
          XTestFakeMotionEvent(m_x, -1, p.x, p.y, CurrentTime);
          XTestFakeButtonEvent(m_x, p == keyA ? 3 : 1, True, CurrentTime);
          XTestFakeButtonEvent(m_x, p == keyA ? 3 : 1, False, CurrentTime);
        }
        XFlush(m_x);
        m_window->RequestEnd("an end request (test)");
        aliveAtTheEnd = m_window->GetSafeHwnd() != nullptr;
        ended = true;
      });
    };
    openNext(0);
    if (c.menuItem == 0) {
      RightClick(KeyPoint(kKeyF5));
    } else {
      OnWindow("Menu Window", [&](HWND menu) {
        if (menu) ui_test::ClickControl("Menu Window", static_cast<UINT>(c.menuItem));
      });
      RightClick(KeyPoint(kKeyF5));
    }
    ASSERT_TRUE(Pump([&] { return ended && !m_window->GetSafeHwnd(); }, 8000)) << "the window did not end";
    EXPECT_TRUE(aliveAtTheEnd) << "the window ended under the loop that was running";
    for (const char* title : {"Menu Window", kui::kCustomKeyDlgTitle, kui::kMessageBoxTitle})
      EXPECT_EQ(Manager::FindWindowW("LumoClient", title), nullptr) << title << " outlived the window";
    EXPECT_EQ(m_window->ExitCode(), 1);
    Headless::PumpFor(300);  // the queued clicks reach nothing
    m_window.reset();
  }
}

}  // namespace
