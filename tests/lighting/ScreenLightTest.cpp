// Screen colour sync on a private X server of the test's own (so that windows of other tests cannot cover the
// picture): a four-colour screen shrunk into the grid, the grid's colours through the live lighting frame onto the
// emulated keyboard, and no display.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "device/KeyboardOperations.h"
#include "lighting/LiveLighting.h"
#include "lighting/ScreenLight.h"
#include "tests/device/FakeKeyboard.h"
#include "tests/device/SimRig.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace keltrane::lighting {
namespace {

using namespace std::chrono_literals;

int Channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

void ExpectNear(std::uint32_t actual, std::uint32_t expected, const char* where) {
  for (int shift : {0, 8, 16}) EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), 3) << where;
}

// An Xvfb of 640 x 360 on a display number it picks itself (-displayfd), ended with the object.
class PrivateServer {
 public:
  PrivateServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x360x24", "-noreset", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) m_name = ":" + number;
  }
  ~PrivateServer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& Name() const { return m_name; }

 private:
  pid_t m_pid = -1;
  std::string m_name;
};

// A window covering the whole screen in four quadrants: red, green (top), blue, white (bottom).
class FourColourScreen {
 public:
  explicit FourColourScreen(const std::string& name) {
    m_display = XOpenDisplay(name.c_str());
    if (!m_display) return;
    int screen = DefaultScreen(m_display);
    m_width = DisplayWidth(m_display, screen);
    m_height = DisplayHeight(m_display, screen);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, m_width, m_height, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(m_display, m_window);
    XSync(m_display, False);
    std::this_thread::sleep_for(100ms);
    GC gc = XCreateGC(m_display, m_window, 0, nullptr);
    const unsigned long colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};  // X pixels are 0xRRGGBB
    for (int q = 0; q < 4; ++q) {
      XSetForeground(m_display, gc, colours[q]);
      XFillRectangle(m_display, m_window, gc, (q % 2) * m_width / 2, (q / 2) * m_height / 2, m_width / 2, m_height / 2);
    }
    XFreeGC(m_display, gc);
    XSync(m_display, False);
  }
  ~FourColourScreen() {
    if (!m_display) return;
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
  }
  bool Ready() const { return m_display != nullptr; }

 private:
  Display* m_display = nullptr;
  ::Window m_window = 0;
  int m_width = 0;
  int m_height = 0;
};

TEST(ScreenLight, FourColourScreenFillsTheGrid) {
  PrivateServer server;
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  FourColourScreen screen(server.Name());
  ASSERT_TRUE(screen.Ready());
  ScreenLight light(server.Name());
  light.Start(21, 6);  // 21 columns: the last three repeat the colour before them
  light.Stop();
  ASSERT_TRUE(light.CaptureFrame());
  struct Case {
    int column, row;
    std::uint32_t colour;  // 0x00BBGGRR
  };
  const Case cases[] =
      {
          {0, 0, 0x0000FF},  {7, 1, 0x0000FF},  {10, 0, 0x00FF00}, {17, 1, 0x00FF00},
          {0, 3, 0xFF0000},  {7, 5, 0xFF0000},  {10, 4, 0xFFFFFF}, {17, 5, 0xFFFFFF},
          {18, 0, 0xFFFFFF}, {20, 2, 0xFFFFFF},  // beyond the 18 x 6 picture: the previous place's colour
      };
  for (const Case& c : cases) {
    std::string where = std::to_string(c.column) + "," + std::to_string(c.row);
    ExpectNear(light.Colour(c.column, c.row), c.colour, where.c_str());
  }
  EXPECT_EQ(light.Colour(21, 0), 0u);  // outside the matrix: never written
  EXPECT_EQ(light.Colour(-1, 0), 0u);
}

TEST(ScreenLight, ThreadFillsTheGridWhileEnabled) {
  PrivateServer server;
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  FourColourScreen screen(server.Name());
  ASSERT_TRUE(screen.Ready());
  ScreenLight light(server.Name());
  light.Start(18, 6);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(light.Colour(17, 5), 0u);  // disabled: no frame yet
  light.SetEnabled(true);
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (light.Colour(17, 5) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ExpectNear(light.Colour(17, 5), 0xFFFFFF, "17,5");
  light.Stop();
}

class ScreenPage : public LightPageState {
 public:
  bool LightPageShown() override { return true; }
  int LightFlags() override { return 0x400; }
};

// The main window's view as the live lighting frame sees it: keys 0..17 on matrix
// row 0, their live colours from the engines, the colours it was given kept per key.
class LiveView : public keltrane::testing::FakeHost {
 public:
  explicit LiveView(LiveLighting& live) : m_live(live) {}
  int MatrixAt(int row, int column) override { return row == 0 && column < 18 ? column : 255; }
  std::uint32_t LiveColour(int row, int column, bool screen) override { return m_live.LiveColour(row, column, screen); }
  void SetKeyColor(int key, std::uint32_t colour) override { m_colours[key] = colour; }
  std::vector<LiveKeyItem> GetKeyItems() override {
    std::vector<LiveKeyItem> items;
    for (auto [key, colour] : m_colours) items.push_back({key, colour});
    return items;
  }

 private:
  LiveLighting& m_live;
  std::map<int, std::uint32_t> m_colours;
};

// The whole path of a screen-synced frame: the screen thread's grid, read at the
// matrix places by the worker's live lighting frame, sent to the keyboard as its
// host-driven colours (left half red, right half green on the top row).
TEST(ScreenLight, LiveLightingFrameSendsTheScreenToTheKeyboard) {
  PrivateServer server;
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  FourColourScreen screen(server.Name());
  ASSERT_TRUE(screen.Ready());
  ScreenPage page;
  LiveLightingOptions options;
  options.display = server.Name();
  LiveLighting live(page, nullptr, options);
  live.Start(6, 18, false);
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (live.LiveColour(0, 17, true) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);

  keltrane::testing::SimRig rig;
  keltrane::testing::FakeKeyboardData data;
  auto keyboard = rig.Plug(keltrane::testing::K3Wired());
  rig.Open(150);
  LiveView view(live);
  view.type = 150;
  view.kind = rig.link.ConnectionKindOfCurrentType();
  KeyboardOperations operations{rig.link, data, view, view, view};
  operations.LiveLightingFrame(0x400);

  auto state = keyboard->State();
  EXPECT_EQ(state.framesShown, 1);
  for (int key : {0, 8, 9, 17}) {
    std::uint32_t sent = state.frame[key * 3] | state.frame[key * 3 + 1] << 8 | state.frame[key * 3 + 2] << 16;
    ExpectNear(sent, key < 9 ? 0x0000FF : 0x00FF00, ("key " + std::to_string(key)).c_str());
  }
}

TEST(ScreenLight, NoDisplayLeavesTheGrid) {
  ScreenLight light("unix:64999");
  light.Start(4, 2);
  light.Stop();
  EXPECT_FALSE(light.CaptureFrame());
  EXPECT_EQ(light.Colour(0, 0), 0u);
  light.Start(4, 2);
  light.SetEnabled(true);
  std::this_thread::sleep_for(50ms);
  light.Stop();  // returns although every frame fails
}

}  // namespace
}  // namespace keltrane::lighting
