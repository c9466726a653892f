// The animation timer object and the overlay message's hold, fade and progress timers.
#include <glib.h>

#include "ToolkitFixture.h"

using namespace LumoUI;

namespace {

class CountingTimer : public RKTimer {
 public:
  void OnMTimer(UINT id, const CString& name) override {
    ++appTicks;
    lastName = name;
    lastAppId = id;
  }
  void OnMTimer(UINT) override { ++ticks; }
  int ticks = 0, appTicks = 0;
  UINT lastAppId = 0;
  CString lastName;
};

}  // namespace

TEST(ToolkitTimer, ApplicationTimersTickBothOperationsAndStopByName) {
  toolkit_test::SkinRoot();
  CountingTimer t;
  UINT plain = t.SetTimer(5, "plain", 0);
  UINT app = t.SetTimer(5, "app", 1);
  EXPECT_NE(plain, app);
  EXPECT_EQ(RKTimer::GetFSTimer(app), &t);
  EXPECT_TRUE(t.IsAppTimer(app));
  EXPECT_FALSE(t.IsAppTimer(plain));
  EXPECT_EQ(t.GetTimerName(app), "app");
  EXPECT_TRUE(Headless::PumpUntil([&] { return t.appTicks >= 2 && t.ticks >= 4; }, 2000));
  EXPECT_EQ(t.lastName, "app");
  EXPECT_EQ(t.lastAppId, app);
  t.KillTimer("app");
  EXPECT_FALSE(t.GetTimerIsRun(app));
  EXPECT_EQ(RKTimer::GetFSTimer(app), nullptr);
  int appTicks = t.appTicks;
  Headless::PumpFor(30);
  EXPECT_EQ(t.appTicks, appTicks) << "a killed timer does not tick";
  EXPECT_TRUE(t.GetTimerIsRun("plain"));
}

TEST(ToolkitTimer, ParkedTimerCostsNoTicksUntilWoken) {
  toolkit_test::SkinRoot();
  CountingTimer t;
  UINT id = t.SetTimer(2, "", 0);
  t.ParkTimer(id);
  EXPECT_TRUE(t.IsParked(id));
  EXPECT_TRUE(t.GetTimerIsRun(id)) << "parked, not forgotten";
  Headless::PumpFor(30);
  EXPECT_EQ(t.ticks, 0);
  t.WakeTimer(id);
  EXPECT_TRUE(Headless::PumpUntil([&] { return t.ticks >= 2; }, 2000));
}

TEST(ToolkitOverlay, ProgressRunsUpAndFadesOutAtTheEnd) {
  toolkit_test::RecordingDialog dlg;
  HWND hwnd = toolkit_test::CreateShown(dlg, 300, 200);
  PaintManager& pm = dlg.GetPaintManager();
  dlg.SetProgress(50, "Downloading", CRect());
  EXPECT_EQ(pm.GetOverlayAlpha(), 255);
  // The bar climbs 2 % per 10 ms tick and the overlay is drawn at the bottom of the window.
  EXPECT_TRUE(Headless::PumpUntil([&] { return Headless::LastPaintRect(hwnd).bottom >= 198; }, 2000));
  dlg.SetProgress(100, "Done", CRect());
  EXPECT_TRUE(Headless::PumpUntil([&] { return pm.GetOverlayAlpha() == 0; }, 5000)) << "fades out after 100 %";
  dlg.DestroyWindow();
}
