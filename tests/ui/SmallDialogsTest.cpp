// The close-behaviour dialog (the stored choice shown, stored again only on confirmation) and the wait dialog (closed
// by the worker's thread, also when the close comes before the window).
#include <chrono>
#include <memory>
#include <thread>

#include "UiFixture.h"
#include "app/AppState.h"
#include "app/UserSettings.h"
#include "platform/Settings.h"
#include "tests/platform/TempDir.h"
#include "ui/CloseTipDialog.h"
#include "ui/WaitDialog.h"

using namespace LumoUI;
using namespace keltrane;

namespace {

class CloseTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_test::UseShippedData();
    SetDeviceName("Keltrane");
    ReadSetting(platform::kSettingExitMode);  // creates the settings file
  }
  void TearDown() override { SetDeviceName(""); }
  // Opens the dialog, lets `act` run inside it, and returns the stored exit_mode.
  int Run(const std::function<void(MDialog&)>& act) {
    ui_test::After(30, [&] {
      HWND hwnd = Manager::FindWindowW("LumoClient", ui::kCloseTipTitle);
      auto* dialog = dynamic_cast<MDialog*>(GetWindowObject(hwnd));
      ASSERT_NE(dialog, nullptr);
      act(*dialog);
    });
    ui::ShowCloseTipDialog(nullptr);
    EXPECT_EQ(Manager::FindWindowW("LumoClient", ui::kCloseTipTitle), nullptr);
    return ReadSetting(platform::kSettingExitMode);
  }
  static int Checked(MDialog& d, UINT id) { return static_cast<CRadioButton*>(d.GetControl(id))->GetCheck(); }

  keltrane::testing::TempDir tmp;
  keltrane::testing::ScopedEnv config{"XDG_CONFIG_HOME", tmp.path()};
};

TEST_F(CloseTipTest, OpensOnTheStoredChoiceAndStoresOnlyAConfirmedOne) {
  struct Case {
    const char* stored;
    UINT checkedAtOpening;
    UINT pick;  // 0 keeps the choice
    bool confirm;
    int after;
  };
  const Case cases[] = {
      {"0", ui::kCloseTipHideId, 0, true, kExitModeHideToTray},
      {"2", ui::kCloseTipExitId, 0, true, kExitModeExit},  // confirming without a change stores "2" again
      {"1", ui::kCloseTipHideId, ui::kCloseTipExitId, true, kExitModeExit},
      {"2", ui::kCloseTipExitId, ui::kCloseTipHideId, true, kExitModeHideToTray},
      {"1", ui::kCloseTipHideId, ui::kCloseTipExitId, false, kExitModeHideToTray},  // closed: nothing stored
      {"0", ui::kCloseTipHideId, 0, false, kExitModeAsk},
  };
  for (const Case& c : cases) {
    WriteSetting(platform::kSettingExitMode, c.stored);
    UINT checked = 0;
    int result = Run([&](MDialog& d) {
      checked = Checked(d, ui::kCloseTipHideId)   ? ui::kCloseTipHideId
                : Checked(d, ui::kCloseTipExitId) ? ui::kCloseTipExitId
                                                  : 0;
      EXPECT_NE(Checked(d, ui::kCloseTipHideId), Checked(d, ui::kCloseTipExitId)) << "exactly one is checked";
      if (c.pick) ui_test::ClickControl(ui::kCloseTipTitle, c.pick);
      if (c.confirm) {
        ui_test::ClickControl(ui::kCloseTipTitle, ui::kCloseTipConfirmId);
      } else {
        Headless::SystemClose(d.GetSafeHwnd());
      }
    });
    EXPECT_EQ(checked, c.checkedAtOpening) << "stored " << c.stored;
    EXPECT_EQ(result, c.after) << "stored " << c.stored << " pick " << c.pick << " confirm " << c.confirm;
  }
}

class WaitDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_test::UseShippedData();
    owner = std::make_unique<MDialog>();
    ownerHwnd = owner->Create(nullptr, "owner", 0x96000000, 0, CRect(100, 100, 900, 700));
  }
  void TearDown() override { owner->DestroyWindow(); }
  std::unique_ptr<MDialog> owner;
  HWND ownerHwnd = nullptr;
  ui::WaitDialogSlot slot;
};

TEST_F(WaitDialogTest, ClosedFromTheWorkersThreadAndCentredOnTheOwner) {
  CRect shown;
  std::thread worker;
  ui_test::After(30, [&] {
    HWND wait = Manager::FindWindowW("LumoClient", ui::kWaitDialogTitle);
    if (MWindow* w = GetWindowObject(wait)) w->GetWindowRect(&shown);
    worker = std::thread([&] { slot.Close(); });
  });
  slot.Arm();
  slot.Show(ownerHwnd);
  worker.join();
  EXPECT_FALSE(slot.IsOpen());
  EXPECT_EQ(shown, CRect(449, 349, 551, 451));
}

TEST_F(WaitDialogTest, ACloseBeforeTheWindowExistsIsNotLost) {
  slot.Arm();
  std::thread([&] { slot.Close(); }).join();  // the task ran before the page showed the dialog
  // Should Show wait for a close that already happened, a late close ends it so
  // the test fails instead of hanging; the flag keeps that close from outliving the test.
  auto alive = std::make_shared<bool>(true);
  ui::WaitDialogSlot* target = &slot;
  ui_test::After(3000, [alive, target] {
    if (*alive) target->Close();
  });
  auto t0 = std::chrono::steady_clock::now();
  slot.Show(ownerHwnd);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  *alive = false;

  // The next task arms again: its dialog waits for its own close.
  slot.Arm();
  bool openWhileWaiting = false;
  ui_test::After(30, [&] {
    openWhileWaiting = slot.IsOpen();
    slot.Close();
  });
  slot.Show(ownerHwnd);
  EXPECT_TRUE(openWhileWaiting);
  EXPECT_FALSE(slot.IsOpen());
}

}  // namespace
