// The XTest backend of the virtual device: reports become faked key and button
// events on the X display.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <errno.h>

#include "host/KeyUsage.h"
#include "host/VirtualInput.h"
#include "platform/KeyCodeTable.h"

namespace keltrane::host {

namespace {

// X button numbers of mouse part bits 0..4: left, right, middle, back, forward.
constexpr unsigned kXButtons[kVHidevMouseButtons] = {1, 3, 2, 8, 9};

class XTestOutput : public VirtualInputOutput {
 public:
  ~XTestOutput() override { Close(); }

  bool Open(int* error) override {
    if (m_display != nullptr) return true;
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
      if (display != nullptr) XCloseDisplay(display);
      if (error != nullptr) *error = ENODEV;
      return false;
    }
    m_display = display;
    return true;
  }

  void Close() override {
    if (m_display == nullptr) return;
    std::vector<VHidevChange> changes;
    m_decoder.ReleaseAll(&changes);
    Emit(changes);
    XCloseDisplay(m_display);
    m_display = nullptr;
  }

  bool IsOpen() const override { return m_display != nullptr; }

  bool WriteReport(const VHidevReport& report) override {
    if (m_display == nullptr) return false;
    std::vector<VHidevChange> changes;
    m_decoder.Apply(report, &changes);
    return Emit(changes);
  }

 private:
  bool Emit(const std::vector<VHidevChange>& changes) {
    for (const VHidevChange& change : changes) {
      if (change.kind == VHidevChange::kMouseButton) {
        XTestFakeButtonEvent(m_display, kXButtons[change.code], change.pressed, CurrentTime);
        continue;
      }
      const int code =
          change.kind == VHidevChange::kKey ? EvdevOfKeyboardUsage(change.code) : EvdevOfConsumerUsage(change.code);
      const int keycode = code + platform::kXKeycodeOffset;
      if (code == 0 || keycode > 255) continue;
      XTestFakeKeyEvent(m_display, static_cast<unsigned>(keycode), change.pressed, CurrentTime);
    }
    // A round trip, so the events are in the server before the next report.
    XSync(m_display, False);
    return true;
  }

  Display* m_display = nullptr;
  VHidevDecoder m_decoder;
};

}  // namespace

std::unique_ptr<VirtualInputOutput> MakeXTestOutput() { return std::make_unique<XTestOutput>(); }

}  // namespace keltrane::host
