// Recording and key capture from the kernel's input nodes, as a Wayland session
// uses them: uinput devices play keys and buttons, the hub reads them directly
// or through the key filter that holds the keyboard.
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/EvdevInput.h"
#include "host/EvdevKeyFilter.h"
#include "tests/host/RecordingSequence.h"
#include "tests/vm/EvdevNodes.h"
#include "tests/vm/VmTestSupport.h"

namespace keltrane::host {
namespace {

using vmtest::Keys;
using vmtest::NodeNamed;
using vmtest::NodeReader;
using vmtest::SourceKeyboard;

// A mouse with the usual five buttons and both wheels; not a catalogue device.
struct SourceMouse {
  libevdev_uinput* uinput = nullptr;
  std::string path;
  SourceMouse() {
    libevdev* dev = libevdev_new();
    libevdev_set_name(dev, "test mouse");
    libevdev_set_id_bustype(dev, BUS_USB);
    libevdev_set_id_vendor(dev, 0x1234);
    libevdev_set_id_product(dev, 0x0001);
    for (int code = BTN_LEFT; code <= BTN_EXTRA; ++code) libevdev_enable_event_code(dev, EV_KEY, code, nullptr);
    for (int code : {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL}) libevdev_enable_event_code(dev, EV_REL, code, nullptr);
    libevdev_uinput_create_from_device(dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput);
    libevdev_free(dev);
    if (uinput != nullptr && libevdev_uinput_get_devnode(uinput) != nullptr) path = libevdev_uinput_get_devnode(uinput);
  }
  ~SourceMouse() {
    if (uinput != nullptr) libevdev_uinput_destroy(uinput);
  }
  void Event(int type, int code, int value) {
    libevdev_uinput_write_event(uinput, type, code, value);
    libevdev_uinput_write_event(uinput, EV_SYN, SYN_REPORT, 0);
  }
};

// Plays the shared sequence: keys on the keyboard, buttons and wheel on the mouse.
void PlaySequence(SourceKeyboard& keyboard, SourceMouse& mouse) {
  for (const testing::SequenceInput& input : testing::RecordingSequence()) {
    if (input.type == EV_KEY && !IsButtonCode(input.code))
      keyboard.Key(input.code, input.value);
    else
      mouse.Event(input.type, input.code, input.value);
  }
}

std::vector<RawInput> Collect(RawInputSource& recorder, std::size_t count) {
  std::vector<RawInput> inputs;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (inputs.size() < count && std::chrono::steady_clock::now() < end) {
    if (recorder.WaitForInput(100)) recorder.ReadPending(&inputs);
  }
  return inputs;
}

std::vector<std::pair<unsigned, int>> CollectKeys(KeyboardGrab& grab, std::size_t count) {
  std::vector<std::pair<unsigned, int>> keys;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (keys.size() < count && std::chrono::steady_clock::now() < end) {
    pollfd p{grab.ConnectionFd(), POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    std::vector<std::pair<unsigned, CapturedKey>> read;
    grab.ReadKeys(&read);
    for (const auto& [message, key] : read) keys.emplace_back(message, key.record.virtualKey);
  }
  return keys;
}

bool Opened(const EvdevInputHub& hub, const std::string& path) {
  const std::vector<std::string> nodes = hub.OpenNodes();
  return std::find(nodes.begin(), nodes.end(), path) != nodes.end();
}

using vmtest::TableWith;

// Alt+Tab pressed and released, as the capture hands it to the window.
const std::vector<std::pair<unsigned, int>> kCapturedAltTab = {
    {kKeyMessageSystemDown, 164}, {kKeyMessageSystemDown, 9}, {kKeyMessageSystemUp, 9}, {kKeyMessageSystemUp, 164}};

TEST(EvdevRecorderInGuest, RecordsTheSharedSequenceFromTheKeyboardAndAMouse) {
  KELTRANE_REQUIRE_GUEST();
  SourceKeyboard keyboard;
  SourceMouse mouse;
  ASSERT_FALSE(keyboard.path.empty());
  ASSERT_FALSE(mouse.path.empty());
  EvdevInputHub hub(nullptr);
  std::unique_ptr<RawInputSource> recorder = hub.MakeRecorder();
  ASSERT_TRUE(recorder->RegisterRecorder());
  ASSERT_GE(recorder->ConnectionFd(), 0);
  ASSERT_TRUE(vmtest::WaitFor([&] { return Opened(hub, keyboard.path) && Opened(hub, mouse.path); }));

  PlaySequence(keyboard, mouse);
  EXPECT_EQ(testing::DecodeAll(Collect(*recorder, testing::RecordedSequence().size())), testing::RecordedSequence());

  // Unregistered, the hub closes the nodes and records nothing more.
  recorder->Unregister();
  EXPECT_EQ(recorder->ConnectionFd(), -1);
  EXPECT_TRUE(hub.OpenNodes().empty());
  keyboard.Key(KEY_B, 1);
  keyboard.Key(KEY_B, 0);
  std::vector<RawInput> after;
  recorder->ReadPending(&after);
  EXPECT_TRUE(after.empty());
}

TEST(EvdevRecorderInGuest, KeysOfTheFilteredKeyboardComeThroughTheFilter) {
  KELTRANE_REQUIRE_GUEST();
  SourceKeyboard keyboard;
  ASSERT_FALSE(keyboard.path.empty());
  ASSERT_TRUE(vmtest::WaitFor([&] { return access(keyboard.path.c_str(), R_OK) == 0; }));
  EvdevKeyFilter filter;
  const KeyTable table = TableWith(0x45);  // F12, not played here
  ASSERT_TRUE(filter.SetKeyTable(table.data(), table.size()));
  ASSERT_TRUE(filter.CommitTable());
  ASSERT_TRUE(filter.Activate());
  std::string clonePath;
  ASSERT_TRUE(vmtest::WaitFor([&] { return !(clonePath = NodeNamed("catalogue keyboard (filtered)")).empty(); }));
  NodeReader clone(clonePath);

  EvdevInputHub hub(&filter);
  std::unique_ptr<RawInputSource> recorder = hub.MakeRecorder();
  ASSERT_TRUE(recorder->RegisterRecorder());
  keyboard.Key(KEY_A, 1);
  keyboard.Key(KEY_A, 0);
  const std::vector<RecordedEvent> expected = {{kRecordedKeyboard, 0, 65, "A"}, {kRecordedKeyboard, 1, 65, "A"}};
  EXPECT_EQ(testing::DecodeAll(Collect(*recorder, 2)), expected);
  // Recording does not keep keys from the desktop.
  EXPECT_EQ(clone.Keys(2), (Keys{{KEY_A, 1}, {KEY_A, 0}}));
}

TEST(EvdevRecorderInGuest, CaptureKeepsKeysFromTheDesktopThroughTheFilter) {
  KELTRANE_REQUIRE_GUEST();
  SourceKeyboard keyboard;
  ASSERT_FALSE(keyboard.path.empty());
  ASSERT_TRUE(vmtest::WaitFor([&] { return access(keyboard.path.c_str(), R_OK) == 0; }));
  EvdevKeyFilter filter;
  const KeyTable table = TableWith(0x45);
  ASSERT_TRUE(filter.SetKeyTable(table.data(), table.size()));
  ASSERT_TRUE(filter.CommitTable());
  ASSERT_TRUE(filter.Activate());
  std::string clonePath;
  ASSERT_TRUE(vmtest::WaitFor([&] { return !(clonePath = NodeNamed("catalogue keyboard (filtered)")).empty(); }));
  NodeReader clone(clonePath);

  EvdevInputHub hub(&filter);
  std::unique_ptr<RawInputSource> recorder = hub.MakeRecorder();
  ASSERT_TRUE(recorder->RegisterRecorder());
  std::unique_ptr<KeyboardGrab> grab = hub.MakeGrab();
  keyboard.Key(KEY_C, 1);  // held down before the capture starts
  ASSERT_EQ(clone.Keys(1), (Keys{{KEY_C, 1}}));
  ASSERT_TRUE(grab->Take());
  keyboard.Key(KEY_LEFTALT, 1);
  keyboard.Key(KEY_TAB, 1);
  keyboard.Key(KEY_TAB, 0);
  keyboard.Key(KEY_LEFTALT, 0);
  keyboard.Key(KEY_C, 0);
  // The capture sees every key, the release of the key held before it too.
  std::vector<std::pair<unsigned, int>> expected = kCapturedAltTab;
  expected.emplace_back(kKeyMessageUp, 67);
  EXPECT_EQ(CollectKeys(*grab, expected.size()), expected);
  // The desktop sees only the release of the key it saw pressed, never Alt+Tab.
  EXPECT_EQ(clone.Keys(1), (Keys{{KEY_C, 0}}));
  EXPECT_TRUE(clone.Keys(1, 300).empty());
  // The recorder still sees every key while the capture holds them.
  EXPECT_EQ(Collect(*recorder, 6).size(), 6u);

  grab->Release();
  keyboard.Key(KEY_B, 1);
  keyboard.Key(KEY_B, 0);
  EXPECT_EQ(clone.Keys(2), (Keys{{KEY_B, 1}, {KEY_B, 0}}));
}

TEST(EvdevRecorderInGuest, CaptureGrabsAKeyboardNoFilterHolds) {
  KELTRANE_REQUIRE_GUEST();
  SourceKeyboard keyboard;
  ASSERT_FALSE(keyboard.path.empty());
  ASSERT_TRUE(vmtest::WaitFor([&] { return access(keyboard.path.c_str(), R_OK) == 0; }));
  NodeReader desktop(keyboard.path);  // another reader, as the compositor is
  EvdevInputHub hub(nullptr);
  std::unique_ptr<KeyboardGrab> grab = hub.MakeGrab();
  ASSERT_TRUE(grab->Take());
  ASSERT_TRUE(Opened(hub, keyboard.path));
  keyboard.Key(KEY_LEFTALT, 1);
  keyboard.Key(KEY_TAB, 1);
  keyboard.Key(KEY_TAB, 2);  // the kernel's repeat of a held key: not captured again
  keyboard.Key(KEY_TAB, 0);
  keyboard.Key(KEY_LEFTALT, 0);
  EXPECT_EQ(CollectKeys(*grab, 4), kCapturedAltTab);
  EXPECT_TRUE(desktop.Keys(1, 300).empty());

  grab->Release();
  keyboard.Key(KEY_B, 1);
  keyboard.Key(KEY_B, 0);
  EXPECT_EQ(desktop.Keys(2), (Keys{{KEY_B, 1}, {KEY_B, 0}}));
}

}  // namespace
}  // namespace keltrane::host
