// The key capture hook's X11 grab against a real X server: captured keys reach
// the subscriber and no other window; after Uninstall keys reach other
// programs; when another program holds the keyboard, the recorder still sees keys.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <linux/input-event-codes.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "host/KeyCaptureHook.h"
#include "host/RawInputRecorder.h"

namespace keltrane::host {
namespace {

class Recorder : public CaptureSubscriber {
 public:
  std::uintptr_t WindowId() const override { return 1; }
  bool WindowExists() const override { return true; }
  long OnCaptureMessage(unsigned, unsigned keyMessage, const CapturedKey& key) override {
    keys.emplace_back(keyMessage, key.record.virtualKey);
    return 1;
  }
  std::vector<std::pair<unsigned, int>> keys;
};

// Another program: its own connection and a focused window that takes keys.
struct OtherProgram {
  Display* display = XOpenDisplay(nullptr);
  Window window = 0;
  OtherProgram() {
    if (display == nullptr) return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
    XMapWindow(display, window);
    XSync(display, False);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
  }
  ~OtherProgram() {
    if (display == nullptr) return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  void Tap(int evdev, bool press) {
    XTestFakeKeyEvent(display, static_cast<unsigned>(evdev + 8), press ? True : False, CurrentTime);
    XSync(display, False);
  }
  // Key presses the window received within `ms`.
  int KeyPresses(int ms) {
    int presses = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) ++presses;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return presses;
  }
};

void DispatchFor(KeyCaptureHook& hook, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    pollfd fd{hook.ConnectionFd(), POLLIN, 0};
    poll(&fd, 1, 20);
    hook.Dispatch();
  }
}

bool HaveDisplay() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr && *name != '\0';
}

TEST(KeyCaptureGrabTest, AltTabWhileCapturingReachesNoOtherWindow) {
  if (!HaveDisplay()) GTEST_SKIP() << "DISPLAY is not set";
  OtherProgram other;
  ASSERT_NE(other.display, nullptr);
  KeyCaptureHook hook(MakeXKeyboardGrab());
  auto recorder = std::make_shared<Recorder>();
  hook.Subscribe(recorder);
  ASSERT_TRUE(hook.IsGrabbing());

  other.Tap(KEY_LEFTALT, true);
  other.Tap(KEY_TAB, true);
  other.Tap(KEY_TAB, false);
  other.Tap(KEY_LEFTALT, false);
  DispatchFor(hook, 300);
  const std::vector<std::pair<unsigned, int>> expected = {
      {kKeyMessageSystemDown, 164}, {kKeyMessageSystemDown, 9}, {kKeyMessageSystemUp, 9}, {kKeyMessageSystemUp, 164}};
  EXPECT_EQ(recorder->keys, expected);
  EXPECT_EQ(other.KeyPresses(100), 0);

  hook.Uninstall();
  other.Tap(KEY_A, true);
  other.Tap(KEY_A, false);
  EXPECT_EQ(other.KeyPresses(300), 1) << "after Uninstall keys reach other programs";
}

TEST(KeyCaptureGrabTest, RefusedGrabLeavesRecordingToTheRecorder) {
  if (!HaveDisplay()) GTEST_SKIP() << "DISPLAY is not set";
  OtherProgram other;
  ASSERT_NE(other.display, nullptr);
  ASSERT_EQ(XGrabKeyboard(other.display, other.window, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
  XSync(other.display, False);

  RawInputRecorder raw;
  ASSERT_TRUE(raw.RegisterRecorder());
  KeyCaptureHook hook(MakeXKeyboardGrab());
  hook.Subscribe(std::make_shared<Recorder>());
  EXPECT_TRUE(hook.IsInstalled());
  EXPECT_FALSE(hook.IsGrabbing());

  other.Tap(KEY_B, true);
  other.Tap(KEY_B, false);
  std::vector<RawInput> inputs;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (inputs.size() < 2 && std::chrono::steady_clock::now() < end) {
    if (raw.WaitForInput(100)) raw.ReadPending(&inputs);
  }
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].type, RawInputType::kKeyboard);
  EXPECT_EQ(inputs[0].detail, KEY_B + 8);
  EXPECT_TRUE(inputs[1].released);
  XUngrabKeyboard(other.display, CurrentTime);
  XSync(other.display, False);
}

}  // namespace
}  // namespace keltrane::host
