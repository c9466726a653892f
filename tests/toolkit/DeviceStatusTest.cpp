// The device status controls: the device list's layout, current device and picking; the update badge; the battery
// gauge; and the small level, resolution and download controls.
#include <lumoui/BatteryCtrl.h>
#include <lumoui/CDeviceCtrl.h>
#include <lumoui/DPIControl.h>
#include <lumoui/DownloadButton.h>
#include <lumoui/MLevelCtrl.h>
#include <lumoui/UpgradeButton.h>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::Pixel;
using toolkit_test::RecordingDialog;

namespace {

class StatusPanel : public MPanel {
 public:
  explicit StatusPanel(int visible) : MPanel(visible) {}
};

}  // namespace

LUMO_REGISTER_CONTROL(StatusPanel, FACTORY_WINDOW,
                      [](const ControlArgs& a) -> MControl* { return new StatusPanel(a.visible); })

namespace {

void WriteSolidPng(const char* name, int w, int h, double r, double g, double b) {
  toolkit_test::SkinRoot();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, Manager::SkinPath(name).c_str());
  cairo_surface_destroy(s);
}

class DeviceStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd = toolkit_test::CreateShown(dlg, 400, 400);
    panel = static_cast<MPanel*>(dlg.CreateControl("StatusPanel", 9, CRect(0, 0, 400, 400), "", 1, 1));
    ASSERT_NE(panel, nullptr);
  }
  void TearDown() override { dlg.DestroyWindow(); }
  void Click(int x, int y) {
    Headless::MouseMove(hwnd, x, y);
    Headless::Click(hwnd, x, y);
    Headless::Pump();
  }
  RecordingDialog dlg;
  HWND hwnd = nullptr;
  MPanel* panel = nullptr;
};

TEST_F(DeviceStatusTest, ConnectedDevicesComeFirstAndListedOnesFollowGreyed) {
  auto* list = static_cast<CDeviceCtrl*>(dlg.CreateControl("CDeviceCtrl", 20, CRect(10, 10, 210, 300), "", 1, 1));
  ASSERT_NE(list, nullptr);
  list->AddDevice("K7 wired", 0, 0, 201, false);
  list->AddDevice("K3", 0, 0, 150, false);
  list->AddDevice("K7 receiver", 0, 0, 202, true);
  EXPECT_EQ(list->GetCurDeviceType(), 0);  // nothing connected
  list->SetDeviceState(150, DEVICE_CONNECTED);
  Headless::Snapshot(hwnd);
  auto entries = list->GetEntries();
  EXPECT_TRUE(entries[0].rect.IsRectEmpty());
  EXPECT_EQ(entries[1].rect, CRect(0, 0, 200, 38));
  EXPECT_EQ(entries[2].rect, CRect(0, 50, 200, 88));
  EXPECT_EQ(list->GetConnectCount(), 1);
  EXPECT_EQ(list->GetCurDeviceType(), 150);

  Click(110, 10 + 60);  // the grey entry
  ASSERT_EQ(dlg.Count(20, NOTIFY_LBUTTONDOWN), 1);
  EXPECT_EQ(dlg.notes.back().wParam, 2u);
  EXPECT_EQ(list->GetCurDeviceType(), 202);
  Click(110, 10 + 44);  // the gap between rows picks nothing
  EXPECT_EQ(dlg.Count(20, NOTIFY_LBUTTONDOWN), 1);

  // The current device unplugged stays current while another is connected.
  list->SetDeviceState(201, DEVICE_CONNECTED);
  list->SetDeviceState(150, DEVICE_CONNECTED);
  list->SetDeviceState(150, DEVICE_ABSENT);
  EXPECT_EQ(list->GetCurDeviceType(), 150);
  list->SetDeviceState(201, DEVICE_ABSENT);
  EXPECT_EQ(list->GetCurDeviceType(), 0);
  list->SetDeviceState(999, DEVICE_CONNECTED);  // no such type: only a recount
  EXPECT_EQ(list->GetConnectCount(), 0);
  list->ClearList();
  EXPECT_TRUE(list->GetEntries().empty());
  EXPECT_EQ(list->GetCurIndex(), -1);
}

TEST_F(DeviceStatusTest, UpgradeBadgeShowsWhileAnUpdateWaitsAndRepaintsOnlyOnAChange) {
  auto* button =
      static_cast<UpgradeButton*>(panel->CreateControl("UpgradeButton", 21, CRect(20, 20, 120, 52), "Update", 1, 1));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(dlg.CreateControl("UpgradeButton", 22, CRect(0, 0, 10, 10), "", 1, 1), nullptr);
  const int badgeX = 120 - 8, badgeY = 20 + 8;
  auto red = [&] { return Pixel(Headless::Snapshot(hwnd), badgeX, badgeY) & 0xFFFFFF; };
  EXPECT_NE(red(), 0xFF0000u);
  button->SetUpgradeStatus(1);
  EXPECT_EQ(Pixel(Headless::Snapshot(hwnd), badgeX - 6, badgeY) & 0xFFFFFF, 0xFF0000u);
  int paints = Headless::PaintCount(hwnd);
  button->SetUpgradeStatus(1);
  Headless::Snapshot(hwnd);
  EXPECT_EQ(Headless::PaintCount(hwnd), paints);
  button->SetUpgradeStatus(0);
  EXPECT_NE(Pixel(Headless::Snapshot(hwnd), badgeX - 6, badgeY) & 0xFFFFFF, 0xFF0000u);

  Click(50, 36);
  EXPECT_EQ(dlg.Count(21, NOTIFY_LBUTTONDOWN), 1);
  EXPECT_EQ(dlg.Count(21, NOTIFY_CLICK), 1);
}

TEST_F(DeviceStatusTest, BatteryShowsItsLevelAsABarAndAPercentage) {
  WriteSolidPng("bat_body.png", 60, 24, 0.2, 0.2, 0.2);
  WriteSolidPng("bat_level.png", 40, 24, 0.0, 1.0, 0.0);
  WriteSolidPng("bat_charge.png", 10, 10, 1.0, 1.0, 0.0);
  auto* battery = static_cast<BatteryCtrl*>(dlg.CreateControl("BatteryCtrl", 23, CRect(200, 300, 300, 330), "", 1, 1));
  ASSERT_NE(battery, nullptr);
  EXPECT_EQ(battery->SetImage("bat_body.png", 1), 1);
  battery->SetBatteryIcon("bat_level.png", "bat_charge.png");
  battery->SetBatteryInfo(75, 0);
  EXPECT_EQ(battery->LevelBarWidth(), 30);
  cairo_surface_t* shot = Headless::Snapshot(hwnd);
  EXPECT_EQ(Pixel(shot, 200 + 29, 300 + 1) & 0xFFFFFF, 0x00FF00u);  // inside the bar
  EXPECT_EQ(Pixel(shot, 200 + 31, 300 + 1) & 0xFFFFFF, 0x333333u);  // past it: the body
  battery->SetBatteryInfo(75, 1);  // charging: the charging level (0) empties the bar, the icon shows
  EXPECT_EQ(battery->LevelBarWidth(), 0);
  shot = Headless::Snapshot(hwnd);
  EXPECT_EQ(Pixel(shot, 200 + 60 + 5 + 4, 300 + 15) & 0xFFFFFF, 0xFFFF00u);
  battery->SetBatteryInfo(250, 0);
  EXPECT_EQ(battery->LevelBarWidth(), 40);  // a level past 100 fills the bar and no more
}

TEST_F(DeviceStatusTest, ResolutionControlsKeepOneCheckedPerGroup) {
  DPIControl* d[4];
  for (int i = 0; i < 4; ++i) {
    d[i] = static_cast<DPIControl*>(
        panel->CreateControl("DPIControl", 30 + i, CRect(20, 100 + i * 30, 200, 126 + i * 30), "", 1, 1));
    ASSERT_NE(d[i], nullptr);
    d[i]->SetGroupName(i < 3 ? "dpi" : "other");
    d[i]->SetDPIValue(800 * (i + 1));
  }
  d[3]->SetCheck(1);
  d[0]->SetCheck(1);
  Click(100, 100 + 30 + 10);
  EXPECT_EQ(d[0]->GetCheck(), 0);
  EXPECT_EQ(d[1]->GetCheck(), 1);
  EXPECT_EQ(d[3]->GetCheck(), 1);  // another group
  EXPECT_EQ(dlg.notes.back().wParam, 1600u);
  d[2]->ResetGroupCheck();
  EXPECT_EQ(d[1]->GetCheck(), 0);
  EXPECT_EQ(d[3]->GetCheck(), 1);
  EXPECT_STREQ(d[0]->GetClassNameW(), "DPIControl");
}

TEST_F(DeviceStatusTest, LevelAndDownloadValuesStayInTheirRanges) {
  auto* level = static_cast<MLevelCtrl*>(dlg.CreateControl("MLevelCtrl", 40, CRect(20, 250, 120, 270), "", 1, 1));
  ASSERT_NE(level, nullptr);
  level->SetRangeValue(1, 5);
  level->SetLevelValue(9);
  EXPECT_EQ(level->GetLevelValue(), 5);
  level->SetLevelValue(-3);
  EXPECT_EQ(level->GetLevelValue(), 1);
  Click(20 + 50, 260);  // the middle of five steps
  EXPECT_EQ(level->GetLevelValue(), 3);
  EXPECT_EQ(dlg.notes.back().wParam, 3u);
  Click(119, 260);
  EXPECT_EQ(level->GetLevelValue(), 5);

  auto* download =
      static_cast<DownloadButton*>(panel->CreateControl("DownloadButton", 41, CRect(20, 280, 200, 300), "Get", 1, 1));
  ASSERT_NE(download, nullptr);
  download->SetDownloadProcess(140);
  EXPECT_EQ(download->GetDownloadProcess(), 100);
  download->SetDownloadProcess(-1);
  EXPECT_EQ(download->GetDownloadProcess(), 0);
}

}  // namespace
