// The device-type boundaries: which command set a type speaks and which
// features run for it.
#include "model/DeviceType.h"

#include <gtest/gtest.h>

using namespace keltrane;

TEST(DeviceType, RangesAtEveryBoundary) {
  struct Case {
    int type;
    CommandSet set;
    bool hostLighting;
    bool reconciles;
    bool setBLight;
  } cases[] = {
      {-1, CommandSet::A, true, false, false},      {0, CommandSet::A, true, false, false},
      {150, CommandSet::A, true, false, false},     {199, CommandSet::A, true, false, false},
      {200, CommandSet::A, false, true, true},      {201, CommandSet::B, false, true, true},
      {299, CommandSet::B, false, true, true},      {300, CommandSet::None, false, true, false},
      {301, CommandSet::None, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandSetOf(c.type), c.set) << c.type;
    EXPECT_EQ(HasHostDrivenLighting(c.type), c.hostLighting) << c.type;
    EXPECT_EQ(ReconcilesMacroSlots(c.type), c.reconciles) << c.type;
    EXPECT_EQ(HasSetBLightSettings(c.type), c.setBLight) << c.type;
  }
}
