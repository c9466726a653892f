// Recorder latency: from an XTest key press sent to the X server to the
// decoded recorded event, p50, p99 and max. Needs an X server (DISPLAY).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/RawInputRecorder.h"

namespace {

using Clock = std::chrono::steady_clock;

class NoNames : public keltrane::platform::KeyNameSource {
 public:
  std::string KeyName(int) const override { return {}; }
};

}  // namespace

int main() {
  using namespace keltrane::host;
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    std::printf("DISPLAY is not set; nothing measured\n");
    return 0;
  }
  RawInputRecorder recorder;
  Display* sender = XOpenDisplay(nullptr);
  if (sender == nullptr || !recorder.RegisterRecorder()) {
    std::printf("cannot open the display or register the recorder\n");
    return 1;
  }
  constexpr int kPresses = 500;
  const unsigned keycode = KEY_F13 + 8;
  const NoNames layout;
  std::vector<double> micros;
  std::vector<RawInput> inputs;
  for (int i = 0; i < kPresses; ++i) {
    for (const bool press : {true, false}) {
      inputs.clear();
      const Clock::time_point sent = Clock::now();
      XTestFakeKeyEvent(sender, keycode, press ? True : False, CurrentTime);
      XFlush(sender);
      RecordedEvent event;
      while (inputs.empty() && recorder.WaitForInput(1000)) recorder.ReadPending(&inputs);
      if (inputs.empty()) {
        std::printf("no event recorded\n");
        return 1;
      }
      DecodeRawInput(inputs.front(), layout, &event);
      if (press) micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
  }
  std::sort(micros.begin(), micros.end());
  std::printf("recorder  presses %4zu  p50 %8.1f us  p99 %8.1f us  max %8.1f us\n", micros.size(),
              micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back());
  XCloseDisplay(sender);
  return 0;
}
