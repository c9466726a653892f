// Tests of the key table builder and the filter's routing core and requests.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <future>
#include <thread>

#include "host/KeyFilter.h"
#include "host/KeyUsage.h"

namespace keltrane::host {
namespace {

int SameCode(int code) { return code; }

KeyTable TableOf(const std::vector<int>& codes) {
  std::vector<KeyMapping> mappings;
  for (int code : codes) mappings.push_back(KeyMapping{.keyCode = code, .macroType = 2, .macroValue = 4});
  KeyTable table;
  std::map<int, KeyMapping> keyMap;
  BuildKeyTable(mappings, &table, &keyMap);
  return table;
}

TEST(KeyTableTest, EntriesInStoreOrderAndOnlyTheFirst256) {
  std::vector<KeyMapping> mappings;
  for (int i = 0; i < 300; ++i) mappings.push_back(KeyMapping{.keyCode = 0x100 + i, .macroValue = i});
  KeyTable table;
  table.fill(0xEE);
  std::map<int, KeyMapping> keyMap;
  keyMap[1] = KeyMapping{};
  BuildKeyTable(mappings, &table, &keyMap);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(table[i * 4], (0x100 + i) & 0xFF) << i;
    EXPECT_EQ(table[i * 4 + 1], (0x100 + i) >> 8) << i;
    EXPECT_EQ(table[i * 4 + 2], 7) << i;
    EXPECT_EQ(table[i * 4 + 3], 2) << i;
  }
  EXPECT_EQ(keyMap.size(), 256u) << "the old key map is emptied; mappings past 256 stay out";
  EXPECT_EQ(keyMap.count(0x100 + 255), 1u);
  EXPECT_EQ(keyMap.count(0x100 + 256), 0u);

  BuildKeyTable({}, &table, &keyMap);
  EXPECT_EQ(table, KeyTable{}) << "a layer without mappings gives a table of zeros";
  EXPECT_TRUE(keyMap.empty());
}

TEST(KeyTableTest, KeyEventBytes) {
  const KeyEvent event{0x1E2, 9, true};
  const auto bytes = EncodeKeyEvent(event);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0xE2, 0x01, 9, 1}));
  EXPECT_EQ(DecodeKeyEvent(bytes), event);
  EXPECT_FALSE(DecodeKeyEvent({4, 0, 0, 0xFE}).pressed) << "only bit 0 says pressed";
}

struct Step {
  enum { kEvent, kSetTable } what;
  InputEvent event;
  std::vector<int> table;
};

Step Ev(std::uint16_t type, std::uint16_t code, std::int32_t value) { return {Step::kEvent, {type, code, value}, {}}; }
Step Key(std::uint16_t code, std::int32_t value) { return Ev(EV_KEY, code, value); }
Step Syn() { return Ev(EV_SYN, SYN_REPORT, 0); }
Step Table(std::vector<int> codes) { return {Step::kSetTable, {}, std::move(codes)}; }

struct RouteCase {
  const char* name;
  std::vector<int> table;
  std::vector<Step> steps;
  std::vector<KeyEvent> reported;
  std::vector<InputEvent> passed;
};

TEST(KeyRouterTest, RoutesByTheTableAndKeepsEachKeyOnItsPath) {
  const InputEvent syn{EV_SYN, SYN_REPORT, 0};
  const RouteCase cases[] = {
      {"table key reported, frame with nothing passed is dropped",
       {KEY_A},
       {Ev(EV_MSC, MSC_SCAN, 0x70004), Key(KEY_A, 1), Syn(), Key(KEY_A, 0), Syn()},
       {{KEY_A, 0, true}, {KEY_A, 0, false}},
       {}},
      {"other keys pass unchanged with their scan codes and repeats",
       {KEY_A},
       {Ev(EV_MSC, MSC_SCAN, 0x70005), Key(KEY_B, 1), Syn(), Key(KEY_B, 2), Syn(), Key(KEY_B, 0), Syn()},
       {},
       {{EV_MSC, MSC_SCAN, 0x70005}, {EV_KEY, KEY_B, 1}, syn, {EV_KEY, KEY_B, 2}, syn, {EV_KEY, KEY_B, 0}, syn}},
      {"repeats of a reported key are not reported",
       {KEY_A},
       {Key(KEY_A, 1), Syn(), Key(KEY_A, 2), Syn(), Key(KEY_A, 2), Syn(), Key(KEY_A, 0), Syn()},
       {{KEY_A, 0, true}, {KEY_A, 0, false}},
       {}},
      {"mixed frame: the table key leaves, the rest keeps its order",
       {KEY_A},
       {Ev(EV_MSC, MSC_SCAN, 1), Key(KEY_LEFTSHIFT, 1), Ev(EV_MSC, MSC_SCAN, 2), Key(KEY_A, 1), Ev(EV_MSC, MSC_SCAN, 3),
        Key(KEY_C, 1), Ev(EV_LED, LED_CAPSL, 1), Syn()},
       {{KEY_A, 0, true}},
       {{EV_MSC, MSC_SCAN, 1},
        {EV_KEY, KEY_LEFTSHIFT, 1},
        {EV_MSC, MSC_SCAN, 3},
        {EV_KEY, KEY_C, 1},
        {EV_LED, LED_CAPSL, 1},
        syn}},
      {"key pressed before the table took it is released where it was pressed",
       {},
       {Key(KEY_A, 1), Syn(), Table({KEY_A}), Key(KEY_A, 2), Syn(), Key(KEY_A, 0), Syn(), Key(KEY_A, 1), Syn()},
       {{KEY_A, 0, true}},
       {{EV_KEY, KEY_A, 1}, syn, {EV_KEY, KEY_A, 2}, syn, {EV_KEY, KEY_A, 0}, syn}},
      {"key pressed while reported is still reported released after the table dropped it",
       {KEY_A},
       {Key(KEY_A, 1), Syn(), Table({}), Key(KEY_A, 2), Syn(), Key(KEY_A, 0), Syn(), Key(KEY_A, 1), Syn()},
       {{KEY_A, 0, true}, {KEY_A, 0, false}},
       {{EV_KEY, KEY_A, 1}, syn}},
      {"a release never pressed here is not reported", {KEY_A}, {Key(KEY_A, 0), Syn()}, {}, {{EV_KEY, KEY_A, 0}, syn}},
      {"dropped-events marker is not passed",
       {},
       {Ev(EV_SYN, SYN_DROPPED, 0), Key(KEY_B, 1), Syn()},
       {},
       {{EV_KEY, KEY_B, 1}, syn}},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyRouter router(SameCode);
    router.SetTable(TableOf(c.table));
    std::vector<KeyEvent> reported;
    std::vector<InputEvent> passed;
    for (const Step& step : c.steps) {
      if (step.what == Step::kSetTable) {
        KeyTable table{};
        for (std::size_t i = 0; i < step.table.size(); ++i) table[i * 4] = static_cast<std::uint8_t>(step.table[i]);
        router.SetTable(table);
      } else {
        router.Route(step.event, &reported, &passed);
      }
    }
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(passed, c.passed);
  }
}

TEST(KeyRouterTest, ReportsTheTableCodeAndReleasesHeldKeysOnTheirPaths) {
  // The default code map: evdev A is table code 4 (its HID usage).
  KeyRouter router(TableKeyCodeOfEvdev);
  router.SetTable(TableOf({4}));
  std::vector<KeyEvent> reported;
  std::vector<InputEvent> passed;
  for (InputEvent e : {InputEvent{EV_KEY, KEY_A, 1}, InputEvent{EV_KEY, KEY_B, 1}, InputEvent{EV_SYN, SYN_REPORT, 0}})
    router.Route(e, &reported, &passed);
  ASSERT_EQ(reported, (std::vector<KeyEvent>{{4, 0, true}}));
  reported.clear();
  passed.clear();
  router.ReleaseHeld(&reported, &passed);
  EXPECT_EQ(reported, (std::vector<KeyEvent>{{4, 0, false}}));
  EXPECT_EQ(passed, (std::vector<InputEvent>{{EV_KEY, KEY_B, 0}, {EV_SYN, SYN_REPORT, 0}}));
  reported.clear();
  passed.clear();
  router.ReleaseHeld(&reported, &passed);
  EXPECT_TRUE(reported.empty());
  EXPECT_TRUE(passed.empty());
}

// The game mode keeps the Windows keys, Alt+Tab and Alt+F4 from the desktop: the
// blocked key's press, repeats and release go nowhere, Alt itself still passes, a
// key held before the mode changed keeps its path, and a mapped key is still reported.
TEST(KeyRouterTest, GameModeDropsItsKeysAndNothingStaysPressed) {
  auto K = [](int code, int value) { return InputEvent{EV_KEY, static_cast<std::uint16_t>(code), value}; };
  struct Case {
    const char* name;
    GameModeKeys keys;
    std::vector<InputEvent> in;
    std::vector<InputEvent> passed;  // key events only
  };
  const GameModeKeys all{true, true, true};
  const Case cases[] = {
      {"Windows key dropped", all, {K(KEY_LEFTMETA, 1), K(KEY_LEFTMETA, 2), K(KEY_LEFTMETA, 0)}, {}},
      {"Windows key passes when not blocked",
       {false, true, true},
       {K(KEY_RIGHTMETA, 1), K(KEY_RIGHTMETA, 0)},
       {K(KEY_RIGHTMETA, 1), K(KEY_RIGHTMETA, 0)}},
      {"Alt+Tab: Alt passes, Tab does not",
       all,
       {K(KEY_LEFTALT, 1), K(KEY_TAB, 1), K(KEY_TAB, 0), K(KEY_LEFTALT, 0)},
       {K(KEY_LEFTALT, 1), K(KEY_LEFTALT, 0)}},
      {"Tab without Alt passes", all, {K(KEY_TAB, 1), K(KEY_TAB, 0)}, {K(KEY_TAB, 1), K(KEY_TAB, 0)}},
      {"Alt released first: Tab's release is dropped too",
       all,
       {K(KEY_RIGHTALT, 1), K(KEY_TAB, 1), K(KEY_RIGHTALT, 0), K(KEY_TAB, 0)},
       {K(KEY_RIGHTALT, 1), K(KEY_RIGHTALT, 0)}},
      {"Alt+F4 dropped", all, {K(KEY_LEFTALT, 1), K(KEY_F4, 1), K(KEY_F4, 0)}, {K(KEY_LEFTALT, 1)}},
      {"Alt+F4 passes when only Alt+Tab is blocked",
       {false, true, false},
       {K(KEY_LEFTALT, 1), K(KEY_F4, 1), K(KEY_F4, 0)},
       {K(KEY_LEFTALT, 1), K(KEY_F4, 1), K(KEY_F4, 0)}},
  };
  for (const Case& c : cases) {
    KeyRouter router(TableKeyCodeOfEvdev);
    router.SetGameModeKeys(c.keys);
    std::vector<KeyEvent> reported;
    std::vector<InputEvent> passed;
    for (const InputEvent& e : c.in) router.Route(e, &reported, &passed);
    std::vector<InputEvent> keys;
    for (const InputEvent& e : passed)
      if (e.type == EV_KEY) keys.push_back(e);
    EXPECT_EQ(keys, c.passed) << c.name;
    EXPECT_TRUE(reported.empty()) << c.name;
  }

  // A key held when the mode starts is released where it was pressed.
  KeyRouter router(TableKeyCodeOfEvdev);
  router.SetTable(TableOf({4}));  // A is mapped
  std::vector<KeyEvent> reported;
  std::vector<InputEvent> passed;
  router.Route(K(KEY_LEFTMETA, 1), &reported, &passed);
  router.SetGameModeKeys(all);
  router.Route(K(KEY_LEFTMETA, 0), &reported, &passed);
  router.Route(K(KEY_A, 1), &reported, &passed);
  EXPECT_EQ(passed, (std::vector<InputEvent>{K(KEY_LEFTMETA, 1), K(KEY_LEFTMETA, 0)}));
  EXPECT_EQ(reported, (std::vector<KeyEvent>{{4, 0, true}}));
  // Going away with a dropped key held sends nothing for it.
  passed.clear();
  reported.clear();
  router.Route(K(KEY_RIGHTMETA, 1), &reported, &passed);
  router.ReleaseHeld(&reported, &passed);
  for (const InputEvent& e : passed) EXPECT_NE(e.code, KEY_RIGHTMETA);
}

TEST(KeyRouterTest, StormLosesAndReordersNothing) {
  KeyRouter router(SameCode);
  router.SetTable(TableOf({KEY_A, KEY_S, KEY_D}));
  const int keys[] = {KEY_A, KEY_B, KEY_S, KEY_C, KEY_D, KEY_E};
  std::vector<InputEvent> input;
  std::vector<KeyEvent> expectReported;
  std::vector<InputEvent> expectPassed;
  for (int i = 0; i < 10000; ++i) {
    const int code = keys[(i / 2) % 6];
    const InputEvent key{EV_KEY, static_cast<std::uint16_t>(code), i % 2 == 0 ? 1 : 0};
    input.push_back(key);
    input.push_back({EV_SYN, SYN_REPORT, 0});
    if (code == KEY_A || code == KEY_S || code == KEY_D) {
      expectReported.push_back({static_cast<std::uint16_t>(code), 0, key.value == 1});
    } else {
      expectPassed.push_back(key);
      expectPassed.push_back({EV_SYN, SYN_REPORT, 0});
    }
  }
  std::vector<KeyEvent> reported;
  std::vector<InputEvent> passed;
  for (const InputEvent& e : input) router.Route(e, &reported, &passed);
  EXPECT_EQ(reported, expectReported);
  EXPECT_EQ(passed, expectPassed);
}

TEST(KeyFilterCoreTest, RequestsTableCommitAndWait) {
  KeyFilterCore core(SameCode);
  const KeyTable table = TableOf({KEY_A});
  EXPECT_FALSE(core.SetKeyTable(table.data(), 100)) << "only 256 or 1024 bytes";
  EXPECT_FALSE(core.SetKeyTable(nullptr, 1024));
  KeyEvent event;
  EXPECT_EQ(core.WaitKeyEvent(&event), WaitResult::kFailed) << "no keyboard: fails at once";
  core.SetAvailable(true);
  ASSERT_TRUE(core.SetKeyTable(table.data(), table.size()));
  std::vector<InputEvent> passed;
  const InputEvent press{EV_KEY, KEY_A, 1};
  core.Feed(0, &press, 1, &passed);
  EXPECT_EQ(passed.size(), 1u) << "the table counts only after the commit";
  ASSERT_TRUE(core.CommitTable());
  passed.clear();
  const InputEvent release{EV_KEY, KEY_A, 0};
  core.Feed(0, &release, 1, &passed);  // follows its press: passed
  core.Feed(0, &press, 1, &passed);
  EXPECT_EQ(passed.size(), 1u);
  ASSERT_EQ(core.WaitKeyEvent(&event), WaitResult::kEvent);
  EXPECT_EQ(event, (KeyEvent{KEY_A, 0, true}));

  const std::uint8_t zeros[256] = {};
  ASSERT_TRUE(core.SetKeyTable(zeros, sizeof zeros));
  ASSERT_TRUE(core.CommitTable());
  passed.clear();
  core.Feed(0, &release, 1, &passed);
  EXPECT_TRUE(passed.empty()) << "the held key is released where it was pressed";
  ASSERT_EQ(core.WaitKeyEvent(&event), WaitResult::kEvent);
  EXPECT_EQ(event, (KeyEvent{KEY_A, 0, false}));
}

TEST(KeyFilterCoreTest, EachNodeKeepsItsOwnKeysAndALostNodeReleasesThem) {
  KeyFilterCore core(SameCode);
  const KeyTable table = TableOf({KEY_A});
  core.SetKeyTable(table.data(), table.size());
  core.CommitTable();
  core.SetAvailable(true);
  std::vector<InputEvent> passed;
  const InputEvent pressA{EV_KEY, KEY_A, 1}, pressB{EV_KEY, KEY_B, 1}, syn{EV_SYN, SYN_REPORT, 0};
  core.Feed(1, &pressA, 1, &passed);
  core.Feed(2, &pressB, 1, &passed);
  core.Feed(1, &syn, 1, &passed);
  EXPECT_EQ(passed, (std::vector<InputEvent>{pressB})) << "node 1's frame passed nothing";
  KeyEvent event;
  ASSERT_EQ(core.WaitKeyEvent(&event), WaitResult::kEvent);
  passed.clear();
  core.DeviceGone(1, &passed);
  EXPECT_TRUE(passed.empty());
  ASSERT_EQ(core.WaitKeyEvent(&event), WaitResult::kEvent);
  EXPECT_EQ(event, (KeyEvent{KEY_A, 0, false}));
  core.DeviceGone(2, &passed);
  EXPECT_EQ(passed, (std::vector<InputEvent>{{EV_KEY, KEY_B, 0}, syn}));
}

TEST(KeyFilterCoreTest, CancelEndsAPendingOrTheNextWait) {
  KeyFilterCore core(SameCode);
  core.SetAvailable(true);
  auto waiting = std::async(std::launch::async, [&] {
    KeyEvent event;
    return core.WaitKeyEvent(&event);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  core.CancelWait();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), WaitResult::kCancelled);

  core.CancelWait();
  KeyEvent event;
  EXPECT_EQ(core.WaitKeyEvent(&event), WaitResult::kCancelled) << "a cancel before the wait is kept";

  auto lost = std::async(std::launch::async, [&] {
    KeyEvent e;
    return core.WaitKeyEvent(&e);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  core.SetAvailable(false);
  ASSERT_EQ(lost.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(lost.get(), WaitResult::kFailed) << "losing the keyboard ends the wait";
}

TEST(KeyFilterCoreTest, FullQueueDropsAndCounts) {
  KeyFilterCore core(SameCode);
  const KeyTable table = TableOf({KEY_A});
  core.SetKeyTable(table.data(), table.size());
  core.CommitTable();
  std::vector<InputEvent> events;
  for (std::size_t i = 0; i < KeyFilterCore::kQueueLimit + 10; ++i)
    events.push_back({EV_KEY, KEY_A, static_cast<std::int32_t>(i % 2 == 0 ? 1 : 0)});
  std::vector<InputEvent> passed;
  core.Feed(0, events.data(), events.size(), &passed);
  EXPECT_EQ(core.DroppedEvents(), 10u);
  KeyEvent event;
  EXPECT_EQ(core.WaitKeyEvent(&event), WaitResult::kEvent) << "queued events are delivered without a keyboard";
}

}  // namespace
}  // namespace keltrane::host
