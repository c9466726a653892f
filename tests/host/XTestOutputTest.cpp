// The virtual device's XTest output against a real X server: keys and buttons
// it presses are down in the server's state, and released again.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <linux/input-event-codes.h>

#include <cstdlib>

#include "host/VHidev.h"

namespace keltrane::host {
namespace {

bool KeyDown(Display* display, int evdevCode) {
  char keys[32];
  XQueryKeymap(display, keys);
  const int keycode = evdevCode + 8;
  return (keys[keycode / 8] >> (keycode % 8)) & 1;
}

unsigned ButtonMask(Display* display) {
  Window root, child;
  int rx, ry, wx, wy;
  unsigned mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return mask & (Button1Mask | Button2Mask | Button3Mask);
}

TEST(XTestOutputTest, KeysAndButtonsReachTheServerAndAreReleased) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') GTEST_SKIP() << "DISPLAY is not set";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  std::vector<std::unique_ptr<VirtualInputOutput>> outputs;
  outputs.push_back(MakeXTestOutput());
  VHidev device(std::move(outputs), nullptr);
  ASSERT_TRUE(device.FindVirtualDevice());

  device.SetKey(4, true);          // A
  device.SetKey(0xE1, true);       // left Shift
  device.SetMouseButton(1, true);  // right
  XSync(display, False);
  EXPECT_TRUE(KeyDown(display, KEY_A));
  EXPECT_TRUE(KeyDown(display, KEY_LEFTSHIFT));
  EXPECT_EQ(ButtonMask(display), static_cast<unsigned>(Button3Mask));

  device.SetKey(4, false);
  XSync(display, False);
  EXPECT_FALSE(KeyDown(display, KEY_A));
  EXPECT_TRUE(KeyDown(display, KEY_LEFTSHIFT));

  device.ReleaseAll();
  XSync(display, False);
  EXPECT_FALSE(KeyDown(display, KEY_LEFTSHIFT));
  EXPECT_EQ(ButtonMask(display), 0u);

  // Closing lets go of whatever is still down.
  device.SetKey(5, true);
  device.Close();
  XSync(display, False);
  EXPECT_FALSE(KeyDown(display, KEY_B));
  XCloseDisplay(display);
}

}  // namespace
}  // namespace keltrane::host
