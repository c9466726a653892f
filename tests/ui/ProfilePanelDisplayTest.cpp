// The profiles panel of the custom-key page on the X server with the simulated keyboard: the default profiles,
// adding, renaming, switching (from the list and by a profile-switch key), deleting, the labels of a language
// change, and export and import of profile files.
// Input goes through XTest; results are read back from the store, the list and the host remapping table.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "app/AppState.h"
#include "app/Language.h"
#include "app/NameFilter.h"
#include "model/KeyFunctionType.h"
#include "model/LanguageIds.h"
#include "model/LanguageKeys.h"
#include "model/Records.h"
#include "store/ProfileStore.h"
#include "ui/CustomKeyPage.h"
#include "ui/KeyboardDlg.h"
#include "ui/MessageBox.h"
#include "ui/ProfilePanel.h"

// Xlib last (in the fixture): its macros would break the headers above.
#include <X11/keysym.h>

#include "MainWindowFixture.h"

using namespace LumoUI;
using keltrane::KeyMapping;
using keltrane::ProfileRecord;
namespace lang = keltrane::lang;
namespace kui = keltrane::ui;

namespace {

constexpr int kKeyA = 0x04;
constexpr int kKeyQ = 0x14;
constexpr int kKeyF5 = 0x3E;

std::string Text(int key) { return keltrane::LanguageText(key); }

// The shown-label rule and the add button's name search, without a window.
TEST(ProfileLabels, DefaultNamesAreShownInTheCurrentLanguageOnly) {
  struct Case {
    const char* name;
    int language;
    const char* shown;
  };
  const Case cases[] = {
      {"Profile 2", keltrane::kLanguagePortugueseBrazil, "Perfil 2"},
      {"Profile", keltrane::kLanguagePortugueseBrazil, "Perfil"},
      {"Perfil 2", keltrane::kLanguagePortugueseBrazil, "Perfil 2"},
      {"profile 2", keltrane::kLanguagePortugueseBrazil, "profile 2"},  // the word is matched with its case
      {"Perfil 2", keltrane::kLanguageEnglish, "Profile 2"},
      {"Profile 2", keltrane::kLanguageEnglish, "Profile 2"},
      {"Perfil 2", 2052, "Perfil 2"},  // another language leaves every name
      {"Prof", keltrane::kLanguagePortugueseBrazil, "Prof"},
      {"", keltrane::kLanguageEnglish, ""},
  };
  for (const Case& c : cases) {
    const std::string word = c.language == keltrane::kLanguageEnglish ? "Profile" : "Perfil";
    EXPECT_EQ(keltrane::ShownProfileLabel(c.name, c.language, word), c.shown) << c.name << " under " << c.language;
  }
}

TEST(ProfileLabels, TheAddedNameTakesTheFirstFreeNumber) {
  EXPECT_EQ(keltrane::NextProfileName({}, "Profile"), "Profile 1");
  EXPECT_EQ(keltrane::NextProfileName({"Profile 1", "Profile 3"}, "Profile"), "Profile 2");
  EXPECT_EQ(keltrane::NextProfileName({"profile 1", "Profile 1 "}, "Profile"), "Profile 1");
  std::vector<std::string> all;
  for (int n = 1; n <= 1000; ++n) all.push_back("Profile " + std::to_string(n));
  EXPECT_EQ(keltrane::NextProfileName(all, "Profile"), "Profile 1000") << "the search ends at 1000";
}

// Answers the desktop's file dialog once it is open: `answer` sees it (null when none opened within three seconds)
// and returns the response to give it.
void OnFileDialog(std::function<int(GtkFileChooser*)> answer) {
  struct Wait {
    std::function<int(GtkFileChooser*)> answer;
    int ticksLeft = 30;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 100,
      [](gpointer data) -> gboolean {
        auto* wait = static_cast<Wait*>(data);
        GtkWidget* found = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
          if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            found = GTK_WIDGET(w->data);
        g_list_free(windows);
        if (!found && --wait->ticksLeft > 0) return G_SOURCE_CONTINUE;
        const int response = wait->answer(found ? GTK_FILE_CHOOSER(found) : nullptr);
        if (!found) return G_SOURCE_REMOVE;
        // The dialog checks a chosen name against the folder it has loaded: answer once the folder is read.
        struct Answer {
          GtkWidget* dialog;
          int response;
        };
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 700,
            [](gpointer data) -> gboolean {
              auto* a = static_cast<Answer*>(data);
              gtk_dialog_response(GTK_DIALOG(a->dialog), a->response);
              return G_SOURCE_REMOVE;
            },
            new Answer{GTK_WIDGET(g_object_ref(found)), response},
            [](gpointer data) {
              auto* a = static_cast<Answer*>(data);
              g_object_unref(a->dialog);
              delete a;
            });
        return G_SOURCE_REMOVE;
      },
      new Wait{std::move(answer)}, [](gpointer data) { delete static_cast<Wait*>(data); });
}

using ui_test::Notice;
using ui_test::OnWindow;
using ui_test::TitleOf;

class ProfilePanelDisplay : public ui_test::MainWindowFixture {
 protected:
  // The window on the custom-key page, its store holding only the three default profiles (no mappings, no macros),
  // loaded as at the first start on a new model.
  void OpenPanel() {
    OpenConnected();
    ASSERT_NE(Page(), nullptr);
    ASSERT_NE(List(), nullptr);
    ASSERT_EQ(Store().Execute("DELETE FROM t_profile_data"), 0);
    ASSERT_EQ(Store().Execute("DELETE FROM t_key_macro_data"), 0);
    std::vector<keltrane::MacroRecord> macros;
    Store().ListMacros(macros);
    for (const auto& macro : macros) Store().DeleteMacro(macro.macroId);
    Page()->Reload();
    ASSERT_EQ(Rows().size(), 3u);
    Move(ScreenPoint(CPoint(700, 700)));
  }

  kui::CustomKeyPage* Page() { return dynamic_cast<kui::CustomKeyPage*>(m_window->PageAt(1)); }
  kui::ProfilePanel& Panel() { return Page()->Profiles(); }
  DListBox* List() { return Panel().List(); }
  keltrane::ProfileStore& Store() { return m_window->Store(); }
  int Current() { return m_window->CurrentProfile(); }

  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < List()->GetItemCount(); ++i) rows.push_back(List()->GetItemText(i));
    return rows;
  }
  std::vector<std::string> StoredNames() {
    std::vector<ProfileRecord> profiles;
    Store().ListProfiles(profiles);
    std::vector<std::string> names;
    for (const auto& p : profiles) names.push_back(p.name);
    return names;
  }
  int IdAt(int row) { return static_cast<int>(List()->GetItemData(row)); }

  CPoint ScreenPoint(CPoint client) {
    m_window->ClientToScreen(&client);
    return client;
  }
  // Screen point of row `row` of the profile list (the rows start at the list's top).
  CPoint RowPoint(int row) {
    const CRect r = List()->GetRect();
    return ScreenPoint(CPoint(r.left + 120, r.top + row * List()->GetItemHeight() + List()->GetItemHeight() / 2));
  }
  void Move(CPoint p) {
    XTestFakeMotionEvent(m_x, -1, p.x, p.y, CurrentTime);
    XFlush(m_x);
    Headless::PumpFor(80);
  }
  void Key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(m_x, sym);
    XTestFakeKeyEvent(m_x, code, True, CurrentTime);
    XTestFakeKeyEvent(m_x, code, False, CurrentTime);
    XFlush(m_x);
    Headless::PumpFor(60);
  }

  // Renames the selected row through the rename button: the editor's text becomes `typed` (typed with XTest when
  // `typeKeys`) and Return closes it. A message box is read and confirmed.
  Notice Rename(const std::string& typed, bool typeKeys = false) {
    Click(ScreenOf(kui::kIdProfileRename));
    EXPECT_GE(List()->GetEditIndex(), 0) << "the rename button opened no editor";
    if (typeKeys) {
      Key(XK_End);
      for (std::size_t i = 0; i < 12; ++i) Key(XK_BackSpace);
      for (char ch : typed) Key(XStringToKeysym(std::string(1, ch).c_str()));
      EXPECT_EQ(List()->GetEditText(), typed) << "the typed keys did not reach the editor";
    } else {
      List()->SetEditText(typed.c_str());
    }
    Notice notice;
    OnWindow(
        kui::kMessageBoxTitle,
        [&notice](HWND box) {
          notice.shown = box != nullptr;
          if (box) {
            notice.title = TitleOf(box, 31);
            notice.body = TitleOf(box, 32);
            ui_test::ClickControl(kui::kMessageBoxTitle, 33);
          }
          notice.done = true;
        },
        1500);
    Key(XK_Return);
    EXPECT_TRUE(Pump([&] { return notice.done; }, 5000));
    EXPECT_EQ(List()->GetEditIndex(), -1) << "Return did not close the editor";
    Headless::PumpFor(100);
    return notice;
  }

  std::vector<KeyMapping> Mappings(int profile) {
    std::vector<KeyMapping> mappings;
    Store().ListKeyMappings(profile, 0, mappings);
    return mappings;
  }
  bool InHostTable(int code, KeyMapping* mapping = nullptr) {
    KeyMapping m;
    return m_window->Session().KeyFilter()->LookUpMapping(code, mapping ? mapping : &m);
  }
  void Map(int profile, int keyCode, int type, int value, const std::string& description) {
    ASSERT_GT(
        Store().SaveKeyMapping(
            {.profile = profile, .keyCode = keyCode, .macroType = type, .macroValue = value, .macroDesc = description}),
        0);
  }
};

TEST_F(ProfilePanelDisplay, DefaultsAddAndSwitchChangeTheCurrentProfileAndTheHostTable) {
  OpenPanel();
  // First start on a new model: three profiles, the first selected, active and current.
  const std::string word = Text(lang::kProfileWord);
  EXPECT_EQ(Rows(), (std::vector<std::string>{word + " 1", word + " 2", word + " 3"}));
  EXPECT_EQ(List()->GetCurSel(), 0);
  EXPECT_EQ(Current(), IdAt(0));
  EXPECT_EQ(Store().GetActiveProfile(), IdAt(0));
  const int first = IdAt(0), second = IdAt(1);
  Map(first, kKeyA, keltrane::fn::kDisabled, 1, Text(lang::kDisableKey));
  Map(second, kKeyQ, keltrane::fn::kDisabled, 1, Text(lang::kDisableKey));
  m_window->RefreshHostRemapping();
  ASSERT_TRUE(InHostTable(kKeyA));

  // A click on the second row switches: active in the store, current, and the host table holds its mappings.
  Click(RowPoint(1));
  EXPECT_EQ(List()->GetCurSel(), 1);
  EXPECT_EQ(Current(), second);
  EXPECT_EQ(Store().GetActiveProfile(), second);
  EXPECT_TRUE(InHostTable(kKeyQ));
  EXPECT_FALSE(InHostTable(kKeyA));
  EXPECT_TRUE(Page()->KeyView() != nullptr);

  // Add: a new empty profile is appended, selected and current; the active profile stays.
  Click(ScreenOf(kui::kIdProfileAdd));
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(Rows().back(), word + " 4");
  EXPECT_EQ(StoredNames().back(), word + " 4");
  EXPECT_EQ(List()->GetCurSel(), 3);
  EXPECT_EQ(Current(), IdAt(3));
  EXPECT_EQ(Store().GetActiveProfile(), second);
  EXPECT_FALSE(InHostTable(kKeyQ)) << "the new profile's (empty) table is not in force";
  EXPECT_FALSE(InHostTable(kKeyA));
  Shot("profile_panel");

  // A load (the next start) makes the active profile current again, not the added one.
  Page()->Reload();
  EXPECT_EQ(Current(), second);
  EXPECT_EQ(List()->GetCurSel(), 1);
  EXPECT_TRUE(InHostTable(kKeyQ));

  // Back to the first row.
  Click(RowPoint(0));
  EXPECT_EQ(Current(), first);
  EXPECT_TRUE(InHostTable(kKeyA));
  EXPECT_FALSE(InHostTable(kKeyQ));
}

// A profile-switch key (function type 11) runs its key action record on the window: the profile it names becomes
// active and current, and the list, the key page's marks and the host table follow; a record naming a profile that
// no longer exists switches nothing.
TEST_F(ProfilePanelDisplay, AProfileSwitchKeyIsFollowedByTheListTheKeysAndTheHostTable) {
  OpenPanel();
  const int first = IdAt(0), second = IdAt(1);
  Map(first, kKeyA, keltrane::fn::kDisabled, 1, Text(lang::kDisableKey));
  Map(second, kKeyQ, keltrane::fn::kDisabled, 1, Text(lang::kDisableKey));
  m_window->RefreshHostRemapping();
  Page()->ShowMappings();
  auto marked = [&](int code) {
    for (KEY_INFO* key : Page()->KeyView()->GetKeyItems())
      if (static_cast<int>(key->keyValue) == code) return key->checked != 0;
    ADD_FAILURE() << "no key " << code;
    return false;
  };
  ASSERT_TRUE(marked(kKeyA));
  const int switchType = static_cast<int>(keltrane::KeyFunctionType::SwitchProfile);
  struct Case {
    std::string parameter;
    int expected;
  };
  const Case cases[] = {{std::to_string(second), second},
                        {"99999", second},  // no such profile: the second stays
                        {std::to_string(first), first}};
  for (const Case& c : cases) {
    SCOPED_TRACE("switch to " + c.parameter);
    const int action = Store().AddKeyActionData("", c.parameter, switchType);
    ASSERT_GT(action, 0);
    // As the key's filter event posts it.
    m_window->Session().PostKeyAction(action);
    Headless::PumpFor(150);
    const bool onSecond = c.expected == second;
    EXPECT_EQ(Current(), c.expected);
    EXPECT_EQ(Store().GetActiveProfile(), c.expected);
    EXPECT_EQ(List()->GetCurData(), c.expected);
    EXPECT_EQ(marked(kKeyQ), onSecond);
    EXPECT_EQ(marked(kKeyA), !onSecond);
    EXPECT_EQ(InHostTable(kKeyQ), onSecond);
    EXPECT_EQ(InHostTable(kKeyA), !onSecond);
  }
}

TEST_F(ProfilePanelDisplay, AddNamesTheFirstFreeNumberAndStopsAtTwoHundredProfiles) {
  OpenPanel();
  const std::string word = Text(lang::kProfileWord);
  // Labels " 1" and " 3" left: the new one is " 2".
  ASSERT_TRUE(Store().DeleteProfile(IdAt(1)));
  Page()->Reload();
  Click(ScreenOf(kui::kIdProfileAdd));
  EXPECT_EQ(Rows(), (std::vector<std::string>{word + " 1", word + " 3", word + " 2"}));

  for (int n = 0; n < kui::kMaxProfiles - 3; ++n) ASSERT_GT(Store().AddProfile({.name = "P" + std::to_string(n)}), 0);
  Page()->Reload();
  ASSERT_EQ(List()->GetItemCount(), kui::kMaxProfiles);
  const Notice notice = ClickAnswering(ScreenOf(kui::kIdProfileAdd));
  EXPECT_TRUE(notice.shown);
  EXPECT_EQ(notice.title, word);
  EXPECT_EQ(notice.body, Text(lang::kProfileLimit));
  EXPECT_EQ(StoredNames().size(), static_cast<std::size_t>(kui::kMaxProfiles)) << "no profile is created";
  EXPECT_EQ(List()->GetItemCount(), kui::kMaxProfiles);
}

TEST_F(ProfilePanelDisplay, RenameStoresATypedNameAndRefusesFilteredEmptyAndUnstorableNames) {
  OpenPanel();
  Click(RowPoint(1));
  const int id = IdAt(1);
  const Notice typed = Rename("work", true);
  EXPECT_FALSE(typed.shown);
  EXPECT_EQ(List()->GetItemText(1), "work");
  std::string stored;
  ASSERT_TRUE(Store().GetProfileName(id, stored));
  EXPECT_EQ(stored, "work");

  // Refused names: a message (33, 330), the row shows the stored name again, the store keeps it.
  std::string filtered = keltrane::NameFilterWords().front();
  for (char& c : filtered) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& name : {"my" + filtered, std::string()}) {
    SCOPED_TRACE("refused name \"" + name + "\"");
    const Notice notice = Rename(name);
    EXPECT_TRUE(notice.shown);
    EXPECT_EQ(notice.title, Text(lang::kRename));
    EXPECT_EQ(notice.body, Text(lang::kNameRefused));
    EXPECT_EQ(List()->GetItemText(1), "work");
    ASSERT_TRUE(Store().GetProfileName(id, stored));
    EXPECT_EQ(stored, "work");
  }

  // A store that refuses the write: reported, and the row shows what is stored, not what was typed.
  ASSERT_EQ(Store().Execute("PRAGMA query_only = ON"), 0);
  const Notice refused = Rename("games");
  ASSERT_EQ(Store().Execute("PRAGMA query_only = OFF"), 0);
  EXPECT_TRUE(refused.shown);
  EXPECT_EQ(refused.body, Text(lang::kProfileNotSaved));
  EXPECT_EQ(List()->GetItemText(1), "work");
  ASSERT_TRUE(Store().GetProfileName(id, stored));
  EXPECT_EQ(stored, "work");

  // The profile action message: an unknown item does nothing, the rename item opens the editor.
  m_window->SendMessageW(kui::KM_PROFILE_MENU, 0, kui::kProfileMenuDelete - 1);
  EXPECT_EQ(List()->GetEditIndex(), -1);
  m_window->SendMessageW(kui::KM_PROFILE_MENU, 0, kui::kProfileMenuRename);
  EXPECT_EQ(List()->GetEditIndex(), 1);
  List()->CancelEdit();
}

TEST_F(ProfilePanelDisplay, DeletingTheActiveProfileLeavesAValidCurrentOneAndTheLastStays) {
  OpenPanel();
  ASSERT_GT(Store().AddProfile({.name = "Fourth"}), 0);
  Page()->Reload();
  const int first = IdAt(0), second = IdAt(1), third = IdAt(2), fourth = IdAt(3);
  Map(second, kKeyF5, keltrane::fn::kDisabled, 1, Text(lang::kDisableKey));
  Map(fourth, kKeyQ, keltrane::fn::kDisabled, 1, Text(lang::kDisableKey));
  ASSERT_EQ(Current(), first);

  // Cancelled: nothing changes.
  Click(RowPoint(0));
  Notice notice = ClickAnswering(ScreenOf(kui::kIdProfileDelete), 34);
  EXPECT_TRUE(notice.shown);
  EXPECT_EQ(notice.title, Text(lang::kDeleteProfileTitle));
  EXPECT_EQ(notice.body, Text(lang::kDeleteProfileQuestion));
  EXPECT_EQ(List()->GetItemCount(), 4);
  EXPECT_EQ(StoredNames().size(), 4u);

  // Confirmed on the active, current first row: the row that moves up is highlighted and current, and applied.
  notice = ClickAnswering(ScreenOf(kui::kIdProfileDelete), 33);
  EXPECT_TRUE(notice.shown);
  ASSERT_EQ(List()->GetItemCount(), 3);
  EXPECT_EQ(List()->FindItemData(first), -1);
  EXPECT_EQ(StoredNames().size(), 3u);
  EXPECT_EQ(List()->GetCurSel(), 0);
  EXPECT_EQ(Current(), second);
  EXPECT_TRUE(InHostTable(kKeyF5));
  // The next load finds no active profile and makes the first row's active.
  Page()->Reload();
  EXPECT_EQ(Current(), second);
  EXPECT_EQ(Store().GetActiveProfile(), second);

  // A middle row: the row that takes its place is highlighted, current and applied.
  Click(RowPoint(1));
  ASSERT_EQ(Current(), third);
  ClickAnswering(ScreenOf(kui::kIdProfileDelete), 33);
  ASSERT_EQ(List()->GetItemCount(), 2);
  EXPECT_EQ(List()->FindItemData(third), -1);
  EXPECT_EQ(List()->GetCurSel(), 1);
  EXPECT_EQ(Current(), fourth);
  EXPECT_TRUE(InHostTable(kKeyQ));
  EXPECT_FALSE(InHostTable(kKeyF5));

  // The last row: the selection moves up to the row above, which is current.
  ClickAnswering(ScreenOf(kui::kIdProfileDelete), 33);
  ASSERT_EQ(List()->GetItemCount(), 1);
  EXPECT_EQ(List()->GetCurSel(), 0);
  EXPECT_EQ(Current(), second);
  EXPECT_TRUE(InHostTable(kKeyF5));

  // One profile left: no question, nothing deleted.
  notice = ClickAnswering(ScreenOf(kui::kIdProfileDelete), 33, 800);
  EXPECT_FALSE(notice.shown);
  EXPECT_EQ(List()->GetItemCount(), 1);
  EXPECT_EQ(StoredNames().size(), 1u);
  EXPECT_EQ(Current(), second);
}

TEST_F(ProfilePanelDisplay, ALanguageChangeRelabelsDefaultNamesButNotTheStore) {
  OpenPanel();
  const int id = Store().AddProfile({.name = "Profile 7"});
  ASSERT_GT(id, 0);
  const int other = Store().AddProfile({.name = "Perfilado"});
  Page()->Reload();
  keltrane::SetCurrentLanguageId(keltrane::kLanguagePortugueseBrazil);
  m_window->ReloadTexts();
  const std::string portuguese = Text(lang::kProfileWord);
  ASSERT_NE(portuguese, "Profile");
  EXPECT_EQ(List()->GetItemText(List()->FindItemData(id)), portuguese + " 7");
  EXPECT_EQ(List()->GetItemText(List()->FindItemData(other)), "Perfilado");
  EXPECT_EQ(List()->GetCurSel(), List()->FindItemData(Current())) << "the current profile stays selected";
  std::string stored;
  ASSERT_TRUE(Store().GetProfileName(id, stored));
  EXPECT_EQ(stored, "Profile 7");
  EXPECT_EQ(dynamic_cast<CImageButton*>(m_window->GetControl(kui::kIdProfileAdd))->GetTooltip(),
            Text(lang::kTipProfileAdd));

  keltrane::SetCurrentLanguageId(keltrane::kLanguageEnglish);
  m_window->ReloadTexts();
  EXPECT_EQ(List()->GetItemText(List()->FindItemData(id)), "Profile 7");
  EXPECT_EQ(List()->GetItemText(List()->FindItemData(other)), "Profile" + std::string("ado"))
      << "a row beginning with the other language's word takes this one's";
}

TEST_F(ProfilePanelDisplay, ExportThenImportReproducesTheMappingsAndABadFileChangesNothing) {
  OpenPanel();
  const int source = IdAt(1);
  const int macro = Store().CreateMacro("Burst");
  ASSERT_GT(macro, 0);
  std::vector<keltrane::MacroStep> steps = {
      {.macroId = macro, .type = 2, .recordIndex = 0, .value = 65, .delayTime = 10, .description = "A"},
      {.macroId = macro, .type = 3, .recordIndex = 1, .value = 65, .delayTime = 10, .description = "A"}};
  Store().AddMacroSteps(steps);
  Map(source, kKeyA, keltrane::fn::kKey, keltrane::kFunctionVolumeUp, Text(234));
  Map(source, kKeyQ, keltrane::fn::kDisabled, 1, Text(lang::kDisableKey));
  Map(source, kKeyF5, keltrane::fn::kMacro, macro, "Burst");

  const std::filesystem::path folder = s_root / "profiles";
  std::filesystem::create_directories(folder);
  std::string asked;
  std::string answer = (folder / "Gaming.v2.xml").string();
  Panel().SetFileChooser([&](kui::ProfileFileDialog kind, const std::string& suggested) {
    asked = (kind == kui::ProfileFileDialog::kExport ? "export:" : "import:") + suggested;
    return answer;
  });
  Click(RowPoint(1));
  Click(ScreenOf(kui::kIdProfileExport));
  EXPECT_EQ(asked, "export:" + Text(lang::kProfileWord) + " 2.xml");
  ASSERT_TRUE(std::filesystem::exists(answer));

  Click(ScreenOf(kui::kIdProfileImport));
  EXPECT_EQ(asked, "import:");
  ASSERT_EQ(List()->GetItemCount(), 4);
  const int imported = IdAt(3);
  EXPECT_EQ(List()->GetItemText(3), "Gaming") << "named after the file, cut at its first full stop";
  EXPECT_EQ(List()->GetCurSel(), 3);
  EXPECT_EQ(Current(), imported);
  EXPECT_EQ(Store().GetActiveProfile(), imported);
  const std::vector<KeyMapping> original = Mappings(source), copy = Mappings(imported);
  ASSERT_EQ(copy.size(), original.size());
  ASSERT_EQ(copy.size(), 3u);
  for (std::size_t i = 0; i < copy.size(); ++i) {
    SCOPED_TRACE("mapping of key " + std::to_string(original[i].keyCode));
    EXPECT_EQ(copy[i].keyCode, original[i].keyCode);
    EXPECT_EQ(copy[i].macroType, original[i].macroType);
    EXPECT_EQ(copy[i].macroValue, original[i].macroValue);
    EXPECT_EQ(copy[i].macroValue2, original[i].macroValue2);
    EXPECT_EQ(copy[i].macroValue3, original[i].macroValue3);
    EXPECT_EQ(copy[i].macroDesc, original[i].macroDesc);
    KeyMapping applied;
    EXPECT_TRUE(InHostTable(copy[i].keyCode, &applied)) << "the imported profile is applied";
    EXPECT_EQ(applied.macroValue, copy[i].macroValue);
  }
  std::vector<keltrane::MacroRecord> macros;
  EXPECT_EQ(Store().ListMacros(macros), 1) << "the macro of the same name and id is reused";

  // Files that are not profile files: a message, and the list, the store and the current profile stay.
  struct BadFile {
    const char* name;
    const char* content;
  };
  const BadFile bad[] = {
      {"garbage.xml", "\x01\x02 not xml at all"},
      {"cut.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><profileinfo name=\"x\"/><keyitems><item "},
      {"macro.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro><macroinfo name=\"m\" times=\"1\" "
       "type=\"1\" delaytime=\"0\"><macroitems/></macroinfo></macro>"},
      {"missing.xml", nullptr},
  };
  for (const BadFile& file : bad) {
    SCOPED_TRACE(file.name);
    answer = (folder / file.name).string();
    if (file.content) std::ofstream(answer, std::ios::binary) << file.content;
    const Notice notice = ClickAnswering(ScreenOf(kui::kIdProfileImport));
    EXPECT_TRUE(notice.shown);
    EXPECT_EQ(notice.title, Text(lang::kImport));
    EXPECT_EQ(notice.body, Text(lang::kProfileImportFailed));
    EXPECT_EQ(List()->GetItemCount(), 4);
    EXPECT_EQ(StoredNames().size(), 4u);
    EXPECT_EQ(Current(), imported);
    EXPECT_EQ(Store().GetActiveProfile(), imported);
    EXPECT_EQ(Store().ListMacros(macros), 1);
  }

  // A cancelled dialog does nothing.
  answer.clear();
  const Notice cancelled = ClickAnswering(ScreenOf(kui::kIdProfileImport), 33, 800);
  EXPECT_FALSE(cancelled.shown);
  EXPECT_EQ(List()->GetItemCount(), 4);
}

TEST_F(ProfilePanelDisplay, TheDesktopFileDialogSavesUnderTheChosenNameAndCancelChangesNothing) {
  // The dialog keeps its settings in memory, not in the desktop's settings store.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  OpenPanel();
  const std::filesystem::path folder = s_root / "desktop-dialog";
  std::filesystem::create_directories(folder);
  Map(IdAt(0), kKeyA, keltrane::fn::kDisabled, 1, Text(lang::kDisableKey));
  Click(RowPoint(0));

  // Export: the dialog proposes the row's label as file name and saves where it is told.
  bool opened = false;
  std::string proposed, filter;
  OnFileDialog([&](GtkFileChooser* chooser) {
    opened = chooser != nullptr;
    if (!chooser) return static_cast<int>(GTK_RESPONSE_CANCEL);
    if (char* name = gtk_file_chooser_get_current_name(chooser)) {
      proposed = name;
      g_free(name);
    }
    if (GtkFileFilter* f = gtk_file_chooser_get_filter(chooser)) filter = gtk_file_filter_get_name(f);
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, "Saved.xml");
    return static_cast<int>(GTK_RESPONSE_ACCEPT);
  });
  Click(ScreenOf(kui::kIdProfileExport));
  ASSERT_TRUE(Pump([&] { return opened && std::filesystem::exists(folder / "Saved.xml"); }, 8000))
      << "the dialog did not open or the profile was not written";
  EXPECT_EQ(proposed, Text(lang::kProfileWord) + " 1.xml");
  EXPECT_EQ(filter, "Profile (*.xml)");

  // Import cancelled in the dialog: no message, nothing created.
  opened = false;
  bool answered = false;
  OnFileDialog([&](GtkFileChooser* chooser) {
    opened = chooser != nullptr;
    answered = true;
    return static_cast<int>(GTK_RESPONSE_CANCEL);
  });
  const Notice notice = ClickAnswering(ScreenOf(kui::kIdProfileImport), 33, 800);
  ASSERT_TRUE(Pump([&] { return answered; }, 5000));
  EXPECT_TRUE(opened);
  EXPECT_FALSE(notice.shown);
  EXPECT_EQ(List()->GetItemCount(), 3);
  EXPECT_EQ(StoredNames().size(), 3u);
}

}  // namespace
