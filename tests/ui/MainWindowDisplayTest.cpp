// The main window on the X server with the simulated keyboard: start-up into the keyboard view, the home page,
// unplugging and plugging the keyboard, close behaviour, language change. Input goes through XTest; each state is
// compared with the window's own render and saved under the screenshot folder.
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestStatusWatcher.h"
#include "UiFixture.h"
#include "app/AppState.h"
#include "app/Language.h"
#include "app/UserSettings.h"
#include "device/TaskCodes.h"
#include "host/HotPlug.h"
#include "model/LanguageIds.h"
#include "model/LanguageKeys.h"
#include "platform/Settings.h"
#include "sim/Simulation.h"
#include "ui/CloseTipDialog.h"
#include "ui/KeyboardDlg.h"
#include "ui/MessageBox.h"
#include "ui/TrayIcon.h"

// Xlib last (in the fixture): its macros would break the headers above.
#include "MainWindowFixture.h"

using namespace LumoUI;

namespace {

class MainWindowDisplay : public ui_test::MainWindowFixture {};

std::string Text(int key) { return keltrane::LanguageText(key); }

TEST_F(MainWindowDisplay, StartsIntoTheFirstKeyboardPageWithTheStartTasksQueued) {
  OpenConnected();
  EXPECT_EQ(m_window->SelectedTab(), 1);
  EXPECT_EQ(m_window->ConnectionText(), Text(keltrane::lang::kKeyboardConnected));
  // Update check, first detection, then what the detection found: firmware check and initialisation.
  ASSERT_GE(m_tasks.size(), 4u);
  EXPECT_EQ((std::vector<int>(m_tasks.begin(), m_tasks.begin() + 4)),
            (std::vector<int>{keltrane::task::kSoftwareCheck, keltrane::task::kFirstDetection,
                              keltrane::task::kFirmwareCheck, keltrane::task::kInitialise}));
  Shot("main_window_keys_page");
}

TEST_F(MainWindowDisplay, HomeTabShowsTheKeyboardsAndPressingOneEntersItsPages) {
  // A second catalogue keyboard on the bus: the home page lists both, the current one first.
  m_extra = std::make_shared<keltrane::sim::EmulatedKeyboard>(
      keltrane::sim::KeyboardIdentity{0x1209, 0x0003, 0x0100, "Keltrane K3 TKL", true, true});
  s_sim->bus->Plug(m_extra);
  OpenConnected();
  // The home tab sits at the top of the strip.
  Click(ScreenOf(keltrane::ui::kIdTabs, CPoint(40, 40)));
  ASSERT_TRUE(Pump([&] { return !m_window->InKeyboardView(); }));
  EXPECT_EQ(m_window->SelectedTab(), 0);
  Shot("main_window_home");

  // The connected keyboard (first row) is the current device type: its pages, no switch task.
  Click(ScreenOf(keltrane::ui::kIdKeyboards, CPoint(100, 19)));
  ASSERT_TRUE(Pump([&] { return m_window->InKeyboardView(); }));
  EXPECT_EQ(m_window->SelectedTab(), 1);
  EXPECT_EQ(CountTasks(keltrane::task::kSwitchDevice), 0);

  // The other keyboard of the catalogue (second row) asks the worker to switch, once.
  Click(ScreenOf(keltrane::ui::kIdTabs, CPoint(40, 40)));
  ASSERT_TRUE(Pump([&] { return !m_window->InKeyboardView(); }));
  Click(ScreenOf(keltrane::ui::kIdKeyboards, CPoint(100, 50 + 19)));
  ASSERT_TRUE(Pump([&] { return m_window->InKeyboardView(); }));
  Headless::PumpFor(100);
  EXPECT_EQ(CountTasks(keltrane::task::kSwitchDevice), 1);
}

TEST_F(MainWindowDisplay, UnpluggingShowsTheHomeViewAndPluggingInReturnsToThePages) {
  OpenConnected();
  const std::string name = "HID#VID_1209&PID_0001&MI_01#HIDRAW7";
  // A question left open over the window is closed by the change, answered "no".
  int answer = -1;
  ui_test::After(50, [&] {
    answer = keltrane::ui::ShowMessageBox(m_window->GetSafeHwnd(), "body", "title", keltrane::ui::kMessageBoxQuestion);
  });
  ui_test::After(400, [&] {
    s_sim->bus->Unplug(s_sim->keyboard);
    m_window->Session().OnDeviceChange(keltrane::host::kDeviceChangeMessage, keltrane::host::kDeviceRemoveComplete,
                                       name);
  });
  ASSERT_TRUE(Pump([&] { return answer != -1; })) << "the message box stayed open";
  EXPECT_EQ(answer, keltrane::ui::kMessageBoxNo);
  ASSERT_TRUE(Pump([&] { return !m_window->Connected() && !m_window->InKeyboardView(); }));
  Headless::PumpFor(100);
  EXPECT_EQ(m_window->ConnectionText(), Text(keltrane::lang::kNoKeyboardConnected));
  EXPECT_EQ(m_window->SelectedTab(), 0);
  Shot("main_window_unplugged");

  s_sim->bus->Plug(s_sim->keyboard);
  m_window->Session().OnDeviceChange(keltrane::host::kDeviceChangeMessage, keltrane::host::kDeviceArrival, name);
  ASSERT_TRUE(Pump([&] { return m_window->Connected() && m_window->InKeyboardView(); }));
  EXPECT_EQ(m_window->SelectedTab(), 1);
  EXPECT_EQ(m_window->ConnectionText(), Text(keltrane::lang::kKeyboardConnected));
}

// Acts on the close-behaviour dialog once it is open (from inside its modal loop), or with null when it has not
// opened within two seconds.
void OnCloseTipDialog(std::function<void(HWND)> act) {
  struct Wait {
    std::function<void(HWND)> act;
    int ticks = 0;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 100,
      [](gpointer data) -> gboolean {
        auto* wait = static_cast<Wait*>(data);
        HWND tip = Manager::FindWindowW("LumoClient", keltrane::ui::kCloseTipTitle);
        if (!tip && ++wait->ticks < 20) return G_SOURCE_CONTINUE;
        if (tip) Headless::PumpFor(200);  // let it finish showing
        wait->act(tip);
        return G_SOURCE_REMOVE;
      },
      new Wait{std::move(act)}, [](gpointer data) { delete static_cast<Wait*>(data); });
}

TEST_F(MainWindowDisplay, FirstCloseAsksAndMinimisingIsRememberedForTheNextClose) {
  OpenConnected();
  bool asked = false;
  OnCloseTipDialog([&](HWND tip) {
    asked = tip != nullptr;
    ui_test::ClickControl(keltrane::ui::kCloseTipTitle, keltrane::ui::kCloseTipHideId);
    ui_test::ClickControl(keltrane::ui::kCloseTipTitle, keltrane::ui::kCloseTipConfirmId);
  });
  Click(ScreenOf(keltrane::ui::kIdClose));
  ASSERT_TRUE(Pump([&] { return !m_window->Shown(); }));
  EXPECT_TRUE(asked);
  EXPECT_EQ(keltrane::ReadSetting(keltrane::platform::kSettingExitMode), keltrane::kExitModeHideToTray);
  EXPECT_FALSE(IsWindowVisible(m_window->GetSafeHwnd()));
  // The close button's tooltip says what it does now.
  EXPECT_EQ(m_window->GetControl(keltrane::ui::kIdClose)->GetTooltip(), Text(keltrane::lang::kMinimizeToTray));

  // Back from the tray; the next close hides at once.
  m_window->PostMessageW(keltrane::ui::KM_TRAY, 0, keltrane::ui::kTrayLeftDown);
  ASSERT_TRUE(Pump([&] { return m_window->Shown() && IsWindowVisible(m_window->GetSafeHwnd()); }));
  Headless::PumpFor(300);
  bool askedAgain = false, looked = false;
  OnCloseTipDialog([&](HWND tip) {
    askedAgain = tip != nullptr;
    looked = true;
    if (tip) PostMessageW(tip, WM_CLOSE, 0, 0);
  });
  Click(ScreenOf(keltrane::ui::kIdClose));
  ASSERT_TRUE(Pump([&] { return !m_window->Shown(); }));
  ASSERT_TRUE(Pump([&] { return looked; }));  // the watch ends before its variables do
  EXPECT_FALSE(askedAgain);
  EXPECT_NE(m_window->GetSafeHwnd(), nullptr) << "hiding must not end the program";
}

TEST_F(MainWindowDisplay, ClosingTheQuestionWithoutAChoiceExitsAndLeavesNothingStored) {
  OpenConnected();
  HWND hwnd = m_window->GetSafeHwnd();
  OnCloseTipDialog([](HWND tip) {
    if (tip) PostMessageW(tip, WM_CLOSE, 0, 0);
  });
  Click(ScreenOf(keltrane::ui::kIdClose));
  ASSERT_TRUE(Pump([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(m_window->ExitCode(), 0);
  EXPECT_FALSE(m_window->Session().Worker().Running()) << "the worker runs on after the exit";
  EXPECT_EQ(keltrane::ReadSetting(keltrane::platform::kSettingExitMode), keltrane::kExitModeAsk);
}

TEST_F(MainWindowDisplay, ExitMessageActsOnlyWithItsRequestValue) {
  OpenConnected();
  HWND hwnd = m_window->GetSafeHwnd();
  m_window->PostMessageW(keltrane::ui::KM_EXIT, 0, 611);
  Headless::PumpFor(300);
  EXPECT_TRUE(IsWindow(hwnd));
  m_window->PostMessageW(keltrane::ui::KM_EXIT, 0, keltrane::ui::kExitRequest);
  EXPECT_TRUE(Pump([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(m_window->ExitCode(), 0);
}

// SIGTERM and the end of a session destroy the window without the exit sequence: its controls go, so the threads
// that call into them (the worker's live frames, the capture thread's music level) must stop with it.
TEST_F(MainWindowDisplay, DestroyingTheWindowStopsTheThreadsThatUseItsControls) {
  OpenConnected();
  ASSERT_TRUE(m_window->Session().Worker().Running());
  m_window->DestroyWindow();
  EXPECT_FALSE(m_window->Session().Worker().Running());
  EXPECT_EQ(m_window->ExitCode(), 1) << "a destroyed window is not the exit sequence";
}

TEST_F(MainWindowDisplay, LanguageChangeRedrawsEveryTextOfTheFrame) {
  OpenConnected();
  const std::string englishTab = Text(keltrane::lang::kTabCustomKeys);
  keltrane::SetCurrentLanguageId(keltrane::kLanguagePortugueseBrazil);
  m_window->SendMessageW(keltrane::ui::KM_RELOAD_TEXTS, 0, 0);
  auto* tabs = dynamic_cast<MTabCtrl*>(m_window->GetControl(keltrane::ui::kIdTabs));
  ASSERT_NE(tabs, nullptr);
  const std::string portugueseTab = Text(keltrane::lang::kTabCustomKeys);
  ASSERT_NE(portugueseTab, englishTab) << "the shipped languages should differ here";
  EXPECT_EQ(tabs->GetItemInfo(1)->text, portugueseTab);
  EXPECT_EQ(tabs->GetItemInfo(4)->text, Text(keltrane::lang::kTabSettings));
  EXPECT_EQ(m_window->ConnectionText(), Text(keltrane::lang::kKeyboardConnected));
  EXPECT_EQ(m_window->GetControl(keltrane::ui::kIdMinimize)->GetTooltip(), Text(keltrane::lang::kTipMinimize));
  EXPECT_EQ(m_window->GetControl(keltrane::ui::kIdWebsite)->GetTooltip(), Text(keltrane::lang::kTipWebsite));
  EXPECT_EQ(m_window->GetControl(keltrane::ui::kIdClose)->GetTooltip(), Text(keltrane::lang::kMinimizeToTray));
  Shot("main_window_portuguese");
  keltrane::SetCurrentLanguageId(keltrane::kLanguageEnglish);
}

TEST_F(MainWindowDisplay, TrayIconBringsTheWindowBackAndItsMenuHasCloseBehaviourThenExit) {
  keltrane::testing::TestStatusWatcher watcher;
  if (!watcher.Connected()) GTEST_SKIP() << "no session bus answers at DBUS_SESSION_BUS_ADDRESS";
  ASSERT_TRUE(watcher.Own());
  OpenConnected(/*useTray=*/true);
  ASSERT_TRUE(watcher.WaitForRegistration()) << "the window's tray icon never registered";
  ASSERT_NE(m_window->Tray(), nullptr);
  EXPECT_EQ(m_window->Tray()->GetKind(), keltrane::ui::TrayIcon::Kind::StatusNotifierItem);
  EXPECT_EQ(watcher.ToolTipText(), "Keltrane");

  // Exactly two entries, in this order.
  std::vector<keltrane::testing::MenuLine> menu = watcher.MenuLayout();
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].label, Text(keltrane::lang::kTrayCloseBehavior));
  EXPECT_EQ(menu[1].label, Text(keltrane::lang::kTrayExit));

  // A left click on the icon shows the hidden window.
  m_window->ShowWindow(SW_HIDE);
  ASSERT_TRUE(Pump([&] { return !m_window->Shown(); }));
  ASSERT_TRUE(watcher.Activate());
  EXPECT_TRUE(Pump([&] { return m_window->Shown() && IsWindowVisible(m_window->GetSafeHwnd()); }));

  // The close-behaviour entry asks again; choosing "exit" there changes the close button's tooltip at once.
  OnCloseTipDialog([](HWND) {
    ui_test::ClickControl(keltrane::ui::kCloseTipTitle, keltrane::ui::kCloseTipExitId);
    ui_test::ClickControl(keltrane::ui::kCloseTipTitle, keltrane::ui::kCloseTipConfirmId);
  });
  ASSERT_TRUE(watcher.ClickMenu(menu[0].id));
  EXPECT_TRUE(Pump(
      [&] { return m_window->GetControl(keltrane::ui::kIdClose)->GetTooltip() == Text(keltrane::lang::kTipExit); }));
  EXPECT_EQ(keltrane::ReadSetting(keltrane::platform::kSettingExitMode), keltrane::kExitModeExit);

  // The exit entry ends the program and takes the icon off the bus.
  const std::string item = watcher.Item();
  HWND hwnd = m_window->GetSafeHwnd();
  ASSERT_TRUE(watcher.ClickMenu(menu[1].id));
  EXPECT_TRUE(Pump([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(m_window->ExitCode(), 0);
  EXPECT_TRUE(Pump([&] { return !watcher.NameOnBus(item.substr(0, item.find('/'))); }))
      << "the tray icon stayed on the bus after the exit";
}

}  // namespace
