// The settings page on the X server with the simulated keyboard: the language choice, the autostart entry, the two
// resets and the update buttons' questions. Input goes through XTest; results are read back from the settings file,
// the autostart entry, the store, the host remapping table and the emulator.
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Language.h"
#include "app/ModelData.h"
#include "app/UserSettings.h"
#include "device/TaskCodes.h"
#include "model/LanguageIds.h"
#include "model/LanguageKeys.h"
#include "model/Records.h"
#include "platform/Settings.h"
#include "store/ProfileStore.h"
#include "ui/KeyboardDlg.h"
#include "ui/SettingsPage.h"
#include "ui/WaitDialog.h"

#include "../host/UpdateServer.h"

// Xlib last (in the fixture): its macros would break the headers above.
#include "MainWindowFixture.h"

using namespace LumoUI;
namespace kui = keltrane::ui;
namespace lang = keltrane::lang;
namespace task = keltrane::task;

namespace {

constexpr int kSettingsTab = 4;
constexpr int kKeyA = 0x04;

std::string Text(int key) { return keltrane::LanguageText(key); }

class SettingsPageDisplay : public ui_test::MainWindowFixture {
 protected:
  void TearDown() override {
    keltrane::ApplyAutostart(false);
    MainWindowFixture::TearDown();
  }

  // The window on the settings page.
  void OpenPage() {
    OpenConnected();
    ASSERT_NE(Page(), nullptr);
    auto* tabs = dynamic_cast<MTabCtrl*>(m_window->GetControl(kui::kIdTabs));
    ASSERT_NE(tabs, nullptr);
    CPoint tab = tabs->GetItemInfo(kSettingsTab)->rect.CenterPoint();
    m_window->ClientToScreen(&tab);
    Click(tab);
    ASSERT_TRUE(Pump([&] { return m_window->SelectedTab() == kSettingsTab; }));
    m_tasks.clear();
  }

  kui::SettingsPage* Page() { return dynamic_cast<kui::SettingsPage*>(m_window->PageAt(kSettingsTab)); }
  keltrane::ProfileStore& Store() { return m_window->Store(); }
  std::string TitleOf(UINT id) {
    auto* control = dynamic_cast<MControlFont*>(Page()->Control(id));
    return control ? std::string(control->GetTitle()) : std::string("<no control>");
  }

  // Opens the language list and clicks its row `row` (rows are 30 pixels high, 6 below the list's top).
  void ChooseLanguageRow(int row) {
    auto* combo = dynamic_cast<MComboBox*>(Page()->Control(kui::kIdLanguageCombo));
    ASSERT_NE(combo, nullptr);
    Click(ScreenOf(kui::kIdLanguageCombo));
    ASSERT_TRUE(Pump([&] { return combo->IsDropDownOpen() != 0; })) << "the language list did not open";
    CRect r;
    combo->GetDropDown()->GetWindowRect(&r);
    Click(CPoint(r.left + 40, r.top + 6 + row * 30 + 15));
    ASSERT_TRUE(Pump([&] { return combo->IsDropDownOpen() == 0; }));
  }

  void StoreMappingOnA() {
    keltrane::KeyMapping mapping;
    mapping.profile = m_window->CurrentProfile();
    mapping.keyCode = kKeyA;
    mapping.macroType = 2;
    mapping.macroValue = 0x05;
    mapping.macroDesc = "B";
    ASSERT_GT(Store().SaveKeyMapping(mapping), 0);
    m_window->RefreshHostRemapping();
    ASSERT_NE(m_window->Session().KeyFilter(), nullptr);
    ASSERT_TRUE(m_window->Session().KeyFilter()->LookUpMapping(kKeyA, nullptr))
        << "the host table did not take the mapping";
  }
  int StoredMappings() {
    std::vector<keltrane::KeyMapping> mappings;
    return Store().ListKeyMappings(m_window->CurrentProfile(), 0, mappings);
  }
};

TEST_F(SettingsPageDisplay, LanguageChoiceIsStoredAndRedrawsEveryText) {
  OpenPage();
  auto* combo = dynamic_cast<MComboBox*>(Page()->Control(kui::kIdLanguageCombo));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetItemCount(), 2);
  EXPECT_EQ(combo->GetCurData(), keltrane::kLanguageEnglish) << "the combo shows the language in use";
  const std::string english = TitleOf(kui::kIdFactoryResetButton);

  ChooseLanguageRow(1);
  EXPECT_EQ(keltrane::CurrentLanguageId(), keltrane::kLanguagePortugueseBrazil);
  EXPECT_EQ(keltrane::ReadSetting(keltrane::platform::kSettingLanguage), keltrane::kLanguagePortugueseBrazil);
  for (UINT id : {kui::kIdLanguageLabel, kui::kIdAutostartCheck, kui::kIdFactoryResetButton,
                  kui::kIdSoftwareUpdateButton, kui::kIdFirmwareUpdateButton})
    EXPECT_EQ(TitleOf(id), Text(id == kui::kIdLanguageLabel          ? lang::kLanguage
                                : id == kui::kIdAutostartCheck       ? lang::kStartAtLogin
                                : id == kui::kIdFactoryResetButton   ? lang::kFactoryReset
                                : id == kui::kIdSoftwareUpdateButton ? lang::kUpdateSoftware
                                                                     : lang::kUpdateFirmware))
        << "control " << id;
  EXPECT_NE(TitleOf(kui::kIdFactoryResetButton), english) << "the Portuguese text differs from the English one";
  auto* tabs = dynamic_cast<MTabCtrl*>(m_window->GetControl(kui::kIdTabs));
  EXPECT_EQ(std::string(tabs->GetItemInfo(kSettingsTab)->text), Text(lang::kTabSettings)) << "the frame follows too";
  EXPECT_EQ(combo->GetItemText(1), CString("Português brasileiro")) << "language names are not translated";
  Shot("settings_page_pt");

  ChooseLanguageRow(0);
  EXPECT_EQ(keltrane::CurrentLanguageId(), keltrane::kLanguageEnglish);
  EXPECT_EQ(keltrane::ReadSetting(keltrane::platform::kSettingLanguage), keltrane::kLanguageEnglish);
  EXPECT_EQ(TitleOf(kui::kIdFactoryResetButton), english);
}

TEST_F(SettingsPageDisplay, AutostartBoxWritesAndRemovesTheEntry) {
  keltrane::ApplyAutostart(false);
  OpenPage();
  auto* check = dynamic_cast<CCheckButton*>(Page()->Control(kui::kIdAutostartCheck));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->GetCheck(), 0);
  const std::string entry = keltrane::platform::AutostartEntryPath(keltrane::DeviceName());

  Click(ScreenOf(kui::kIdAutostartCheck));
  EXPECT_EQ(check->GetCheck(), 1);
  ASSERT_TRUE(std::filesystem::exists(entry)) << entry;
  EXPECT_TRUE(keltrane::AutostartState());
  Shot("settings_page");

  // A new window reads the entry back.
  m_window->DestroyWindow();
  m_window.reset();
  OpenPage();
  check = dynamic_cast<CCheckButton*>(Page()->Control(kui::kIdAutostartCheck));
  EXPECT_EQ(check->GetCheck(), 1) << "the box shows the stored state after a restart";

  Click(ScreenOf(kui::kIdAutostartCheck));
  EXPECT_EQ(check->GetCheck(), 0);
  EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(SettingsPageDisplay, KeyResetClearsTheCurrentProfileOnlyWhenConfirmed) {
  OpenPage();
  StoreMappingOnA();
  Page()->Control(kui::kIdResetKeysButton)->SetVisible(1);  // reachable however the page places it

  ui_test::Notice cancelled = ClickAnswering(ScreenOf(kui::kIdResetKeysButton), 34);
  ASSERT_TRUE(cancelled.shown);
  EXPECT_EQ(cancelled.title, Text(lang::kResetProfileKeysTitle));
  EXPECT_EQ(cancelled.body, Text(lang::kResetProfileKeysQuestion));
  EXPECT_EQ(StoredMappings(), 1) << "cancelled: nothing changes";

  ui_test::Notice confirmed = ClickAnswering(ScreenOf(kui::kIdResetKeysButton), 33);
  ASSERT_TRUE(confirmed.shown);
  EXPECT_EQ(StoredMappings(), 0);
  EXPECT_FALSE(m_window->Session().KeyFilter()->LookUpMapping(kKeyA, nullptr)) << "the host table still remaps A";
}

TEST_F(SettingsPageDisplay, FactoryResetRestoresSettingsDatabaseAndKeyboard) {
  OpenPage();
  keltrane::WriteSetting(keltrane::platform::kSettingExitMode, "1");
  keltrane::ApplyAutostart(true);
  StoreMappingOnA();
  keltrane::ProfileRecord work;
  work.name = "work";
  ASSERT_GT(Store().AddProfile(work), 0);
  const int resetsBefore = s_sim->keyboard->State().factoryResets;
  const int typeBefore = m_window->CurrentDeviceType();

  ui_test::Notice cancelled = ClickAnswering(ScreenOf(kui::kIdFactoryResetButton), 34);
  ASSERT_TRUE(cancelled.shown);
  EXPECT_EQ(cancelled.title, Text(lang::kFactoryResetTitle));
  EXPECT_EQ(keltrane::ReadSetting(keltrane::platform::kSettingExitMode), 1) << "cancelled: nothing changes";
  EXPECT_EQ(StoredMappings(), 1);

  ui_test::Notice confirmed = ClickAnswering(ScreenOf(kui::kIdFactoryResetButton), 33);
  ASSERT_TRUE(confirmed.shown);
  EXPECT_EQ(CountTasks(task::kFactoryReset), 1);
  ASSERT_TRUE(Pump([&] { return s_sim->keyboard->State().factoryResets == resetsBefore + 1; }))
      << "the keyboard never received the factory reset";
  ASSERT_TRUE(Pump([&] { return m_window->Session().Worker().PendingTasks() == 0 && !m_window->Wait().IsOpen(); }));
  Headless::PumpFor(300);

  EXPECT_EQ(keltrane::ReadSetting(keltrane::platform::kSettingExitMode), 0);
  EXPECT_EQ(keltrane::CurrentLanguageId(), keltrane::kLanguageEnglish);
  EXPECT_EQ(keltrane::ReadSetting(keltrane::platform::kSettingLanguage), keltrane::kLanguageEnglish);
  EXPECT_FALSE(keltrane::AutostartState());
  EXPECT_EQ(dynamic_cast<CCheckButton*>(Page()->Control(kui::kIdAutostartCheck))->GetCheck(), 0);
  ASSERT_TRUE(Store().IsDatabaseOpen());
  std::vector<keltrane::ProfileRecord> profiles;
  Store().ListProfiles(profiles);
  EXPECT_EQ(profiles.size(), 3u) << "only the default profiles";
  for (const auto& profile : profiles) EXPECT_NE(profile.name, "work");
  EXPECT_EQ(StoredMappings(), 0);
  EXPECT_GT(Store().CountLightSettings(1), 0) << "the light page made its default rows again";
  EXPECT_FALSE(m_window->Session().KeyFilter()->LookUpMapping(kKeyA, nullptr)) << "the host table still remaps A";
  EXPECT_EQ(m_window->CurrentDeviceType(), typeBefore) << "the pages stay on the keyboard in use";
}

TEST_F(SettingsPageDisplay, UpdateButtonsAskBeforeAnyDownload) {
  OpenPage();
  struct Case {
    UINT button;
    int status;
    UINT answer;
    int expectedText;
    int expectedTask;  // 0: none pushed
  };
  const Case cases[] = {
      {kui::kIdSoftwareUpdateButton, 0, 33, lang::kSoftwareUpToDate, 0},
      {kui::kIdFirmwareUpdateButton, 0, 34, lang::kFirmwareReinstallQuestion, 0},
      {kui::kIdFirmwareUpdateButton, 1, 34, lang::kFirmwareUpdateQuestion, 0},
      {kui::kIdSoftwareUpdateButton, 1, 34, lang::kUpdateConfirm, 0},
  };
  for (const Case& c : cases) {
    const bool firmware = c.button == kui::kIdFirmwareUpdateButton;
    Page()->SetUpgradeStatus(firmware, c.status);
    m_tasks.clear();
    ui_test::Notice notice = ClickAnswering(ScreenOf(c.button), c.answer);
    ASSERT_TRUE(notice.shown) << "button " << c.button << " status " << c.status;
    EXPECT_EQ(notice.title, Text(firmware ? lang::kUpdateFirmware : lang::kUpdateSoftware));
    EXPECT_EQ(notice.body, Text(c.expectedText)) << "button " << c.button << " status " << c.status;
    EXPECT_TRUE(m_tasks.empty()) << "button " << c.button << " status " << c.status << " pushed a task";
  }
}

// The window against the local HTTPS update server: the start-up check only marks the button, and a confirmed
// download whose package is not signed by the publisher's key is refused and reported, with the program running on.
class SettingsUpdateDisplay : public SettingsPageDisplay {
 protected:
  void AdjustOptions(kui::KeyboardDlgOptions& options) override {
    options.services.checkForUpdates = true;
    options.services.updateAddress = m_server.Url("");
    options.services.updateAuthorityFile = m_server.CaFile();
  }
  // What the program left in its temporary folder.
  static std::vector<std::string> TempFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(keltrane::UserDataFolder() + "temp/", ec))
      names.push_back(entry.path().filename().string());
    return names;
  }
  keltrane::test::UpdateServer m_server;
};

TEST_F(SettingsUpdateDisplay, StartUpCheckMarksTheButtonAndFetchesNoPackage) {
  keltrane::test::WriteAll(m_server.Root() / "version", "9.9.9\n");
  // A package lies ready; the check must not fetch it.
  keltrane::test::MakeZip((m_server.Root() / "Keyboard-Software-9.9.9.zip").string(),
                          {{"Keyboard-Software-9.9.9.deb", "not really a package"}});
  OpenPage();
  ASSERT_TRUE(Pump([&] { return Page()->UpgradeStatus(false) == 1; }, 8000)) << "the newer version was not marked";
  Headless::PumpFor(300);
  EXPECT_TRUE(TempFiles().empty()) << "something was downloaded without asking";
  Shot("settings_update_badge");
}

TEST_F(SettingsUpdateDisplay, ConfirmedPackageSignedByAnotherKeyIsRefusedAndReported) {
  keltrane::test::WriteAll(m_server.Root() / "version", "9.9.9\n");
  const auto package = m_server.Root() / "Keyboard-Software-9.9.9.zip";
  keltrane::test::MakeZip(package.string(), {{"Keyboard-Software-9.9.9.deb", "not really a package"}});
  keltrane::test::SigningKey stranger;
  keltrane::test::SignPackage(package, stranger);
  OpenPage();
  ASSERT_TRUE(Pump([&] { return Page()->UpgradeStatus(false) == 1; }, 8000));

  // The question is confirmed; the refusal arrives as a second message box once the download is checked.
  ui_test::Notice refusal;
  ui_test::Notice question = ClickAnswering(ScreenOf(kui::kIdSoftwareUpdateButton), 33);
  ASSERT_TRUE(question.shown);
  EXPECT_EQ(question.body, Text(lang::kUpdateConfirm));
  ui_test::OnWindow(
      kui::kMessageBoxTitle,
      [&refusal](HWND box) {
        refusal.shown = box != nullptr;
        if (box) {
          refusal.title = ui_test::TitleOf(box, 31);
          refusal.body = ui_test::TitleOf(box, 32);
          ui_test::ClickControl(kui::kMessageBoxTitle, 33);
        }
        refusal.done = true;
      },
      10000);
  ASSERT_TRUE(Pump([&] { return refusal.done; }, 14000));
  ASSERT_TRUE(refusal.shown) << "the user was not told";
  EXPECT_EQ(refusal.title, Text(lang::kUpdateSoftware));
  EXPECT_EQ(refusal.body, Text(lang::kUpdateNotVerified));
  Headless::PumpFor(300);
  EXPECT_TRUE(m_window->GetSafeHwnd() != nullptr) << "the program ended";
  EXPECT_TRUE(TempFiles().empty()) << "the refused package was kept";
  EXPECT_EQ(CountTasks(task::kDownloadSoftware), 1);
}

}  // namespace
