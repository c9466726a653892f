// Which live lighting engines run for each state of the light page, without a sound server or a display: the
// captures end quietly, the screen thread idles, and the switching is what is checked.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "lighting/LiveLighting.h"
#include "tests/platform/FakeSchedulingCalls.h"

namespace keltrane::lighting {
namespace {

class PageState : public LightPageState {
 public:
  bool LightPageShown() override { return shown.load(); }
  int LightFlags() override { return flags.load(); }
  std::atomic<bool> shown{false};
  std::atomic<int> flags{0};
};

// The capture threads ask a stand-in for realtime priority: the system's way goes
// through D-Bus threads the race detector cannot follow.
keltrane::testing::FakeSchedulingCalls g_scheduling;

LiveLightingOptions Nowhere() {
  LiveLightingOptions options;
  options.scheduling = &g_scheduling;
  options.audioServer = "unix:/nonexistent/keltrane/native";
  options.display = "unix:64999";
  return options;
}

TEST(LiveLighting, EnginesRunOnlyForTheShownPageAndTheModesFlags) {
  struct Case {
    bool shown;
    int flags;
    bool levelReporting;
    bool spectrum, screen, capture, levels;
  };
  const Case cases[] = {
      {false, 0x200, false, false, false, false, false},  // another page: nothing runs
      {false, 0x600, true, false, false, false, false},
      {true, 0x000, false, false, false, false, false},  // a plain mode
      {true, 0x100, false, false, false, false, false},  // the custom slot is not live
      {true, 0x200, false, true, false, true, false},    // set A: the visualizer and a float capture
      {true, 0x200, true, false, false, true, true},     // set B: the music level instead
      {true, 0x400, false, false, true, false, false},   // screen sync: no sound is recorded
      {true, 0x400, true, false, true, false, false},
      {true, 0x600, false, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shown " << c.shown << " flags " << c.flags << " set B " << c.levelReporting);
    PageState page;
    page.shown = c.shown;
    page.flags = c.flags;
    LiveLighting live(
        page, [](int) {}, Nowhere());
    live.Start(6, 21, c.levelReporting);
    EXPECT_EQ(live.Spectrum().Enabled(), c.spectrum);
    EXPECT_EQ(live.Screen().Enabled(), c.screen);
    EXPECT_EQ(live.CaptureOpen(), c.capture);
    EXPECT_EQ(live.MusicWanted(), c.levels);
  }
}

TEST(LiveLighting, RefreshFollowsThePageAndStopEndsEverything) {
  PageState page;
  LiveLighting live(
      page, [](int) {}, Nowhere());
  live.Start(6, 21, false);
  EXPECT_FALSE(live.CaptureOpen());

  page.shown = true;
  page.flags = 0x200;
  EXPECT_FALSE(live.Spectrum().Enabled());  // nothing changes until the window refreshes
  live.Refresh();
  EXPECT_TRUE(live.Spectrum().Enabled());
  EXPECT_TRUE(live.CaptureOpen());

  page.flags = 0x400;  // another mode on the same page
  live.Refresh();
  EXPECT_FALSE(live.Spectrum().Enabled());
  EXPECT_TRUE(live.Screen().Enabled());
  EXPECT_FALSE(live.CaptureOpen());

  live.Stop();
  EXPECT_FALSE(live.Screen().Enabled());
  EXPECT_EQ(live.LiveColour(0, 0, true), 0u);
  live.Refresh();  // after Stop there is no matrix: nothing starts again
  EXPECT_FALSE(live.Screen().Enabled());
  EXPECT_FALSE(live.CaptureOpen());
}

TEST(LiveLighting, NoMatrixStartsNothingAndPlacesOutsideAreDark) {
  PageState page;
  page.shown = true;
  page.flags = 0x600;
  LiveLighting live(
      page, [](int) {}, Nowhere());
  live.Start(0, 21, false);
  EXPECT_FALSE(live.Spectrum().Enabled());
  EXPECT_FALSE(live.CaptureOpen());
  live.Start(6, 21, false);
  for (auto [row, column] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {6, 0}, {0, 21}, {99, 99}}) {
    EXPECT_EQ(live.LiveColour(row, column, true), 0u);
    EXPECT_EQ(live.LiveColour(row, column, false), 0u);
  }
}

TEST(LiveLighting, LevelsGoToTheSenderOnlyForSetB) {
  PageState page;
  page.shown = true;
  page.flags = 0x200;
  std::vector<int> sent;
  LiveLighting live(
      page, [&](int level) { sent.push_back(level); }, Nowhere());
  const std::int16_t loud[12] = {0, 0, 0x4000, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  live.Start(6, 21, false);
  live.Levels().data(loud, 12, 4, 16, 2);
  EXPECT_TRUE(sent.empty());
  live.Start(6, 21, true);
  live.Levels().data(loud, 12, 4, 16, 2);
  live.Levels().data(nullptr, 0, 4, 16, 2);
  EXPECT_EQ(sent, (std::vector<int>{0x40, 0}));
}

}  // namespace
}  // namespace keltrane::lighting
