// Tests of the software key actions against the virtual device's recorded
// output: mapped keys, shortcuts, macro playback and stopping it, the key
// action records, the web address rule, pasting and starting programs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/KeyActions.h"
#include "model/KeyFunctionType.h"
#include "store/ProfileStore.h"

namespace keltrane::host {

// Found by argument lookup when vectors of changes are compared and printed.
bool operator==(const VHidevChange& a, const VHidevChange& b) {
  return a.kind == b.kind && a.code == b.code && a.pressed == b.pressed;
}
void PrintTo(const VHidevChange& c, std::ostream* os) {
  *os << "{" << c.kind << ", 0x" << std::hex << c.code << std::dec << ", " << c.pressed << "}";
}

namespace {

using Change = VHidevChange;
constexpr auto kKey = Change::kKey;
constexpr auto kButton = Change::kMouseButton;
constexpr auto kConsumer = Change::kConsumer;

constexpr int kUsageA = 4;
constexpr int kUsageV = 0x19;
constexpr int kUsageX = 0x1B;
constexpr int kUsageSpace = 0x2C;
constexpr int kUsageBackspace = 0x2A;
constexpr int kUsageCtrl = 0xE0;
constexpr int kUsageAlt = 0xE2;

// The virtual device on a recording output, the key map the filter would
// hold, the macro queue, and the pauses asked for.
struct Bench : KeyActionPoster {
  RecordingOutput* output = nullptr;
  std::unique_ptr<VHidev> device;
  std::map<int, KeyMapping> keyMap;
  std::vector<int> queued;
  std::vector<int> posted;
  std::vector<int> pauses;
  std::function<void()> onPause;
  std::unique_ptr<SoftwareKeyActions> actions;
  std::size_t seen = 0;
  VHidevDecoder decoder;

  Bench() {
    auto recording = std::make_unique<RecordingOutput>();
    output = recording.get();
    std::vector<std::unique_ptr<VirtualInputOutput>> outputs;
    outputs.push_back(std::move(recording));
    device = std::make_unique<VHidev>(std::move(outputs), [](const std::string&) {});
    actions = std::make_unique<SoftwareKeyActions>(
        *device,
        [this](int code, KeyMapping* m) {
          const auto it = keyMap.find(code);
          if (it == keyMap.end()) return false;
          *m = it->second;
          return true;
        },
        [this](int id) { queued.push_back(id); }, this,
        [this](int ms) {
          pauses.push_back(ms);
          if (onPause) onPause();
          return true;
        });
  }
  void PostKeyAction(int id) override { posted.push_back(id); }
  void Map(int keyCode, int type, int value, int modifiers = 0) {
    KeyMapping m;
    m.keyCode = keyCode;
    m.macroType = type;
    m.macroValue = value;
    m.macroValue2 = modifiers;
    keyMap[keyCode] = m;
  }
  // The input changes of the reports written since the last call.
  std::vector<Change> NewChanges() {
    const auto reports = output->Reports();
    std::vector<Change> changes;
    for (; seen < reports.size(); ++seen) decoder.Apply(reports[seen], &changes);
    return changes;
  }
  // Whether the reports so far leave anything pressed.
  bool AnythingHeld() {
    NewChanges();
    VHidevDecoder copy = decoder;
    std::vector<Change> releases;
    copy.ReleaseAll(&releases);
    return !releases.empty();
  }
};

TEST(KeyActionsTest, MappedKeysPressAndReleaseOnTheDevice) {
  struct Case {
    const char* name;
    int type;
    int value;
    std::vector<Change> onPress;
    std::vector<Change> onRelease;
    int modifiers = 0;
  };
  constexpr int kUsageShift = 0xE1;
  constexpr int kUsageWin = 0xE3;
  const Case cases[] = {
      {"keyboard usage", 2, kUsageA, {{kKey, kUsageA, true}}, {{kKey, kUsageA, false}}},
      // Key combinations: the modifiers down before the key, up after it in reverse order.
      {"Ctrl+A",
       2,
       kUsageA,
       {{kKey, kUsageCtrl, true}, {kKey, kUsageA, true}},
       {{kKey, kUsageA, false}, {kKey, kUsageCtrl, false}},
       kModifierCtrl},
      {"Ctrl+Shift+Alt+Win+A",
       2,
       kUsageA,
       {{kKey, kUsageCtrl, true},
        {kKey, kUsageShift, true},
        {kKey, kUsageAlt, true},
        {kKey, kUsageWin, true},
        {kKey, kUsageA, true}},
       {{kKey, kUsageA, false},
        {kKey, kUsageWin, false},
        {kKey, kUsageAlt, false},
        {kKey, kUsageShift, false},
        {kKey, kUsageCtrl, false}},
       kModifierCtrl | kModifierShift | kModifierAlt | kModifierWin},
      {"Shift+mute plays the media key alone",
       2,
       235,
       {{kConsumer, 0x0E2, true}},
       {{kConsumer, 0x0E2, false}},
       kModifierShift},
      {"mute", 2, 235, {{kConsumer, 0x0E2, true}}, {{kConsumer, 0x0E2, false}}},
      {"first media value", 2, 232, {{kConsumer, 0x183, true}}, {{kConsumer, 0x183, false}}},
      {"last media value", 2, 249, {{kConsumer, 0x194, true}}, {{kConsumer, 0x194, false}}},
      {"value past the media table", 2, 250, {}, {}},
      {"negative value", 2, -4, {}, {}},
      {"right mouse button", 5, 3, {{kButton, 1, true}}, {{kButton, 1, false}}},
      {"middle mouse button", 5, 2, {{kButton, 2, true}}, {{kButton, 2, false}}},
      {"mouse button 4", 5, 8, {{kButton, 3, true}}, {{kButton, 3, false}}},
      {"mouse button 5", 5, 7, {{kButton, 4, true}}, {{kButton, 4, false}}},
      {"unknown mouse value", 5, 4, {}, {}},
      {"disabled key", 1, 1, {}, {}},
      {"unknown type", 12, 600, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.Map(30, c.type, c.value, c.modifiers);
    b.actions->OnFilterKey(0, 30, 1);
    EXPECT_EQ(b.NewChanges(), c.onPress);
    b.actions->OnFilterKey(0, 30, 0);
    EXPECT_EQ(b.NewChanges(), c.onRelease);
    EXPECT_TRUE(b.queued.empty());
    EXPECT_TRUE(b.posted.empty());
  }
}

TEST(KeyActionsTest, MuteWritesConsumerUsageThenZero) {
  Bench b;
  b.Map(30, 2, 235);
  b.actions->OnFilterKey(0, 30, 1);
  VHidevReport r = b.output->Reports().back();
  EXPECT_EQ(r[1], kVHidevConsumerPart);
  EXPECT_EQ(r[2], 0xE2);
  EXPECT_EQ(r[3], 0x00);
  b.actions->OnFilterKey(0, 30, 0);
  r = b.output->Reports().back();
  EXPECT_EQ(r[1], kVHidevConsumerPart);
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(r[3], 0);
}

TEST(KeyActionsTest, UnmappedKeyDoesNothing) {
  Bench b;
  b.Map(30, 2, kUsageA);
  EXPECT_EQ(b.actions->OnFilterKey(0, 31, 1), 0);
  EXPECT_TRUE(b.output->Reports().empty());
}

TEST(KeyActionsTest, ShortcutPlaysOnPressOnlyWithPauses) {
  Bench b;
  b.Map(30, 7, 13);  // Alt+Space, X
  b.actions->OnFilterKey(0, 30, 1);
  const std::vector<Change> expected = {
      {kKey, kUsageAlt, true}, {kKey, kUsageSpace, true},  {kKey, kUsageX, true},
      {kKey, kUsageX, false},  {kKey, kUsageSpace, false}, {kKey, kUsageAlt, false},
  };
  EXPECT_EQ(b.NewChanges(), expected);
  EXPECT_EQ(b.pauses, std::vector<int>(6, kShortcutPauseMs));
  const std::size_t written = b.output->Reports().size();
  b.actions->OnFilterKey(0, 30, 0);
  EXPECT_EQ(b.output->Reports().size(), written) << "releasing a shortcut key writes nothing";
}

TEST(KeyActionsTest, EveryShortcutEndsWithNothingHeld) {
  for (int value = 0; value <= 16; ++value) {
    SCOPED_TRACE(value);
    Bench b;
    ASSERT_TRUE(b.device->FindVirtualDevice());
    const bool known = PlayShortcut(*b.device, value, [](int) { return true; });
    EXPECT_EQ(known, value >= 1 && value <= 15);
    EXPECT_EQ(b.output->Reports().empty(), !known);
    EXPECT_FALSE(b.AnythingHeld());
  }
}

TEST(KeyActionsTest, KeyActionRecordsArePostedOnPressOnly) {
  Bench b;
  for (int type = 8; type <= 11; ++type) b.Map(20 + type, type, 100 + type);
  for (int type = 8; type <= 11; ++type) {
    b.actions->OnFilterKey(0, static_cast<std::uint16_t>(20 + type), 1);
    b.actions->OnFilterKey(0, static_cast<std::uint16_t>(20 + type), 0);
  }
  EXPECT_EQ(b.posted, (std::vector<int>{108, 109, 110, 111}));
  EXPECT_TRUE(b.output->Reports().empty());
}

class MacroStore : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("keyactions-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir);
    ASSERT_TRUE(store.OpenOrCreate((m_dir / "model.db").string()));
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  int AddMacro(int playTimes, const std::vector<MacroStep>& steps) {
    MacroRecord macro;
    macro.name = "m";
    macro.playTimes = playTimes;
    const int id = store.AddMacro(macro);
    // Inserted in reverse so the store order, not the insert order, decides.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      MacroStep step = *it;
      step.macroId = id;
      store.AddMacroStep(step);
    }
    return id;
  }
  static MacroStep Step(int index, int type, int value, int delay, const char* desc = "") {
    MacroStep s;
    s.recordIndex = index;
    s.type = type;
    s.value = value;
    s.delayTime = delay;
    s.description = desc;
    return s;
  }
  ProfileStore store;

 private:
  std::filesystem::path m_dir;
};

TEST_F(MacroStore, MacroPressedTwicePlaysTwiceInOrder) {
  Bench b;
  const int id = AddMacro(1, {Step(0, 2, 'A', 0), Step(1, 3, 'A', 12), Step(2, 2, 8, 0, "Backspace"),
                              Step(3, 1, 'A', 0), Step(4, 3, 8, 0, "Backspace")});
  b.Map(30, 3, id);
  b.actions->OnFilterKey(0, 30, 1);
  b.actions->OnFilterKey(0, 30, 0);
  b.actions->OnFilterKey(0, 30, 1);
  ASSERT_EQ(b.queued, (std::vector<int>{id, id}));
  EXPECT_TRUE(b.output->Reports().empty()) << "a queued macro waits for the worker";
  const std::vector<Change> once = {
      {kKey, kUsageA, true}, {kKey, kUsageA, false}, {kKey, kUsageBackspace, true}, {kKey, kUsageBackspace, false}};
  for (int macroId : b.queued) {
    b.pauses.clear();
    EXPECT_TRUE(b.actions->PlayMacro(store, macroId));
    EXPECT_EQ(b.NewChanges(), once);
    // A step of type 1 is skipped; delays below 5 ms become 5 ms.
    EXPECT_EQ(b.pauses, (std::vector<int>{5, 12, 5, 5}));
  }
}

TEST_F(MacroStore, RepetitionsReleaseEverythingAndMouseStepsPressButtons) {
  Bench b;
  const int id = AddMacro(2, {Step(0, 2, 3, 0, "mouse_right"), Step(1, 2, 0xAD, 0), Step(2, 2, 'A', 0)});
  EXPECT_TRUE(b.actions->PlayMacro(store, id));
  // 0xAD is the mute key's virtual key, played through the consumer part.
  const std::vector<Change> round = {{kButton, 1, true},     {kConsumer, 0x0E2, true}, {kKey, kUsageA, true},
                                     {kKey, kUsageA, false}, {kButton, 1, false},      {kConsumer, 0x0E2, false}};
  std::vector<Change> twice = round;
  twice.insert(twice.end(), round.begin(), round.end());
  EXPECT_EQ(b.NewChanges(), twice);
}

TEST_F(MacroStore, MissingMacroOrDeviceWritesNoSteps) {
  Bench b;
  EXPECT_FALSE(b.actions->PlayMacro(store, 4711));
  std::vector<Change> changes = b.NewChanges();
  EXPECT_TRUE(changes.empty());

  auto failing = std::make_unique<RecordingOutput>(/*openError=*/5);
  std::vector<std::unique_ptr<VirtualInputOutput>> outputs;
  outputs.push_back(std::move(failing));
  VHidev absent(std::move(outputs), [](const std::string&) {});
  SoftwareKeyActions actions(absent, {}, {}, nullptr, [](int) { return true; });
  EXPECT_FALSE(actions.PlayMacro(store, AddMacro(1, {Step(0, 2, 'A', 0)})));
}

TEST_F(MacroStore, HugePlayCountWithoutPlayableStepsEndsAtOnce) {
  Bench b;
  const int id = AddMacro(1000000000, {Step(0, 1, 'A', 0)});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(b.actions->PlayMacro(store, id));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(b.output->Reports().size(), 4u) << "only the release before playback";
  EXPECT_TRUE(b.pauses.empty());
}

TEST_F(MacroStore, StoppedMacroReleasesEverythingAndLaterMacrosPlay) {
  Bench b;
  const int id =
      AddMacro(3, {Step(0, 2, 'A', 0), Step(1, 2, 3, 0, "mouse_right"), Step(2, 2, 0xAD, 0), Step(3, 3, 'A', 0)});
  int pauses = 0;
  b.onPause = [&] {
    if (++pauses == 3) b.actions->StopPlayback();
  };
  EXPECT_FALSE(b.actions->PlayMacro(store, id));
  EXPECT_EQ(b.pauses.size(), 3u) << "playback ends at the step it was stopped in";
  EXPECT_FALSE(b.AnythingHeld());

  b.onPause = nullptr;
  b.pauses.clear();
  EXPECT_TRUE(b.actions->PlayMacro(store, id));
  EXPECT_EQ(b.pauses.size(), 12u);
  EXPECT_FALSE(b.AnythingHeld());
}

TEST_F(MacroStore, StopEndsALongDelayPromptly) {
  auto recording = std::make_unique<RecordingOutput>();
  RecordingOutput* output = recording.get();
  std::vector<std::unique_ptr<VirtualInputOutput>> outputs;
  outputs.push_back(std::move(recording));
  VHidev device(std::move(outputs), [](const std::string&) {});
  SoftwareKeyActions actions(device, {}, {}, nullptr);  // sleeps on the clock
  const int id = AddMacro(1, {Step(0, 2, 'A', 0), Step(1, 2, 'B', 5000), Step(2, 3, 'A', 0)});
  const auto start = std::chrono::steady_clock::now();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    actions.StopPlayback();
  });
  EXPECT_FALSE(actions.PlayMacro(store, id));
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  VHidevDecoder decoder;
  std::vector<Change> changes;
  for (const VHidevReport& r : output->Reports()) decoder.Apply(r, &changes);
  EXPECT_EQ(changes.size(), 4u) << "A and B pressed, then both released";
  std::vector<Change> held;
  decoder.ReleaseAll(&held);
  EXPECT_TRUE(held.empty());
}

TEST(KeyActionsTest, WebAddresses) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"example.com", "https://www.example.com"},
      {"www.example.com", "https://www.example.com"},
      {"http://example.com", "http://example.com"},
      {"https://www.example.com/a?b=c", "https://www.example.com/a?b=c"},
      {"example.com/path://x", "https://www.example.com/path://x"},
      {"localhost:8080", "https://www.localhost:8080"},
      {"://example.com", "https://www.://example.com"},
      {"HTTPS://example.com", "HTTPS://example.com"},
      // Nothing but web pages opens, whatever a stored or imported profile says.
      {"file:///etc/passwd", ""},
      {"javascript://alert(1)", ""},
      {"ftp://example.com", ""},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(WebAddressOf(typed), expected) << typed;
}

TEST(KeyActionsTest, ProgramPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"/bin/sh", "/bin/sh"},
      {"  /bin/sh ", "/bin/sh"},
      {"sh", "/usr/bin/sh"},
      {"", ""},
      {"   ", ""},
      {"/etc/passwd", ""},  // not executable
      {"/usr/bin", ""},     // a folder
      {"/no/such/program", ""},
      {"bin/sh", ""},  // relative
      {"no-such-program-keltrane", ""},
  };
  for (const auto& [typed, expected] : cases) {
    std::string want = expected;
    // PATH may list /bin before /usr/bin on some systems.
    if (std::string(typed) == "sh" && ProgramPathOf(typed) == "/bin/sh") want = "/bin/sh";
    EXPECT_EQ(ProgramPathOf(typed), want) << typed;
  }
}

struct RunnerLog : KeyActionRunner {
  std::vector<std::string> calls;
  void StartProgram(const std::string& path) override { calls.push_back("start " + path); }
  void OpenAddress(const std::string& address) override { calls.push_back("open " + address); }
  void PasteText(const std::string& text) override { calls.push_back("paste " + text); }
  void SwitchProfile(int id) override { calls.push_back("profile " + std::to_string(id)); }
};

TEST(KeyActionsTest, KeyActionRecordsRunByType) {
  struct Case {
    KeyActionData data;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {{"", "/usr/bin/prog a", 8}, {"start /usr/bin/prog a"}},
      {{"", "", 8}, {}},
      {{"example.com", "", 9}, {"open https://www.example.com"}},
      {{"file:///etc/passwd", "", 9}, {}},
      {{"", "", 9}, {}},
      {{"hello", "", 10}, {"paste hello"}},
      {{"", "", 10}, {}},
      {{"", "3", 11}, {"profile 3"}},
      {{"x", "y", 7}, {}},
  };
  for (const Case& c : cases) {
    RunnerLog log;
    RunKeyAction(c.data, log);
    EXPECT_EQ(log.calls, c.calls) << c.data.type;
  }
}

struct FakeClipboard : ClipboardText {
  bool hasText = false;
  std::string text;
  bool Get(std::string* out) override {
    if (hasText) *out = text;
    return hasText;
  }
  void Set(const std::string& t) override {
    hasText = true;
    text = t;
  }
  void Clear() override {
    hasText = false;
    text.clear();
  }
};

TEST(KeyActionsTest, PasteKeepsTheEarlierClipboardText) {
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier);
    Bench b;
    FakeClipboard clipboard;
    if (earlier) clipboard.Set("earlier");
    std::vector<std::string> duringPauses;
    PasteTextThroughClipboard("typed text", clipboard, *b.device, [&](int) {
      duringPauses.push_back(clipboard.text);
      return true;
    });
    EXPECT_EQ(duringPauses, (std::vector<std::string>{"typed text", "typed text"}));
    const std::vector<Change> ctrlV = {
        {kKey, kUsageCtrl, true}, {kKey, kUsageV, true}, {kKey, kUsageV, false}, {kKey, kUsageCtrl, false}};
    EXPECT_EQ(b.NewChanges(), ctrlV);
    EXPECT_EQ(clipboard.hasText, earlier);
    EXPECT_EQ(clipboard.text, earlier ? "earlier" : "");
  }
  Bench b;
  FakeClipboard clipboard;
  clipboard.Set("kept");
  PasteTextThroughClipboard("", clipboard, *b.device, [](int) { return true; });
  EXPECT_EQ(clipboard.text, "kept");
  EXPECT_TRUE(b.output->Reports().empty());
}

TEST(KeyActionsTest, ProgramPathIsNotInterpretedByAShell) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("keyactions-spawn-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path marker = dir / "ran";
  const std::filesystem::path program = dir / "my prog;touch injected";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  ASSERT_TRUE(StartProgramWithoutShell(program.string()));
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists("injected"));
  EXPECT_FALSE(StartProgramWithoutShell((dir / "missing").string()));
  EXPECT_FALSE(StartProgramWithoutShell(""));
  std::filesystem::remove_all(dir);
}

TEST_F(MacroStore, KeyActionRecordIsReadFromTheStore) {
  RunnerLog log;
  const int web = store.AddKeyActionData("example.com", "", 9);
  const int profile = store.AddKeyActionData("", "2", 11);
  EXPECT_TRUE(RunKeyActionRecord(store, web, log));
  EXPECT_TRUE(RunKeyActionRecord(store, profile, log));
  EXPECT_FALSE(RunKeyActionRecord(store, profile + 100, log));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"open https://www.example.com", "profile 2"}));
}

}  // namespace
}  // namespace keltrane::host
