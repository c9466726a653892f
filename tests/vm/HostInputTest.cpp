// The virtual input device and the key filter engine on a real kernel: events
// are read back from the evdev nodes of the uinput devices they make.
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/EvdevKeyFilter.h"
#include "host/VHidev.h"
#include "sim/UhidKeyboard.h"
#include "tests/vm/EvdevNodes.h"
#include "tests/vm/VmTestSupport.h"

namespace keltrane::host {
namespace {

using vmtest::Keys;
using vmtest::NodeEndingWith;
using vmtest::NodeNamed;
using vmtest::NodeReader;
using vmtest::SourceKeyboard;

TEST(VirtualDeviceInGuest, KeysButtonsAndMediaKeysComeOutOfItsNode) {
  KELTRANE_REQUIRE_GUEST();
  std::vector<std::unique_ptr<VirtualInputOutput>> outputs;
  outputs.push_back(MakeUinputOutput());
  std::string lines;
  VHidev device(std::move(outputs), [&](const std::string& t) { lines += t; });
  ASSERT_TRUE(device.FindVirtualDevice()) << lines;
  std::string path;
  ASSERT_TRUE(vmtest::WaitFor([&] { return !(path = NodeNamed("vhidev")).empty(); }));
  NodeReader reader(path);
  ASSERT_TRUE(reader.ok());
  device.SetKey(0xE0, true);  // left Ctrl
  device.SetKey(4, true);     // A
  device.SetKey(4, false);
  for (int bit = 0; bit < 5; ++bit) device.SetMouseButton(bit, true);
  device.SetConsumer(0x0E2, true);  // mute
  device.SetConsumer(0x0E2, false);
  device.ReleaseAll();
  const Keys expected = {{KEY_LEFTCTRL, 1}, {KEY_A, 1},      {KEY_A, 0},        {BTN_LEFT, 1},
                         {BTN_RIGHT, 1},    {BTN_MIDDLE, 1}, {BTN_SIDE, 1},     {BTN_EXTRA, 1},
                         {KEY_MUTE, 1},     {KEY_MUTE, 0},   {KEY_LEFTCTRL, 0}, {BTN_LEFT, 0},
                         {BTN_RIGHT, 0},    {BTN_MIDDLE, 0}, {BTN_SIDE, 0},     {BTN_EXTRA, 0}};
  EXPECT_EQ(reader.Keys(expected.size()), expected);
}

using vmtest::TableWith;

TEST(KeyFilterInGuest, TableKeysAreReportedAndOthersPassThroughTheCloneInOrder) {
  KELTRANE_REQUIRE_GUEST();
  SourceKeyboard source;
  ASSERT_FALSE(source.path.empty());
  ASSERT_TRUE(vmtest::WaitFor([&] { return access(source.path.c_str(), R_OK) == 0; }));
  EvdevKeyFilter filter;
  const KeyTable table = TableWith(4);  // usage 4: A
  ASSERT_TRUE(filter.SetKeyTable(table.data(), table.size()));
  ASSERT_TRUE(filter.CommitTable());
  ASSERT_TRUE(filter.Activate());
  EXPECT_EQ(filter.HeldNodes(), std::vector<std::string>{source.path});
  std::string clonePath;
  ASSERT_TRUE(vmtest::WaitFor([&] { return !(clonePath = NodeNamed("catalogue keyboard (filtered)")).empty(); }));
  NodeReader clone(clonePath);
  NodeReader plain(source.path);  // a grabbed node shows its events to nobody else
  ASSERT_TRUE(clone.ok());

  source.Key(KEY_B, 1);
  source.Key(KEY_A, 1);
  source.Key(KEY_B, 0);
  source.Key(KEY_A, 0);
  source.Key(KEY_C, 1);
  source.Key(KEY_C, 0);
  EXPECT_EQ(clone.Keys(4), (Keys{{KEY_B, 1}, {KEY_B, 0}, {KEY_C, 1}, {KEY_C, 0}}));
  KeyEvent event;
  ASSERT_EQ(filter.WaitKeyEvent(&event), WaitResult::kEvent);
  EXPECT_EQ(event, (KeyEvent{4, 0, true}));
  ASSERT_EQ(filter.WaitKeyEvent(&event), WaitResult::kEvent);
  EXPECT_EQ(event, (KeyEvent{4, 0, false}));
  EXPECT_TRUE(plain.Keys(1, 200).empty());

  const int fd = open(source.path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ioctl(fd, EVIOCGRAB, 1), -1) << "the filter holds the grab";
  close(fd);
}

TEST(KeyFilterInGuest, TheEmulatedKeyboardOnUhidIsGrabbedReportedAndPassedThrough) {
  KELTRANE_REQUIRE_GUEST();
  sim::UhidKeyboard uhid(std::make_shared<sim::EmulatedKeyboard>());
  ASSERT_TRUE(uhid.Plug()) << uhid.LastError();
  EvdevKeyFilter filter;
  const KeyTable table = TableWith(4);  // usage 4: A
  ASSERT_TRUE(filter.SetKeyTable(table.data(), table.size()));
  ASSERT_TRUE(filter.CommitTable());
  // The kernel makes the keyboard's nodes a moment after the plug.
  ASSERT_TRUE(vmtest::WaitFor([&] {
    filter.Activate();
    return !NodeEndingWith(" (filtered)", KEY_B).empty();
  }));
  NodeReader clone(NodeEndingWith(" (filtered)", KEY_B));
  ASSERT_TRUE(clone.ok());
  ASSERT_TRUE(uhid.PressKey(5));  // B
  ASSERT_TRUE(uhid.PressKey(4));  // A
  ASSERT_TRUE(uhid.ReleaseKey(5));
  ASSERT_TRUE(uhid.ReleaseKey(4));
  ASSERT_TRUE(uhid.PressKey(6));  // C
  ASSERT_TRUE(uhid.ReleaseKey(6));
  EXPECT_EQ(clone.Keys(4), (Keys{{KEY_B, 1}, {KEY_B, 0}, {KEY_C, 1}, {KEY_C, 0}}));
  KeyEvent event;
  ASSERT_EQ(filter.WaitKeyEvent(&event), WaitResult::kEvent);
  EXPECT_EQ(event, (KeyEvent{4, 0, true}));
  ASSERT_EQ(filter.WaitKeyEvent(&event), WaitResult::kEvent);
  EXPECT_EQ(event, (KeyEvent{4, 0, false}));
  uhid.Unplug();
  // The nodes went away: their clones go too, and waits fail at once again.
  EXPECT_TRUE(vmtest::WaitFor([] { return NodeEndingWith(" (filtered)", KEY_B).empty(); }));
  EXPECT_TRUE(vmtest::WaitFor([&] { return filter.HeldNodes().empty(); }));
  EXPECT_EQ(filter.WaitKeyEvent(&event), WaitResult::kFailed);
}

TEST(KeyFilterInGuest, TheKeyboardsRepeatsPassOnceAndTheCloneAddsNone) {
  KELTRANE_REQUIRE_GUEST();
  SourceKeyboard source(true);
  ASSERT_FALSE(source.path.empty());
  ASSERT_TRUE(vmtest::WaitFor([&] { return access(source.path.c_str(), R_OK) == 0; }));
  EvdevKeyFilter filter;
  ASSERT_TRUE(filter.Activate());
  std::string clonePath;
  ASSERT_TRUE(vmtest::WaitFor([&] { return !(clonePath = NodeNamed("catalogue keyboard (filtered)")).empty(); }));
  {
    const int fd = open(clonePath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    libevdev* dev = nullptr;
    ASSERT_EQ(libevdev_new_from_fd(fd, &dev), 0);
    EXPECT_FALSE(libevdev_has_event_type(dev, EV_REP)) << "the clone would repeat on its own as well";
    libevdev_free(dev);
    close(fd);
  }
  NodeReader clone(clonePath);
  source.Key(KEY_B, 1);
  usleep(700 * 1000);
  source.Key(KEY_B, 0);
  const Keys keys = clone.Keys(200, 1000);
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys.front(), (std::pair<int, int>{KEY_B, 1}));
  EXPECT_EQ(keys.back(), (std::pair<int, int>{KEY_B, 0}));
  for (std::size_t i = 1; i + 1 < keys.size(); ++i) EXPECT_EQ(keys[i], (std::pair<int, int>{KEY_B, 2})) << i;
}

TEST(KeyFilterInGuest, KillingTheEngineWithAKeyHeldLeavesNothingStuck) {
  KELTRANE_REQUIRE_GUEST();
  SourceKeyboard source;
  ASSERT_FALSE(source.path.empty());
  ASSERT_TRUE(vmtest::WaitFor([&] { return access(source.path.c_str(), R_OK) == 0; }));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    EvdevKeyFilter filter;
    const char ok = filter.Activate() ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    ::pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  std::string clonePath;
  ASSERT_TRUE(vmtest::WaitFor([&] { return !(clonePath = NodeNamed("catalogue keyboard (filtered)")).empty(); }));
  NodeReader clone(clonePath);
  source.Key(KEY_B, 1);
  EXPECT_EQ(clone.Keys(1), (Keys{{KEY_B, 1}}));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // The clone goes away with the process, so its readers drop the held key;
  // it sends no further press on the way.
  for (const auto& [code, value] : clone.Keys(2, 1000)) EXPECT_EQ(value, 0) << code;
  EXPECT_TRUE(vmtest::WaitFor([] { return NodeNamed("catalogue keyboard (filtered)").empty(); }));
  // The grab died with the process: the keyboard's own node works again.
  NodeReader plain(source.path);
  source.Key(KEY_B, 0);
  source.Key(KEY_C, 1);
  EXPECT_EQ(plain.Keys(2), (Keys{{KEY_B, 0}, {KEY_C, 1}}));
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace keltrane::host
