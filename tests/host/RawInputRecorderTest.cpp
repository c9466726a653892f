// The macro recorder's raw input against a real X server: keys and buttons
// pressed while another program's window has the focus are recorded.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "host/RawInputRecorder.h"
#include "tests/host/RecordingSequence.h"

namespace keltrane::host {
namespace {

class FixedLayout : public platform::KeyNameSource {
 public:
  std::string KeyName(int virtualKey) const override { return virtualKey == 65 ? "A" : ""; }
};

// Reads raw input until `count` events arrived or two seconds passed.
std::vector<RawInput> Collect(RawInputRecorder& recorder, std::size_t count) {
  std::vector<RawInput> inputs;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (inputs.size() < count && std::chrono::steady_clock::now() < end) {
    if (recorder.WaitForInput(100)) recorder.ReadPending(&inputs);
  }
  return inputs;
}

TEST(RawInputRecorderTest, RecordsInputWhileAnotherWindowHasTheFocus) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') GTEST_SKIP() << "DISPLAY is not set";
  RawInputRecorder recorder;
  ASSERT_TRUE(recorder.RegisterRecorder());
  EXPECT_GE(recorder.ConnectionFd(), 0);

  // Another program: its own connection, a mapped window that takes the focus.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 50, 50, 0, 0, 0);
  XSelectInput(other, window, KeyPressMask | ExposureMask);
  XMapWindow(other, window);
  XSync(other, False);
  XSetInputFocus(other, window, RevertToParent, CurrentTime);
  XSync(other, False);

  const unsigned keycodeA = KEY_A + 8;
  XTestFakeKeyEvent(other, keycodeA, True, CurrentTime);
  XTestFakeKeyEvent(other, keycodeA, False, CurrentTime);
  XTestFakeButtonEvent(other, 3, True, CurrentTime);
  XTestFakeButtonEvent(other, 3, False, CurrentTime);
  XSync(other, False);

  const std::vector<RawInput> inputs = Collect(recorder, 4);
  ASSERT_EQ(inputs.size(), 4u);
  const FixedLayout layout;
  RecordedEvent event;
  const RecordedEvent expected[] = {
      {2, 0, 65, "A"}, {2, 1, 65, "A"}, {1, 0, 3, "mouse_right"}, {1, 1, 3, "mouse_right"}};
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    DecodeRawInput(inputs[i], layout, &event);
    EXPECT_EQ(event, expected[i]);
  }

  // After Unregister nothing more is read.
  recorder.Unregister();
  EXPECT_EQ(recorder.ConnectionFd(), -1);
  XTestFakeKeyEvent(other, keycodeA, True, CurrentTime);
  XTestFakeKeyEvent(other, keycodeA, False, CurrentTime);
  XSync(other, False);
  std::vector<RawInput> after;
  recorder.ReadPending(&after);
  EXPECT_TRUE(after.empty());
  XDestroyWindow(other, window);
  XCloseDisplay(other);
}

// The sequence the kernel recorder is checked with in the guest gives the same
// events here, played as X does from the same kernel events.
TEST(RawInputRecorderTest, RecordsTheSharedSequence) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') GTEST_SKIP() << "DISPLAY is not set";
  RawInputRecorder recorder;
  ASSERT_TRUE(recorder.RegisterRecorder());
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  for (const testing::SequenceInput& input : testing::RecordingSequence()) {
    if (input.type == EV_REL) {
      const unsigned button = input.value > 0 ? 4 : 5;
      XTestFakeButtonEvent(other, button, True, CurrentTime);
      XTestFakeButtonEvent(other, button, False, CurrentTime);
      continue;
    }
    const bool press = input.value != 0;
    if (input.code == BTN_RIGHT) {
      XTestFakeButtonEvent(other, 3, press, CurrentTime);
    } else if (input.code == BTN_SIDE) {
      XTestFakeButtonEvent(other, 8, press, CurrentTime);
    } else {
      XTestFakeKeyEvent(other, static_cast<unsigned>(input.code) + 8, press, CurrentTime);
    }
  }
  XSync(other, False);
  const std::vector<RawInput> inputs = Collect(recorder, testing::RecordedSequence().size());
  EXPECT_EQ(testing::DecodeAll(inputs), testing::RecordedSequence());
  XCloseDisplay(other);
}

TEST(RawInputRecorderTest, NoDisplayIsAFailureNotACrash) {
  RawInputRecorder recorder;
  EXPECT_FALSE(recorder.RegisterRecorder(":4711"));
  EXPECT_FALSE(recorder.IsRegistered());
  EXPECT_FALSE(recorder.WaitForInput(0));
  std::vector<RawInput> inputs;
  recorder.ReadPending(&inputs);
  EXPECT_TRUE(inputs.empty());
}

}  // namespace
}  // namespace keltrane::host
