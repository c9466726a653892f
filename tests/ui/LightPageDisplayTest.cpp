// The light page on the X server with the simulated keyboards: which settings each mode shows, the lighting and
// colour-table reports the keyboard receives for modes, sliders, the colour wheel, per-key colours of each custom
// slot and the music settings, the last colour of a wheel drag, the colour values, a store that refuses writes, and
// the live lighting with a tone played into the sound server and with a coloured window over the screen. Input goes
// through XTest; results are read from the lighting rows and from the emulated keyboard's state.
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/AppState.h"
#include "app/Language.h"
#include "device/ProtocolA.h"
#include "device/ProtocolB.h"
#include "device/ProtocolConstants.h"
#include "device/TaskCodes.h"
#include "lighting/LiveLighting.h"
#include "model/LanguageIds.h"
#include "model/LanguageKeys.h"
#include "model/Records.h"
#include "platform/Session.h"
#include "store/ProfileStore.h"
#include "tests/lighting/BareBus.h"
#include "ui/KeyboardDlg.h"
#include "ui/LightPage.h"
#include "ui/WaitDialog.h"

// Xlib last (in the fixture): its macros would break the headers above.
#include "MainWindowFixture.h"

using namespace LumoUI;
using keltrane::LightSetting;
namespace kui = keltrane::ui;
namespace task = keltrane::task;

namespace {

constexpr int kLightTab = 3;
constexpr int kKeyEsc = 0x29;
constexpr int kKeyF1 = 0x3A;
constexpr int kKeyA = 0x04;

// A 440 Hz sine (16-bit stereo, 44.1 kHz) played into the default sink of $PULSE_SERVER from its own thread until
// the object goes.
class TonePlayer {
 public:
  TonePlayer() : m_thread([this] { Run(); }) {}
  ~TonePlayer() {
    m_stop = true;
    m_thread.join();
  }
  bool Failed() const { return m_failed.load(); }

 private:
  void Run() {
    const pa_sample_spec spec{PA_SAMPLE_S16NE, 44100, 2};
    int error = 0;
    pa_simple* player =
        pa_simple_new(nullptr, "keltrane test", PA_STREAM_PLAYBACK, nullptr, "tone", &spec, nullptr, nullptr, &error);
    if (!player) {
      m_failed = true;
      return;
    }
    std::vector<std::int16_t> chunk(2 * 4410);  // 100 ms
    long n = 0;
    while (!m_stop) {
      for (std::size_t i = 0; i < chunk.size(); i += 2, ++n)
        chunk[i] = chunk[i + 1] = static_cast<std::int16_t>(16000.0 * std::sin(2.0 * M_PI * 440.0 * n / 44100.0));
      if (pa_simple_write(player, chunk.data(), chunk.size() * sizeof(std::int16_t), &error) < 0) {
        m_failed = true;
        break;
      }
    }
    pa_simple_free(player);
  }

  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_failed{false};
  std::thread m_thread;  // last: it runs on the fields above
};

bool NearColour(std::uint32_t a, std::uint32_t b, int tolerance = 4) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

std::set<UINT> Ids(std::initializer_list<std::pair<UINT, UINT>> ranges) {
  std::set<UINT> ids;
  for (auto [first, last] : ranges)
    for (UINT id = first; id <= last; ++id) ids.insert(id);
  return ids;
}

class LightPageDisplay : public ui_test::MainWindowFixture {
 protected:
  // The window on the light page, connected to the K7 Pro. With `setA` the page works as for the K3 TKL (type
  // 150, command set A): its layout is loaded as the catalogue loads it, and the emulated keyboard, which answers both
  // command sets, takes the set A reports.
  void OpenPage(bool setA = false) {
    OpenConnected();
    ASSERT_NE(Page(), nullptr);
    if (setA) {
      m_window->Session().LoadLayout(150);
      ASSERT_EQ(m_window->Layout().LayoutName(), "k3tkl");
    }
    // Fresh lighting rows from this keyboard's layout, no key colours, the music layer as first made.
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    ASSERT_EQ(Store().Execute("DELETE FROM t_light_data"), 0);
    ASSERT_EQ(Store().Execute("DELETE FROM t_key_light_data"), 0);
    Page()->Reload();
    keltrane::MusicLayer layer;
    ASSERT_TRUE(Store().GetMusicLayer(keltrane::kMusicLayerId, layer)) << "no music layer was made";
    layer.foreMode = 17;
    layer.foreAmplitude = 300;
    layer.backMode = 0;
    layer.backBrightness = 100;
    ASSERT_TRUE(Store().UpdateMusicLayer(layer));
    Page()->Reload();
    ASSERT_TRUE(Pump([&] { return List() && List()->GetItemCount() > 0 && Idle(); }))
        << "the mode list was never filled";
    auto* tabs = dynamic_cast<MTabCtrl*>(m_window->GetControl(kui::kIdTabs));
    ASSERT_NE(tabs, nullptr);
    CPoint tab = tabs->GetItemInfo(kLightTab)->rect.CenterPoint();
    m_window->ClientToScreen(&tab);
    Click(tab);
    ASSERT_TRUE(Pump([&] { return m_window->SelectedTab() == kLightTab; }));
    ASSERT_GT(View()->GetKeyItems().size(), 80u) << "the layout gave the preview no keys";
  }

  kui::LightPage* Page() { return dynamic_cast<kui::LightPage*>(m_window->PageAt(kLightTab)); }
  DListBox* List() { return dynamic_cast<DListBox*>(Page()->Control(kui::kIdLightModeList)); }
  KeyboardCtrl* View() { return Page()->Preview(); }
  keltrane::ProfileStore& Store() { return m_window->Store(); }
  keltrane::sim::EmulatedKeyboard& Keyboard() { return *s_sim->keyboard; }

  // No task queued or running for the page, no wait dialog.
  bool Idle() {
    return m_window->Session().Worker().PendingTasks() == 0 && !m_window->Wait().IsOpen() && !Page()->WriteOwed();
  }
  void Settle() {
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    Headless::PumpFor(150);  // the last task's reports
  }

  LightSetting Row(int mode) {
    LightSetting row;
    EXPECT_TRUE(Store().GetLightSetting(keltrane::kGlobalProfile, mode, row)) << "no row for mode " << mode;
    return row;
  }

  // Clicks the list row of `mode` and waits for the write it starts.
  void ChooseMode(int mode) {
    const int index = List()->FindItemData(mode);
    ASSERT_GE(index, 0) << "mode " << mode << " is not listed";
    const int height = List()->GetItemHeight();
    Click(ScreenOf(kui::kIdLightModeList, CPoint(120, index * height + height / 2)));
    ASSERT_TRUE(Pump([&] { return Page()->CurrentMode() == mode; })) << "mode " << mode << " was not chosen";
    Settle();
  }

  std::set<UINT> VisibleSettings() {
    std::set<UINT> ids;
    for (UINT id = 74; id <= 195; ++id)
      if (MControl* c = Page()->Control(id); c && c->IsVisible()) ids.insert(id);
    return ids;
  }

  // The set B lighting feature report of `row` on the wired link.
  static std::vector<std::uint8_t> WiredReport(const LightSetting& row) {
    const keltrane::FeatureReport f = keltrane::protoB::EncodeLightingWired(
        row.mode, row.brightness, row.speed, row.colorIndex, row.direction, row.configFunc, 0);
    return {f.begin(), f.end()};
  }
  std::vector<std::uint8_t> LastLightingFeature() {
    const auto f = Keyboard().State().lastLightingFeature;
    return {f.begin(), f.end()};
  }
  // The colour (0x00BBGGRR) of the last set A light parameter report.
  std::uint32_t KeyboardColourA() {
    const auto p = Keyboard().State().lightParamsA;
    return p[4] | (p[5] << 8) | (p[6] << 16);
  }

  CPoint ScreenPoint(CPoint client) {
    m_window->ClientToScreen(&client);
    return client;
  }
  CPoint KeyPoint(int code) {
    const CRect view = View()->GetRect();
    const CPoint offset = View()->GetPictureOffset();
    for (KEY_INFO* key : View()->GetKeyItems())
      if (static_cast<int>(key->keyValue) == code) {
        const CPoint c = key->rect.CenterPoint();
        return ScreenPoint(CPoint(view.left + offset.x + c.x, view.top + offset.y + c.y));
      }
    ADD_FAILURE() << "no key " << code << " on the preview";
    return CPoint(0, 0);
  }
  // Opens the drop-down of combo `id` with a click and clicks its row `row`.
  void ChooseComboRow(UINT id, int row) {
    auto* combo = dynamic_cast<MComboBox*>(Page()->Control(id));
    ASSERT_NE(combo, nullptr);
    Click(ScreenOf(id));
    ASSERT_TRUE(Pump([&] { return combo->IsDropDownOpen() && combo->GetDropDown() != nullptr; }))
        << "combo " << id << " did not open";
    Headless::PumpFor(100);
    CComboBoxWnd* drop = combo->GetDropDown();
    CRect client;
    drop->GetClientRect(&client);
    CPoint p(client.Width() / 2, 6 + 30 * row + 15);  // rows of 30 pixels, 6 below the top
    drop->ClientToScreen(&p);
    Click(p);
    ASSERT_TRUE(Pump([&] { return !combo->IsDropDownOpen(); })) << "the drop-down stayed open";
    ASSERT_EQ(combo->GetCurSel(), row);
  }
  // The levels of the music-level reports the keyboard received since `from` reports.
  std::vector<int> MusicLevels(std::size_t from = 0) {
    std::vector<int> levels;
    const auto reports = Keyboard().Reports();
    for (std::size_t i = from; i < reports.size(); ++i) {
      const auto& bytes = reports[i].bytes;
      if (bytes.size() > 6 &&
          std::equal(keltrane::protoB::kMusicLevel.begin(), keltrane::protoB::kMusicLevel.end(), bytes.begin() + 1))
        levels.push_back(bytes[6]);
    }
    return levels;
  }
  // How many keys of the preview show a colour near `colour`.
  std::size_t KeysNear(std::uint32_t colour, int tolerance = 4) {
    std::size_t n = 0;
    for (KEY_INFO* key : View()->GetKeyItems())
      n += NearColour(View()->GetKeyColor(key->keyValue), colour, tolerance) ? 1 : 0;
    return n;
  }
  // The set A colour frame the keyboard should show for the preview's colours.
  keltrane::ColourBufferA PreviewFrame() {
    keltrane::ColourBufferA frame{};
    for (KEY_INFO* key : View()->GetKeyItems())
      keltrane::protoA::PutFrameColour(frame, m_window->Layout().LightPosition(key->keyValue),
                                       View()->GetKeyColor(key->keyValue));
    return frame;
  }
  std::string EditText(UINT id) {
    auto* edit = dynamic_cast<MEdit*>(Page()->Control(id));
    return edit ? std::string(edit->GetEditText().c_str()) : std::string("<no edit>");
  }
};

// The design's table of bits, on the K7 Pro's last listed static mode (7) with its bit set replaced.
TEST_F(LightPageDisplay, EachModeShowsExactlyTheSettingsOfItsBitsAndIsWrittenToTheKeyboard) {
  OpenPage();
  struct Case {
    int flags;
    std::set<UINT> shown;
    bool written;
  };
  const std::vector<Case> cases = {
      {0x3, Ids({{74, 77}}), true},
      {0xC, Ids({{78, 80}}), true},  // both direction bits: only left/right
      {0x8, Ids({{78, 78}, {81, 82}}), true},
      {0x31, Ids({{74, 75}, {103, 125}}), true},
      {0xC0, Ids({{83, 100}}), true},
      {0x101, Ids({{74, 75}, {101, 103}, {105, 125}}), true},
      {0x801, Ids({{74, 75}, {148, 195}}), true},
      {0x400, {}, false},                 // screen sync: lit by the live lighting, nothing to write
      {0x200, Ids({{134, 147}}), false},  // music: the level reporting's style, gain, interval and colour (set B)
  };
  const int mode = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bit set 0x" << std::hex << c.flags);
    LightSetting row = Row(mode);
    row.configFunc = c.flags;
    ASSERT_TRUE(Store().UpdateLightSetting(keltrane::kGlobalProfile, mode, row));
    ChooseMode(1);
    Keyboard().ClearReports();
    const int writes = CountTasks(task::kWriteLighting);
    ChooseMode(mode);
    EXPECT_EQ(VisibleSettings(), c.shown);
    EXPECT_EQ(Store().GetCurrentLightMode(keltrane::kGlobalProfile), mode);
    // What the worker writes and the live lighting follows.
    EXPECT_EQ(m_window->Session().CurrentLightMode(), mode);
    EXPECT_EQ(m_window->Session().LightFlags(), c.flags);
    if (c.written) {
      EXPECT_EQ(CountTasks(task::kWriteLighting), writes + 1);
      EXPECT_EQ(LastLightingFeature(), WiredReport(Row(mode)));
    } else {
      EXPECT_EQ(CountTasks(task::kWriteLighting), writes);
      // Nothing but the music level may reach the keyboard: with a sound server running, the level reporting
      // sends the captured level in the chosen style.
      for (const auto& report : Keyboard().Reports()) {
        const bool level = c.flags == 0x200 && report.bytes.size() > 6 &&
                           std::equal(keltrane::protoB::kMusicLevel.begin(), keltrane::protoB::kMusicLevel.end(),
                                      report.bytes.begin() + 1) &&
                           report.bytes[5] == m_window->Session().MusicMode();
        EXPECT_TRUE(level) << "a report other than the music level was sent";
      }
    }
    // The level reports of the music mode carry the chosen style (its first item).
    if (c.flags == 0x200) {
      EXPECT_EQ(m_window->Session().MusicMode(), 1);
    }
  }
}

TEST_F(LightPageDisplay, TheModeListFollowsTheConnectionAndTheLanguage) {
  OpenPage();
  ChooseMode(3);
  const int musicMode = 10;  // the K7 Pro's mode with bit set 0x200 alone
  ASSERT_EQ(Row(musicMode).configFunc, 0x200);
  ASSERT_GE(List()->FindItemData(musicMode), 0);
  // Over a receiver or a wireless link the music mode is not offered; the chosen mode stays chosen.
  for (int kind : {1, 2}) {
    m_window->Session().SetConnectionKind(kind);
    Page()->Reload();
    EXPECT_LT(List()->FindItemData(musicMode), 0) << "connection kind " << kind;
    EXPECT_EQ(List()->GetCurData(), 3);
  }
  m_window->Session().SetConnectionKind(0);
  Page()->Reload();
  EXPECT_GE(List()->FindItemData(musicMode), 0);

  // A new language: the names of the modes change with it, the selection stays.
  const std::string english = std::string(List()->GetItemText(0).c_str());
  keltrane::SetCurrentLanguageId(keltrane::kLanguagePortugueseBrazil);
  m_window->SendMessageW(kui::KM_RELOAD_TEXTS, 0, 0);
  const std::string portuguese = keltrane::LanguageText(keltrane::lang::kLightModeStatic);
  EXPECT_NE(portuguese, english);
  EXPECT_EQ(std::string(List()->GetItemText(0).c_str()), portuguese);
  EXPECT_EQ(List()->GetCurData(), 3);
  keltrane::SetCurrentLanguageId(keltrane::kLanguageEnglish);
}

TEST_F(LightPageDisplay, BrightnessAndSpeedAtBothEndsAreStoredAndSent) {
  OpenPage();
  ChooseMode(7);  // brightness and speed
  struct Case {
    UINT slider;
    bool right;
    int brightness;
    int speed;
  };
  const Case cases[] = {{kui::kIdBrightnessSlider, false, 0, -1},
                        {kui::kIdBrightnessSlider, true, 4, -1},
                        {kui::kIdSpeedSlider, false, -1, 0},
                        {kui::kIdSpeedSlider, true, -1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slider " << c.slider << (c.right ? " right" : " left") << " end");
    const CRect r = Page()->Control(c.slider)->GetRect();
    Click(ScreenOf(c.slider, CPoint(c.right ? r.Width() - 2 : 1, r.Height() / 2)));
    Settle();
    const LightSetting row = Row(7);
    if (c.brightness >= 0) {
      EXPECT_EQ(row.brightness, c.brightness);
    }
    if (c.speed >= 0) {
      EXPECT_EQ(row.speed, c.speed);
    }
    EXPECT_EQ(LastLightingFeature(), WiredReport(row));
  }
}

TEST_F(LightPageDisplay, AnAreaColourIsStoredInItsOwnFourBitsAndSent) {
  OpenPage();
  ChooseMode(8);  // brightness and the six areas
  const LightSetting before = Row(8);
  struct Case {
    int area;   // 0–5
    int index;  // 0–6
  };
  const Case cases[] = {{0, 3}, {2, 6}, {3, 1}, {5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "area " << c.area + 1 << ", colour " << c.index);
    Click(ScreenOf(kui::kIdAreaLabelFirst + 8 * c.area + 1 + c.index));
    Settle();
    const LightSetting row = Row(8);
    EXPECT_EQ(keltrane::AreaIndex(row, c.area), c.index);
    EXPECT_EQ(LastLightingFeature(), WiredReport(row));
  }
  // Each area kept its own choice; the areas never chosen kept theirs.
  const LightSetting row = Row(8);
  for (const Case& c : cases) EXPECT_EQ(keltrane::AreaIndex(row, c.area), c.index);
  EXPECT_EQ(keltrane::AreaIndex(row, 1), keltrane::AreaIndex(before, 1));
  EXPECT_EQ(keltrane::AreaIndex(row, 4), keltrane::AreaIndex(before, 4));
  EXPECT_EQ(row.brightness, before.brightness);
  Shot("light_page_areas");
}

TEST_F(LightPageDisplay, MusicSettingsOfACommandSetAKeyboardAreStoredInTheMusicLayer) {
  OpenPage(true);
  ChooseMode(7);  // music
  EXPECT_EQ(VisibleSettings(), Ids({{126, 133}}));
  EXPECT_EQ(m_window->Session().LightFlags(), 0x200);
  keltrane::MusicLayer layer;
  ASSERT_TRUE(Store().GetMusicLayer(keltrane::kMusicLayerId, layer));
  EXPECT_EQ(dynamic_cast<MSlider*>(Page()->Control(kui::kIdMusicAmplitudeSlider))->GetProgress(),
            layer.foreAmplitude / 5);
  const int writes = CountTasks(task::kWriteLighting);
  struct Case {
    UINT slider;
    bool right;
    int amplitude;
    int brightness;
  };
  const Case cases[] = {{kui::kIdMusicAmplitudeSlider, true, 1000, -1},
                        {kui::kIdMusicAmplitudeSlider, false, 0, -1},
                        {kui::kIdMusicBrightnessSlider, false, -1, 0},
                        {kui::kIdMusicBrightnessSlider, true, -1, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slider " << c.slider << (c.right ? " right" : " left") << " end");
    const CRect r = Page()->Control(c.slider)->GetRect();
    Click(ScreenOf(c.slider, CPoint(c.right ? r.Width() - 2 : 1, r.Height() / 2)));
    ASSERT_TRUE(Store().GetMusicLayer(keltrane::kMusicLayerId, layer));
    if (c.amplitude >= 0) {
      EXPECT_EQ(layer.foreAmplitude, c.amplitude);
    }
    if (c.brightness >= 0) {
      EXPECT_EQ(layer.backBrightness, c.brightness);
    }
  }
  // The music goes to the visualizer, not to a lighting write.
  EXPECT_EQ(CountTasks(task::kWriteLighting), writes);
}

TEST_F(LightPageDisplay, TheMusicVisualizerLightsThePreviewAndTheKeyboard) {
  OpenPage(true);
  // The live lighting takes the command set A keyboard's matrix; a white background lights every key even in
  // silence.
  m_window->Session().StartVisualizer();
  keltrane::MusicLayer layer;
  ASSERT_TRUE(Store().GetMusicLayer(keltrane::kMusicLayerId, layer));
  layer.backMode = 1;
  layer.backBrightness = 100;
  ASSERT_TRUE(Store().UpdateMusicLayer(layer));
  Page()->Reload();
  ChooseMode(7);  // music
  ASSERT_EQ(View()->GetKeyboardCtrlMode(), KEYBOARD_MODE_MUSIC);
  EXPECT_TRUE(Pump([&] { return View()->GetKeyColor(kKeyEsc) != 0 && Keyboard().State().framesShown > 0; }))
      << "no live colours on the preview or the keyboard";
  // The keyboard shows the preview's colours at their light positions.
  auto previewFrame = [&] {
    keltrane::ColourBufferA frame{};
    for (KEY_INFO* key : View()->GetKeyItems())
      keltrane::protoA::PutFrameColour(frame, m_window->Layout().LightPosition(key->keyValue),
                                       View()->GetKeyColor(key->keyValue));
    return frame;
  };
  EXPECT_TRUE(Pump([&] { return Keyboard().State().frame == previewFrame(); }, 2000));
  Shot("light_page_music");

  // Leaving the light page stops the live frames.
  Click(ScreenOf(kui::kIdTabs, CPoint(40, 200)));
  ASSERT_TRUE(Pump([&] { return m_window->SelectedTab() != kLightTab; }));
  Headless::PumpFor(200);
  const int shown = Keyboard().State().framesShown;
  Headless::PumpFor(300);
  EXPECT_EQ(Keyboard().State().framesShown, shown);
}

TEST_F(LightPageDisplay, AColourPickedOnTheWheelArrivesAtTheKeyboard) {
  OpenPage(true);
  ChooseMode(1);  // brightness, palette, current colour
  ASSERT_EQ(Keyboard().State().selectedModeA, 1);
  auto* wheel = dynamic_cast<CirclePalette*>(Page()->Control(kui::kIdColourWheel));
  ASSERT_NE(wheel, nullptr);
  const CRect r = wheel->GetRect();
  Click(ScreenOf(kui::kIdColourWheel, CPoint(r.Width() / 2 + 45, r.Height() / 2 + 10)));
  const COLORREF picked = wheel->GetSelectColor() & 0xFFFFFF;
  ASSERT_NE(picked, 0x0000FFu) << "pick a point whose colour differs from the stored red";
  Settle();
  const LightSetting row = Row(1);
  EXPECT_EQ(static_cast<COLORREF>(row.colorValue), picked);
  EXPECT_EQ(row.colorful, 0);
  EXPECT_EQ(KeyboardColourA(), picked);
  EXPECT_EQ(EditText(kui::kIdRedEdit), std::to_string(picked & 0xFF));
  EXPECT_EQ(EditText(kui::kIdRedEdit + 1), std::to_string((picked >> 8) & 0xFF));
  EXPECT_EQ(EditText(kui::kIdRedEdit + 2), std::to_string((picked >> 16) & 0xFF));
  Shot("light_page_palette");

  // Picked while other tasks wait in the list (a slow keyboard busy with colour tables): the colour is owed and
  // follows them. The window takes no input while a task runs, so the ring is moved by the program as a drag
  // moves it, right after the tasks are queued.
  keltrane::sim::FailureMode slow;
  slow.answerDelayMs = 5;
  Keyboard().SetFailure(slow);
  for (int i = 0; i < 3; ++i) m_window->PushTask(task::kWriteColours);
  ASSERT_GT(m_window->Session().Worker().PendingTasks(), 0u);
  ASSERT_EQ(wheel->MoveThumbPos(CPoint(r.CenterPoint().x - 40, r.CenterPoint().y - 20)), 1);
  EXPECT_TRUE(Page()->WriteOwed());
  const COLORREF later = wheel->GetSelectColor() & 0xFFFFFF;
  ASSERT_NE(later, picked);
  EXPECT_TRUE(Pump([&] { return KeyboardColourA() == later; }, 10000))
      << std::hex << "keyboard 0x" << KeyboardColourA() << ", wheel 0x" << later;
  Keyboard().SetFailure({});
  Settle();
  EXPECT_EQ(static_cast<COLORREF>(Row(1).colorValue), later);
}

TEST_F(LightPageDisplay, TheLastColourOfAWheelDragArrivesAtTheKeyboard) {
  OpenPage(true);
  ChooseMode(1);
  auto* wheel = dynamic_cast<CirclePalette*>(Page()->Control(kui::kIdColourWheel));
  const CPoint centre = ScreenOf(kui::kIdColourWheel);
  // A drag starts with a press on the ring: a click puts the ring at the start.
  Click(CPoint(centre.x + 12, centre.y));
  Settle();
  XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
  XFlush(m_x);
  Headless::PumpFor(20);
  ASSERT_EQ(wheel->GetRingState(), 2) << "the press did not take the ring";
  // Half a turn at 100 events per second, 12 to 58 pixels out.
  for (int i = 0; i <= 100; ++i) {
    const double angle = 3.14159 * i / 100;
    const int radius = 12 + i * 46 / 100;
    XTestFakeMotionEvent(m_x, -1, centre.x + static_cast<int>(radius * std::cos(angle)),
                         centre.y + static_cast<int>(radius * std::sin(angle)), CurrentTime);
    XFlush(m_x);
    Headless::PumpFor(10);
  }
  // One more step, then the release while the (slow) write of that colour keeps the window from input.
  keltrane::sim::FailureMode slow;
  slow.answerDelayMs = 150;
  Keyboard().SetFailure(slow);
  ASSERT_TRUE(Pump([&] { return m_window->IsWindowEnabled() != 0; }, 1000));
  XTestFakeMotionEvent(m_x, -1, centre.x - 30, centre.y + 30, CurrentTime);
  XFlush(m_x);
  ASSERT_TRUE(Pump([&] { return !m_window->IsWindowEnabled(); }, 1000)) << "the last colour was not written";
  Keyboard().SetFailure({});
  XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
  XFlush(m_x);
  Headless::PumpFor(20);
  const COLORREF last = wheel->GetSelectColor() & 0xFFFFFF;
  EXPECT_TRUE(Pump([&] { return KeyboardColourA() == last; }, 1000))
      << std::hex << "keyboard 0x" << KeyboardColourA() << ", wheel 0x" << last;
  Settle();
  EXPECT_EQ(KeyboardColourA(), last);
  EXPECT_EQ(static_cast<COLORREF>(Row(1).colorValue), last);

  // The drag is over even when its release came while a write kept the window from input: the ring no longer
  // follows the pointer.
  for (int i = 0; i < 10; ++i) {
    XTestFakeMotionEvent(m_x, -1, centre.x - 30 + i * 3, centre.y - 30, CurrentTime);
    XFlush(m_x);
    Headless::PumpFor(20);
  }
  Settle();
  EXPECT_EQ(wheel->GetSelectColor() & 0xFFFFFF, last);
  EXPECT_EQ(static_cast<COLORREF>(Row(1).colorValue), last);
}

TEST_F(LightPageDisplay, PerKeyColoursOfThreeKeysArriveInTheColourTable) {
  OpenPage(true);
  ChooseMode(6);  // per-key colours
  ASSERT_EQ(View()->GetKeyboardCtrlMode(), KEYBOARD_MODE_KEYCOLOR);
  // Green from the palette presets becomes the colour a clicked key receives; nothing is written for it.
  const int writes = CountTasks(task::kWriteLighting);
  Click(ScreenOf(kui::kIdPaletteFirst + 2));
  Headless::PumpFor(100);
  EXPECT_EQ(CountTasks(task::kWriteLighting), writes);
  const int keys[] = {kKeyEsc, kKeyF1, kKeyA};
  for (int key : keys) {
    Click(KeyPoint(key));
    Settle();
  }
  EXPECT_EQ(CountTasks(task::kWriteColours), 3);
  std::vector<keltrane::KeyColour> stored;
  Store().ListKeyColours(keltrane::kKeyColourGroup, stored);
  EXPECT_EQ(stored.size(), View()->GetKeyItems().size());
  keltrane::ColourBufferA expected{};
  for (const keltrane::KeyColour& c : stored) {
    const bool clicked = std::find(std::begin(keys), std::end(keys), c.keyCode) != std::end(keys);
    EXPECT_EQ(c.keyRgb, clicked ? 0x00FF00 : 0) << "key " << c.keyCode;
    keltrane::protoA::PutTableColour(expected, m_window->Layout().LightPosition(static_cast<std::uint32_t>(c.keyCode)),
                                     static_cast<std::uint32_t>(c.keyRgb));
  }
  EXPECT_EQ(Keyboard().State().colourTable, expected);
  Shot("light_page_per_key");
}

TEST_F(LightPageDisplay, EachCustomSlotKeepsItsOwnKeyColoursAndIsSentWithThem) {
  OpenPage(true);
  // The keyboard's second slot holds blue on A, the first slot red on F1.
  std::vector<keltrane::KeyColour> stored = {{.profile = keltrane::kGlobalProfile,
                                              .lightId = keltrane::kKeyColourGroup + 1,
                                              .keyCode = kKeyA,
                                              .keyRgb = 0xFF0000},
                                             {.profile = keltrane::kGlobalProfile,
                                              .lightId = keltrane::kKeyColourGroup,
                                              .keyCode = kKeyF1,
                                              .keyRgb = 0x0000FF}};
  Store().SaveKeyColours(stored);
  ChooseMode(6);  // per-key colours
  EXPECT_EQ(View()->GetKeyColor(kKeyF1), 0x0000FFu);
  auto* combo = dynamic_cast<MComboBox*>(Page()->Control(kui::kIdCustomSlotCombo));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetItemCount(), 3);
  // Slot 2: the keyboard is told at once and the preview shows that slot's keys.
  ChooseComboRow(kui::kIdCustomSlotCombo, 1);
  Headless::PumpFor(100);
  EXPECT_EQ(m_window->Session().CustomLightSlot(), 1);
  const LightSetting row = Row(6);
  const keltrane::FeatureReport sent =
      keltrane::protoA::EncodeFeatureLighting(row.mode, row.brightness, row.speed, row.configFunc, 1);
  EXPECT_EQ(LastLightingFeature(), std::vector<std::uint8_t>(sent.begin(), sent.end()));
  EXPECT_EQ(View()->GetKeyColor(kKeyA), 0xFF0000u);
  EXPECT_EQ(View()->GetKeyColor(kKeyF1), 0u);

  // Green painted on Esc in slot 2: stored for slot 2 (A keeps its blue), written as slot 2's colour table.
  Click(ScreenOf(kui::kIdPaletteFirst + 2));
  const int colourWrites = CountTasks(task::kWriteColours);
  Click(KeyPoint(kKeyEsc));
  Settle();
  EXPECT_EQ(CountTasks(task::kWriteColours), colourWrites + 1);
  std::vector<keltrane::KeyColour> slot2;
  Store().ListKeyColours(keltrane::kKeyColourGroup + 1, slot2);
  EXPECT_EQ(slot2.size(), View()->GetKeyItems().size());
  keltrane::ColourBufferA expected{};
  for (const keltrane::KeyColour& c : slot2) {
    const int want = c.keyCode == kKeyEsc ? 0x00FF00 : c.keyCode == kKeyA ? 0xFF0000 : 0;
    EXPECT_EQ(c.keyRgb, want) << "key " << c.keyCode;
    keltrane::protoA::PutTableColour(expected, m_window->Layout().LightPosition(static_cast<std::uint32_t>(c.keyCode)),
                                     static_cast<std::uint32_t>(c.keyRgb));
  }
  EXPECT_EQ(Keyboard().State().colourTable, expected);
  // Slot 1 kept its own colours.
  std::vector<keltrane::KeyColour> slot1;
  ASSERT_EQ(Store().ListKeyColours(keltrane::kKeyColourGroup, slot1), 1);
  EXPECT_EQ(slot1[0].keyCode, kKeyF1);
  EXPECT_EQ(slot1[0].keyRgb, 0x0000FF);
  Shot("light_page_slot2");

  // Back to slot 1: its keys are shown, and a key painted there goes to slot 1 only.
  ChooseComboRow(kui::kIdCustomSlotCombo, 0);
  Headless::PumpFor(100);
  EXPECT_EQ(m_window->Session().CustomLightSlot(), 0);
  EXPECT_EQ(View()->GetKeyColor(kKeyF1), 0x0000FFu);
  EXPECT_EQ(View()->GetKeyColor(kKeyEsc), 0u);
  Click(KeyPoint(kKeyA));
  Settle();
  slot1.clear();
  Store().ListKeyColours(keltrane::kKeyColourGroup, slot1);
  for (const keltrane::KeyColour& c : slot1) {
    if (c.keyCode == kKeyA || c.keyCode == kKeyEsc) {
      EXPECT_EQ(c.keyRgb, c.keyCode == kKeyA ? 0x00FF00 : 0) << "key " << c.keyCode;
    }
  }
  slot2.clear();
  Store().ListKeyColours(keltrane::kKeyColourGroup + 1, slot2);
  for (const keltrane::KeyColour& c : slot2) {
    if (c.keyCode == kKeyA) {
      EXPECT_EQ(c.keyRgb, 0xFF0000) << "slot 2 changed with slot 1";
    }
  }
}

// The level interval and the music colour of a command set B keyboard's music mode: kept in the mode's row; the
// colour is written with the row, the interval paces the level reports.
TEST_F(LightPageDisplay, TheMusicColourAndLevelIntervalOfACommandSetBKeyboardAreStoredAndSent) {
  OpenPage();
  const int music = 10;
  ChooseMode(music);
  ASSERT_EQ(VisibleSettings(), Ids({{134, 147}}));
  for (int index : {3, 0, 6}) {
    SCOPED_TRACE(testing::Message() << "music colour " << index);
    const int writes = CountTasks(task::kWriteLighting);
    Click(ScreenOf(kui::kIdMusicColourFirst + static_cast<UINT>(index)));
    Settle();
    const LightSetting row = Row(music);
    EXPECT_EQ(row.colorIndex, index);
    EXPECT_EQ(CountTasks(task::kWriteLighting), writes + 1);
    EXPECT_EQ(LastLightingFeature(), WiredReport(row));
  }
  struct Case {
    int item;
    int ms;
  };
  for (const Case c : {Case{2, 99}, Case{1, 66}}) {
    SCOPED_TRACE(testing::Message() << c.ms << " ms");
    const int writes = CountTasks(task::kWriteLighting);
    ChooseComboRow(kui::kIdMusicIntervalCombo, c.item);
    Settle();
    EXPECT_EQ(Row(music).reserved, c.ms);
    EXPECT_EQ(m_window->LiveLights()->AudioPeriod(), c.ms);
    EXPECT_EQ(CountTasks(task::kWriteLighting), writes) << "the interval is not the keyboard's";
  }
  Shot("light_page_music_b");

  // After a new connection the page shows and uses what is stored.
  ChooseMode(7);
  Page()->Reload();
  ChooseMode(music);
  EXPECT_EQ(dynamic_cast<MComboBox*>(Page()->Control(kui::kIdMusicIntervalCombo))->GetCurData(), 66);
  EXPECT_EQ(dynamic_cast<CColorButton*>(Page()->Control(kui::kIdMusicColourFirst + 6))->GetCheck(), 1);
  EXPECT_EQ(m_window->LiveLights()->AudioPeriod(), 66);

  // With a sound server the capture reports one level per interval: about three times as many at 33 ms as at 99.
  if (!std::getenv("PULSE_SERVER")) return;
  auto reportsIn = [&](int item) {
    ChooseComboRow(kui::kIdMusicIntervalCombo, item);
    Headless::PumpFor(300);
    const std::size_t from = Keyboard().Reports().size();
    Headless::PumpFor(1000);
    return MusicLevels(from).size();
  };
  const std::size_t fast = reportsIn(0), slow = reportsIn(2);
  EXPECT_GT(fast, 15u);
  EXPECT_GT(fast, 2 * slow) << fast << " reports at 33 ms, " << slow << " at 99 ms";
  EXPECT_GT(slow, 3u);
}

// A tone played into the sound server lights the music mode: on a set A keyboard the visualizer's colours reach the
// preview and the keyboard's frames, and fade when the tone ends; on a set B keyboard the levels sent rise above
// silence's 0.
TEST_F(LightPageDisplay, APlayedToneLightsThePreviewAndTheKeyboard) {
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "PULSE_SERVER is not set";
  {
    SCOPED_TRACE("command set A");
    OpenPage(true);
    m_window->Session().StartVisualizer();
    keltrane::MusicLayer layer;
    ASSERT_TRUE(Store().GetMusicLayer(keltrane::kMusicLayerId, layer));
    layer.foreMode = 1;  // white bars on black: silence shows nothing
    layer.backMode = 0;
    layer.backBrightness = 100;
    ASSERT_TRUE(Store().UpdateMusicLayer(layer));
    Page()->Reload();
    ChooseMode(7);  // music
    ASSERT_EQ(View()->GetKeyboardCtrlMode(), KEYBOARD_MODE_MUSIC);
    Headless::PumpFor(800);
    const std::size_t keys = View()->GetKeyItems().size();
    EXPECT_EQ(KeysNear(0, 1), keys) << "silence lit the preview";
    const int silentFrames = Keyboard().State().framesShown;
    Headless::PumpFor(300);
    EXPECT_EQ(Keyboard().State().framesShown, silentFrames) << "silence sent frames";
    {
      TonePlayer tone;
      EXPECT_TRUE(Pump([&] { return keys - KeysNear(0, 1) > 5; }, 4000)) << "the tone lit no key of the preview";
      EXPECT_FALSE(tone.Failed());
      EXPECT_TRUE(Pump([&] { return Keyboard().State().framesShown > silentFrames; }, 2000));
      EXPECT_TRUE(Pump([&] { return Keyboard().State().frame == PreviewFrame(); }, 2000))
          << "the keyboard does not show the preview's colours";
      Shot("light_page_music_tone");
    }
    EXPECT_TRUE(Pump([&] { return KeysNear(0, 1) == keys; }, 4000)) << "the keys stayed lit after the tone";
    TearDown();
    SetUp();
  }
  {
    SCOPED_TRACE("command set B");
    OpenPage();
    ChooseMode(10);  // music
    Headless::PumpFor(500);
    std::size_t from = Keyboard().Reports().size();
    Headless::PumpFor(500);
    std::vector<int> levels = MusicLevels(from);
    ASSERT_FALSE(levels.empty()) << "no level reports";
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 0) << "silence sent a level";
    TonePlayer tone;
    from = Keyboard().Reports().size();
    EXPECT_TRUE(Pump(
        [&] {
          levels = MusicLevels(from);
          return !levels.empty() && *std::max_element(levels.begin(), levels.end()) > 20;
        },
        4000))
        << "the tone raised no level";
    EXPECT_FALSE(tone.Failed());
    // The preview shows the music colour the level reporting gives every key.
    EXPECT_EQ(KeysNear(0xFFFF00, 0), View()->GetKeyItems().size());
  }
}

// A window of one colour over the screen: the screen sync's grid, the preview and the keyboard's frames take its
// colour, and follow when it changes.
TEST_F(LightPageDisplay, TheScreenColourReachesTheGridThePreviewAndTheKeyboard) {
  OpenPage(true);
  m_window->Session().StartVisualizer();
  const int screenMode = 2;
  LightSetting row = Row(screenMode);
  row.configFunc = 0x400;
  ASSERT_TRUE(Store().UpdateLightSetting(keltrane::kGlobalProfile, screenMode, row));
  const int screen = DefaultScreen(m_x);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  Window cover =
      XCreateWindow(m_x, RootWindow(m_x, screen), 0, 0, DisplayWidth(m_x, screen), DisplayHeight(m_x, screen), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  ChooseMode(screenMode);
  ASSERT_EQ(View()->GetKeyboardCtrlMode(), KEYBOARD_MODE_MUSIC);
  const int rows = m_window->Layout().RowCount(), columns = m_window->Layout().ColumnCount();
  ASSERT_GT(rows * columns, 0);
  const std::size_t keys = View()->GetKeyItems().size();
  // X pixels of this visual are 0x00RRGGBB; the colours below are 0x00BBGGRR.
  for (std::uint32_t colour : {0x2080E0u, 0xC02060u}) {
    SCOPED_TRACE(testing::Message() << std::hex << "colour 0x" << colour);
    const unsigned long pixel = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    XSetWindowBackground(m_x, cover, pixel);
    XMapRaised(m_x, cover);
    XClearWindow(m_x, cover);
    XSync(m_x, False);
    keltrane::lighting::ScreenLight& grid = m_window->LiveLights()->Screen();
    auto gridIs = [&] {
      for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
          if (!NearColour(grid.Colour(c, r), colour)) return false;
      return true;
    };
    EXPECT_TRUE(Pump(gridIs, 4000)) << "grid 0x" << grid.Colour(0, 0);
    // Keys outside the key matrix get no live colour.
    EXPECT_TRUE(Pump([&] { return KeysNear(colour) >= keys * 9 / 10; }, 3000))
        << KeysNear(colour) << " of " << keys << " keys";
    EXPECT_TRUE(Pump([&] { return Keyboard().State().frame == PreviewFrame(); }, 3000))
        << "the keyboard does not show the preview's colours";
  }
  XUnmapWindow(m_x, cover);
  XDestroyWindow(m_x, cover);
  XSync(m_x, False);
}

// The window of a Wayland session (the screen sync through the screen cast portal) on a session bus without a
// portal: choosing the screen sync mode shows the text that the screen cannot be read instead of colours, and
// another mode takes it away.
class LightPageWithoutPortal : public LightPageDisplay {
 protected:
  void SetUp() override {
    LightPageDisplay::SetUp();
    ASSERT_FALSE(m_bus.Address().empty()) << "dbus-daemon did not start";
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) m_oldBus = old;
    setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.Address().c_str(), 1);
  }
  void TearDown() override {
    LightPageDisplay::TearDown();  // the screen thread ends with the window
    if (m_oldBus.empty())
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      setenv("DBUS_SESSION_BUS_ADDRESS", m_oldBus.c_str(), 1);
  }
  void AdjustOptions(kui::KeyboardDlgOptions& options) override {
    options.services.session.screen = keltrane::platform::ScreenBackend::kPortal;
  }

  keltrane::testing::BareBus m_bus;
  std::string m_oldBus;
};

TEST_F(LightPageWithoutPortal, TheScreenModeSaysTheScreenCannotBeRead) {
  OpenPage(true);
  m_window->Session().StartVisualizer();
  const int screenMode = 2;
  LightSetting row = Row(screenMode);
  row.configFunc = 0x400;
  ASSERT_TRUE(Store().UpdateLightSetting(keltrane::kGlobalProfile, screenMode, row));
  MControl* text = Page()->Control(kui::kIdScreenUnavailableText);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->IsVisible());
  auto* font = dynamic_cast<MControlFont*>(text);
  ASSERT_NE(font, nullptr);
  const std::string shown = font->GetTitle();
  EXPECT_EQ(shown, keltrane::LanguageText(keltrane::lang::kScreenSyncUnavailable));

  ChooseMode(screenMode);
  ASSERT_EQ(View()->GetKeyboardCtrlMode(), KEYBOARD_MODE_MUSIC);
  EXPECT_TRUE(Pump([&] { return text->IsVisible() != 0; }, 5000)) << "the page does not say so";
  keltrane::lighting::ScreenLight& screen = m_window->LiveLights()->Screen();
  EXPECT_TRUE(screen.Unavailable());
  // No stale colours: every place of the grid is black, and so is the preview.
  for (int c = 0; c < m_window->Layout().ColumnCount(); ++c)
    for (int r = 0; r < m_window->Layout().RowCount(); ++r) EXPECT_EQ(screen.Colour(c, r), 0u) << c << "," << r;
  EXPECT_EQ(KeysNear(0), View()->GetKeyItems().size());
  Shot("light_page_screen_unavailable");

  ChooseMode(1);
  EXPECT_TRUE(Pump([&] { return text->IsVisible() == 0; }, 3000)) << "the text stays on another mode";
}

TEST_F(LightPageDisplay, ClearingColourfulGivesRedAndTheColourValuesAreClamped) {
  OpenPage(true);
  ChooseMode(1);
  auto* check = dynamic_cast<CCheckButton*>(Page()->Control(kui::kIdColourfulCheck));
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(check->GetCheck(), 1) << "a fresh row is colourful";
  Click(ScreenOf(kui::kIdColourfulCheck, CPoint(10, 10)));
  Settle();
  EXPECT_EQ(check->GetCheck(), 0);
  EXPECT_EQ(Row(1).colorful, 0);
  EXPECT_EQ(Row(1).colorValue, 0x0000FF);
  EXPECT_EQ(EditText(kui::kIdRedEdit), "255");
  EXPECT_EQ(EditText(kui::kIdRedEdit + 1), "0");
  EXPECT_EQ(EditText(kui::kIdRedEdit + 2), "0");
  EXPECT_EQ(KeyboardColourA(), 0x0000FFu);

  // 300 typed into the green value: 255 shown, the slider follows, yellow stored and sent.
  Click(ScreenOf(kui::kIdRedEdit + 1));
  for (const char* key : {"BackSpace", "3", "0", "0", "Return"}) {
    const KeyCode code = XKeysymToKeycode(m_x, XStringToKeysym(key));
    XTestFakeKeyEvent(m_x, code, True, CurrentTime);
    XTestFakeKeyEvent(m_x, code, False, CurrentTime);
    XFlush(m_x);
    Headless::PumpFor(60);
  }
  Settle();
  EXPECT_EQ(EditText(kui::kIdRedEdit + 1), "255");
  EXPECT_EQ(dynamic_cast<MSlider*>(Page()->Control(kui::kIdRedSlider + 1))->GetProgress(), 255);
  EXPECT_EQ(Row(1).colorValue, 0x00FFFF);
  EXPECT_EQ(KeyboardColourA(), 0x00FFFFu);
}

TEST_F(LightPageDisplay, ASettingTheStoreRefusesIsNotSentAndThePageShowsWhatIsStored) {
  OpenPage();
  ChooseMode(7);
  const LightSetting before = Row(7);
  ASSERT_EQ(before.brightness, 4);
  ASSERT_EQ(Store().Execute("PRAGMA query_only = ON"), 0);
  const int writes = CountTasks(task::kWriteLighting);
  Click(ScreenOf(kui::kIdBrightnessSlider, CPoint(1, 18)));
  Settle();
  EXPECT_EQ(Row(7).brightness, 4);
  EXPECT_EQ(dynamic_cast<MSlider*>(Page()->Control(kui::kIdBrightnessSlider))->GetProgress(), 4);
  EXPECT_EQ(CountTasks(task::kWriteLighting), writes);
  ASSERT_EQ(Store().Execute("PRAGMA query_only = OFF"), 0);
}

// Ended (as by SIGTERM) while a combo box's drop-down is open, with clicks on a row of the drop-down and on the combo
// still queued: the drop-down goes with the window, the combo box's pointer to it with the combo box, and the clicks
// reach nothing (the ASan/UBSan build reports any use after free).
TEST_F(LightPageDisplay, EndedWhileAComboDropDownIsOpenTheWindowEndsWithIt) {
  OpenPage(true);
  ChooseMode(6);  // per-key colours: the custom slot combo shows
  auto* combo = dynamic_cast<MComboBox*>(Page()->Control(kui::kIdCustomSlotCombo));
  ASSERT_NE(combo, nullptr);
  Click(ScreenOf(kui::kIdCustomSlotCombo));
  ASSERT_TRUE(Pump([&] { return combo->IsDropDownOpen() && combo->GetDropDown() != nullptr; })) << "it did not open";
  const HWND drop = combo->GetDropDown()->GetSafeHwnd();
  CPoint row(20, 6 + 30 + 15);
  combo->GetDropDown()->ClientToScreen(&row);
  for (const CPoint& p : {row, ScreenOf(kui::kIdCustomSlotCombo)}) {
    XTestFakeMotionEvent(m_x, -1, p.x, p.y, CurrentTime);
    XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
  }
  XFlush(m_x);
  m_window->RequestEnd("an end request (test)");
  ASSERT_TRUE(Pump([&] { return !m_window->GetSafeHwnd(); }, 8000)) << "the window did not end";
  EXPECT_FALSE(IsWindow(drop)) << "the drop-down outlived the window";
  EXPECT_EQ(m_window->ExitCode(), 1);
  Headless::PumpFor(300);  // the queued clicks reach nothing
  m_window.reset();
}

}  // namespace
