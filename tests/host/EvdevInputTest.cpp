// The kernel recorder's pure parts: evdev events turned into the raw input X
// reports for them, and the keyboard message of a captured key.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/EvdevInput.h"
#include "host/EvdevKeyFilter.h"
#include "host/KeyCaptureHook.h"

namespace keltrane::host {
namespace {

TEST(EvdevInputTest, EventsBecomeTheRawInputXReports) {
  using T = RawInputType;
  struct Case {
    InputEvent event;
    std::vector<RawInput> expected;
  };
  const Case cases[] = {
      {{EV_KEY, KEY_A, 1}, {{T::kKeyboard, false, KEY_A + 8}}},
      {{EV_KEY, KEY_A, 0}, {{T::kKeyboard, true, KEY_A + 8}}},
      {{EV_KEY, KEY_A, 2}, {}},                                    // a repeat
      {{EV_KEY, KEY_OK, 1}, {{T::kKeyboard, false, KEY_OK + 8}}},  // a key above the button block
      {{EV_KEY, BTN_LEFT, 1}, {{T::kMouse, false, 1}}},
      {{EV_KEY, BTN_MIDDLE, 0}, {{T::kMouse, true, 2}}},
      {{EV_KEY, BTN_RIGHT, 1}, {{T::kMouse, false, 3}}},
      {{EV_KEY, BTN_SIDE, 1}, {{T::kMouse, false, 8}}},
      {{EV_KEY, BTN_EXTRA, 1}, {{T::kMouse, false, 9}}},
      {{EV_KEY, BTN_SOUTH, 1}, {}},  // a gamepad button
      {{EV_REL, REL_WHEEL, 1}, {{T::kMouse, false, 4}, {T::kMouse, true, 4}}},
      {{EV_REL, REL_WHEEL, -2},
       {{T::kMouse, false, 5}, {T::kMouse, true, 5}, {T::kMouse, false, 5}, {T::kMouse, true, 5}}},
      {{EV_REL, REL_HWHEEL, 1}, {{T::kMouse, false, 7}, {T::kMouse, true, 7}}},
      {{EV_REL, REL_X, 5}, {}},
      {{EV_SYN, SYN_REPORT, 0}, {}},
      {{EV_MSC, MSC_SCAN, 0x70004}, {}},
  };
  for (const Case& c : cases) {
    std::vector<RawInput> got;
    AppendRawInput(c.event, &got);
    EXPECT_EQ(got, c.expected) << "type " << c.event.type << " code " << c.event.code << " value " << c.event.value;
  }
  // A runaway wheel value gives a bounded number of steps.
  std::vector<RawInput> runaway;
  AppendRawInput({EV_REL, REL_WHEEL, 1000000}, &runaway);
  EXPECT_EQ(runaway.size(), 32u);
}

TEST(EvdevInputTest, AltAndKeysWhileAltIsHeldAreSystemKeys) {
  bool alt = false;
  EXPECT_EQ(CapturedKeyMessage(65, false, &alt), kKeyMessageDown);
  EXPECT_EQ(CapturedKeyMessage(164, false, &alt), kKeyMessageSystemDown);
  EXPECT_EQ(CapturedKeyMessage(9, false, &alt), kKeyMessageSystemDown);
  EXPECT_EQ(CapturedKeyMessage(9, true, &alt), kKeyMessageSystemUp);
  EXPECT_EQ(CapturedKeyMessage(164, true, &alt), kKeyMessageSystemUp);
  EXPECT_EQ(CapturedKeyMessage(9, false, &alt), kKeyMessageDown);
}

// A folder without readable input nodes (here a plain file named like one):
// the recorder says it cannot record instead of recording nothing.
TEST(EvdevInputTest, RecorderRefusesWhenNoNodeCanBeRead) {
  char dir[] = "/tmp/keltrane-evdev-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string fake = std::string(dir) + "/event0";
  std::FILE* file = std::fopen(fake.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("not a device", file);
  std::fclose(file);
  EvdevInputHub hub(nullptr, dir);
  std::unique_ptr<RawInputSource> recorder = hub.MakeRecorder();
  EXPECT_FALSE(recorder->RegisterRecorder());
  EXPECT_FALSE(recorder->IsRegistered());
  EXPECT_EQ(recorder->ConnectionFd(), -1);
  EXPECT_TRUE(hub.OpenNodes().empty());
  std::unique_ptr<KeyboardGrab> grab = hub.MakeGrab();
  EXPECT_FALSE(grab->Take());
  grab->Release();
  std::remove(fake.c_str());
  rmdir(dir);
}

// The node scan both the key filter and the input hub use: new "event" nodes in order, none that is open or known
// to be another device's, and a vanished node forgotten (its name may come back for another device).
TEST(EvdevInputTest, TheNodeScanListsNewEventNodesAndForgetsVanishedOnes) {
  char dir[] = "/tmp/keltrane-evdev-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = dir;
  for (const char* name : {"event2", "event10", "event1", "event3", "mouse0", "js0"})
    std::fclose(std::fopen((folder + "/" + name).c_str(), "w"));
  std::set<std::string> others = {folder + "/event1", folder + "/event7"};
  const auto isOpen = [&](const std::string& path) { return path == folder + "/event2"; };
  EXPECT_EQ(EventNodesToOpen(folder, others, isOpen),
            (std::vector<std::string>{folder + "/event10", folder + "/event3"}));
  EXPECT_EQ(others, (std::set<std::string>{folder + "/event1"}));
  for (const char* name : {"event2", "event10", "event1", "event3", "mouse0", "js0"})
    std::remove((folder + "/" + name).c_str());
  rmdir(dir);
  // A folder that is gone lists nothing and forgets every node.
  EXPECT_TRUE(EventNodesToOpen(folder, others, isOpen).empty());
  EXPECT_TRUE(others.empty());
}

}  // namespace
}  // namespace keltrane::host
