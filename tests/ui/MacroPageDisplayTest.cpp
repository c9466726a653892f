// The macro page in the main window on the X server with the simulated keyboard: the macro list and its actions,
// recording keys and mouse buttons typed through XTest, the delay policies, play count, step editing, macro
// files, store failures, and a screenshot. Results are read back from the store and the host remapping table.
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "app/AppState.h"
#include "app/Language.h"
#include "app/NameFilter.h"
#include "model/KeyFunctionType.h"
#include "model/LanguageIds.h"
#include "model/LanguageKeys.h"
#include "model/Records.h"
#include "store/ProfileStore.h"
#include "ui/KeyboardDlg.h"
#include "ui/MacroPage.h"
#include "ui/MessageBox.h"

// Xlib last (in the fixture): its macros would break the headers above.
#include <linux/input-event-codes.h>

#include "MainWindowFixture.h"

using namespace LumoUI;
using namespace keltrane::ui;
using keltrane::LanguageText;
using keltrane::MacroRecord;
using keltrane::MacroStep;

namespace {

constexpr int kVirtualKeyA = 65;

std::string Text(int key) { return LanguageText(key); }
constexpr int kVirtualKeyB = 66;

class MacroPageDisplay : public ui_test::MainWindowFixture {
 protected:
  void SetUp() override {
    // Every test starts with an empty database.
    if (!s_root.empty()) std::filesystem::remove_all(s_root / "data");
    if (!s_root.empty()) std::filesystem::create_directories(s_root / "data");
    ui_test::MainWindowFixture::SetUp();
  }

  // Opens the window and goes to the macro tab.
  void OpenMacroPage() {
    OpenConnected();
    ASSERT_NE(Page(), nullptr);
    Click(ScreenOf(kIdTabs, CPoint(40, 200)));
    ASSERT_TRUE(Pump([&] { return m_window->SelectedTab() == 2; })) << "the macro tab was not selected";
    Headless::PumpFor(150);
  }

  MacroPage* Page() { return dynamic_cast<MacroPage*>(m_window->PageAt(2)); }
  keltrane::ProfileStore& Store() { return m_window->Store(); }
  template <typename T>
  T* Ctl(UINT id) {
    return dynamic_cast<T*>(m_window->GetControl(id));
  }
  DListBox* List() { return Ctl<DListBox>(kIdMacroList); }
  CRecordList* Steps() { return Ctl<CRecordList>(kIdSteps); }

  std::vector<MacroRecord> Macros() {
    std::vector<MacroRecord> macros;
    Store().ListMacros(macros);
    return macros;
  }
  std::vector<MacroStep> StoredSteps(int macroId) {
    std::vector<MacroStep> steps;
    Store().ListMacroSteps(macroId, steps);
    return steps;
  }
  std::vector<std::string> ListTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < List()->GetItemCount(); ++i) texts.push_back(List()->GetItemText(i));
    return texts;
  }

  // Clicks row `row` of the macro list.
  void ClickListRow(int row) { Click(ScreenOf(kIdMacroList, CPoint(100, row * List()->GetItemHeight() + 16))); }

  // A macro with steps, made in the store and shown by reloading the page; returns its id.
  int StoredMacro(const std::string& name, const std::vector<std::pair<int, int>>& typeAndKey) {
    const int id = Store().CreateMacro(name);
    std::vector<MacroStep> steps;
    int index = 0;
    for (const auto& [type, key] : typeAndKey)
      steps.push_back(MacroStep{0, id, type, index, key, 10 * (index + 1), std::string(1, static_cast<char>(key))}),
          ++index;
    Store().AddMacroSteps(steps);
    Page()->Reload();
    Headless::PumpFor(50);
    return id;
  }

  void Key(int evdev, bool press) {
    XTestFakeKeyEvent(m_x, static_cast<unsigned>(evdev + 8), press ? True : False, CurrentTime);
    XFlush(m_x);
  }
  void Button(int button, bool press) {
    XTestFakeButtonEvent(m_x, static_cast<unsigned>(button), press ? True : False, CurrentTime);
    XFlush(m_x);
  }

  void StartRecording() {
    Click(ScreenOf(kIdStartRecording));
    ASSERT_TRUE(Pump([&] { return Page()->Recording(); })) << "recording did not start";
    Headless::PumpFor(150);  // the release of the click that started it
  }
  void StopRecording() {
    Click(ScreenOf(kIdStopRecording));
    ASSERT_TRUE(Pump([&] { return !Page()->Recording(); })) << "recording did not stop";
  }

  // Whether another program can take the keyboard now (nothing of ours holds it).
  bool KeyboardFree() {
    const int result = XGrabKeyboard(m_x, DefaultRootWindow(m_x), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XUngrabKeyboard(m_x, CurrentTime);
    XSync(m_x, False);
    return result == GrabSuccess;
  }

  // Answers the next message box with OK and keeps its text in `body` (empty when none opened).
  void AnswerNextMessageBox(std::string* body) {
    ui_test::After(300, [body] {
      HWND box = Manager::FindWindowW("LumoClient", kMessageBoxTitle);
      auto* dialog = box ? dynamic_cast<MDialog*>(GetWindowObject(box)) : nullptr;
      auto* text = dialog ? dynamic_cast<MControlFont*>(dialog->GetControl(32)) : nullptr;
      if (text) *body = text->GetTitle();
      if (box) PostMessageW(box, WM_CLOSE, 0, 0);
    });
  }

  static std::vector<int> Delays(const std::vector<MacroStep>& steps) {
    std::vector<int> delays;
    for (const MacroStep& s : steps) delays.push_back(s.delayTime);
    return delays;
  }
  static std::vector<std::pair<int, int>> TypesAndValues(const std::vector<MacroStep>& steps) {
    std::vector<std::pair<int, int>> out;
    for (const MacroStep& s : steps) out.emplace_back(s.type, s.value);
    return out;
  }
};

constexpr int kDown = keltrane::kStepTypeKeyPressed;
constexpr int kUp = keltrane::kStepTypeKeyReleased;

TEST_F(MacroPageDisplay, NewCopyAndListMenuNameTheMacrosAndCopyTheirSteps) {
  OpenMacroPage();
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_FALSE(Ctl<MButton>(kIdDeleteMacro)->IsEnabled()) << "with no macro only add and import act";
  EXPECT_TRUE(Ctl<MButton>(kIdNewMacro)->IsEnabled());

  Click(ScreenOf(kIdNewMacro));
  Click(ScreenOf(kIdNewMacro));
  const std::string word = LanguageText(keltrane::lang::kMacroWord);
  ASSERT_EQ(Macros().size(), 2u);
  EXPECT_EQ(Macros()[0].name, word + " 1");
  EXPECT_EQ(Macros()[1].name, word + " 2");
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{word + " 1", word + " 2"}));
  EXPECT_EQ(List()->GetCurSel(), 1) << "a new macro is selected";
  EXPECT_EQ(Page()->LoadedMacro(), Macros()[1].macroId);
  EXPECT_TRUE(Ctl<MButton>(kIdDeleteMacro)->IsEnabled());

  // The first macro gets steps and settings; a copy has them all under the source's name followed by " - 1".
  const int source = Macros()[0].macroId;
  MacroRecord settings{source, "", 0, 7, 3, 40};
  ASSERT_TRUE(Store().UpdateMacroSettings(settings));
  std::vector<MacroStep> steps = {{0, source, kDown, 0, kVirtualKeyA, 12, "A"},
                                  {0, source, kUp, 1, kVirtualKeyA, 0, "A"}};
  Store().AddMacroSteps(steps);
  ClickListRow(0);
  ASSERT_EQ(Page()->LoadedMacro(), source);
  EXPECT_EQ(Steps()->GetItemCount(), 2);
  EXPECT_EQ(std::string(Ctl<MEdit>(kIdPlayCount)->GetEditText()), "7");
  EXPECT_TRUE(Ctl<CRadioButton>(kIdDelayFixed)->GetCheck());
  EXPECT_EQ(std::string(Ctl<MEdit>(kIdFixedDelay)->GetEditText()), "40");
  EXPECT_TRUE(Ctl<MEdit>(kIdFixedDelay)->IsEnabled());

  Click(ScreenOf(kIdCopyMacro));
  ASSERT_EQ(Macros().size(), 3u);
  const MacroRecord copy = Macros()[2];
  EXPECT_EQ(copy.name, word + " 1 - 1");
  EXPECT_EQ(copy.playTimes, 7);
  EXPECT_EQ(copy.delayType, 3);
  EXPECT_EQ(copy.delayTime, 40);
  EXPECT_EQ(TypesAndValues(StoredSteps(copy.macroId)), TypesAndValues(StoredSteps(source)));
  EXPECT_EQ(Delays(StoredSteps(copy.macroId)), (std::vector<int>{12, 0}));
  EXPECT_EQ(List()->GetCurSel(), 0) << "the selection stays on the source";
  EXPECT_EQ(ListTexts().back(), word + " 1 - 1");

  // After a copy the list's right click offers "copy again" (menu item 610), which copies the same source.
  // On another row: the selection stays on the loaded macro.
  const CPoint secondRow = ScreenOf(kIdMacroList, CPoint(100, List()->GetItemHeight() + 16));
  XTestFakeMotionEvent(m_x, -1, secondRow.x, secondRow.y, CurrentTime);
  XFlush(m_x);
  Headless::PumpFor(80);
  // The menu runs its own loop: look at it from inside, then close it.
  bool menuShown = false;
  int selectedWhileOpen = -1;
  ui_test::After(400, [&] {
    HWND menu = Manager::FindWindowW("LumoClient", "Menu Window");
    menuShown = menu != nullptr;
    selectedWhileOpen = List()->GetCurSel();
    if (menu) PostMessageW(menu, WM_CLOSE, 0, 0);
  });
  XTestFakeButtonEvent(m_x, 3, True, CurrentTime);
  XTestFakeButtonEvent(m_x, 3, False, CurrentTime);
  XFlush(m_x);
  ASSERT_TRUE(Pump([&] { return selectedWhileOpen != -1; }));
  Headless::PumpFor(200);
  EXPECT_TRUE(menuShown) << "no context menu after a copy";
  EXPECT_EQ(selectedWhileOpen, 0);
  EXPECT_EQ(Page()->LoadedMacro(), source);
  EXPECT_EQ(Manager::FindWindowW("LumoClient", "Menu Window"), nullptr);
  m_window->PostMessageW(KM_MACRO_MENU, 0, kMacroMenuCopyAgain);
  ASSERT_TRUE(Pump([&] { return Macros().size() == 4u; }));
  EXPECT_EQ(Macros()[3].name, word + " 1 - 2");
  // Items the menu does not know do nothing.
  m_window->PostMessageW(KM_MACRO_MENU, 0, 611);
  Headless::PumpFor(100);
  EXPECT_EQ(Macros().size(), 4u);

  // Loading another macro forgets the copy source: no menu on a right click.
  ClickListRow(1);
  bool shownAgain = false;
  ui_test::After(300, [&] {
    HWND menu = Manager::FindWindowW("LumoClient", "Menu Window");
    shownAgain = menu != nullptr;
    if (menu) PostMessageW(menu, WM_CLOSE, 0, 0);
  });
  XTestFakeButtonEvent(m_x, 3, True, CurrentTime);
  XTestFakeButtonEvent(m_x, 3, False, CurrentTime);
  XFlush(m_x);
  Headless::PumpFor(600);
  EXPECT_FALSE(shownAgain);
}

TEST_F(MacroPageDisplay, RenameRefusesFilterWordsAndEmptyNamesAndStoresTheRest) {
  OpenMacroPage();
  Click(ScreenOf(kIdNewMacro));
  ASSERT_EQ(Macros().size(), 1u);
  const std::string original = Macros()[0].name;
  const std::string filterWord = keltrane::NameFilterWords().front();
  struct Case {
    std::string typed;
    std::string stored;  // what the store and the list hold afterwards
    int messageKey;      // 0: no message
  };
  const Case cases[] = {
      {"My " + filterWord + " macro", original, keltrane::lang::kNameHasFilterWord},
      {"", original, keltrane::lang::kNameRefused},
      {"Fast fire", "Fast fire", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Click(ScreenOf(kIdRenameMacro));
    ASSERT_EQ(List()->GetEditIndex(), 0) << "the in-place editor did not open";
    List()->SetEditText(c.typed.c_str());
    std::string body;
    if (c.messageKey) AnswerNextMessageBox(&body);
    List()->HideEdit(1);
    Headless::PumpFor(c.messageKey ? 600 : 100);
    EXPECT_EQ(body, c.messageKey ? LanguageText(c.messageKey) : "");
    EXPECT_EQ(Macros()[0].name, c.stored);
    EXPECT_EQ(List()->GetItemText(0), c.stored);
  }
}

TEST_F(MacroPageDisplay, DeletingAMacroPutsItsKeysBackToTheirDefault) {
  OpenMacroPage();
  Click(ScreenOf(kIdNewMacro));
  Click(ScreenOf(kIdNewMacro));
  Click(ScreenOf(kIdNewMacro));
  ASSERT_EQ(Macros().size(), 3u);
  const int doomed = Macros()[1].macroId;
  // Key F1 of the current profile plays the middle macro.
  keltrane::KeyMapping mapping;
  mapping.profile = m_window->CurrentProfile();
  mapping.fnLayer = 0;
  mapping.keyCode = 112;
  mapping.layoutValue = 112;
  mapping.layoutDesc = "F1";
  mapping.macroType = static_cast<int>(keltrane::KeyFunctionType::Macro);
  mapping.macroValue = doomed;
  mapping.macroDesc = Macros()[1].name;
  ASSERT_GT(Store().SaveKeyMapping(mapping), 0);
  m_window->RefreshHostRemapping();
  keltrane::KeyMapping found;
  ASSERT_TRUE(m_window->Session().KeyFilter()->LookUpMapping(112, &found));
  ASSERT_EQ(found.macroValue, doomed);

  ClickListRow(1);
  ASSERT_EQ(Page()->LoadedMacro(), doomed);
  Click(ScreenOf(kIdDeleteMacro));
  ASSERT_EQ(Macros().size(), 2u);
  EXPECT_FALSE(Store().GetKeyMapping(mapping.profile, 0, 112, found)) << "the key still plays a deleted macro";
  EXPECT_FALSE(m_window->Session().KeyFilter()->LookUpMapping(112, &found)) << "the host remapping still has the key";
  // The entry before the deleted one is selected and loaded.
  EXPECT_EQ(List()->GetItemCount(), 2);
  EXPECT_EQ(List()->GetCurSel(), 0);
  EXPECT_EQ(Page()->LoadedMacro(), Macros()[0].macroId);

  // Deleting the rest leaves an empty list with the editing controls off.
  Click(ScreenOf(kIdDeleteMacro));
  Click(ScreenOf(kIdDeleteMacro));
  EXPECT_TRUE(Macros().empty());
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_EQ(Page()->LoadedMacro(), 0);
  EXPECT_FALSE(Ctl<MButton>(kIdStartRecording)->IsEnabled());
}

TEST_F(MacroPageDisplay, RecordsTypedKeysWithTheirRhythmAndEndsCleanly) {
  OpenMacroPage();
  Click(ScreenOf(kIdNewMacro));
  const int id = Page()->LoadedMacro();
  StartRecording();
  EXPECT_TRUE(Page()->RecordingGrabsKeys());
  EXPECT_FALSE(Ctl<MTabCtrl>(kIdTabs)->IsEnabled()) << "the tabs stay enabled while recording";
  EXPECT_FALSE(List()->IsEnabled());
  EXPECT_FALSE(Ctl<MButton>(kIdStartRecording)->IsVisible());
  EXPECT_TRUE(Ctl<MButton>(kIdStopRecording)->IsVisible());

  // A down, 120 ms, A up, 80 ms, B down, 200 ms, B up; a volume key in between leaves no step.
  Key(KEY_A, true);
  Headless::PumpFor(120);
  Key(KEY_A, false);
  Headless::PumpFor(40);
  Key(KEY_VOLUMEUP, true);
  Key(KEY_VOLUMEUP, false);
  Headless::PumpFor(40);
  Key(KEY_B, true);
  Headless::PumpFor(200);
  Key(KEY_B, false);
  Headless::PumpFor(100);
  StopRecording();

  const std::vector<MacroStep> steps = StoredSteps(id);
  ASSERT_EQ(TypesAndValues(steps),
            (std::vector<std::pair<int, int>>{
                {kDown, kVirtualKeyA}, {kUp, kVirtualKeyA}, {kDown, kVirtualKeyB}, {kUp, kVirtualKeyB}}))
      << "the click on the stop button or the volume key was recorded";
  EXPECT_EQ(steps[0].description, "A");
  const int expected[] = {120, 80, 200, 0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(steps[i].delayTime, expected[i], 15) << "step " << i;
  EXPECT_EQ(steps[3].delayTime, 0);
  // The list shows what was stored; nothing stays grabbed and the page works again.
  EXPECT_EQ(Steps()->GetItemCount(), 4);
  EXPECT_TRUE(KeyboardFree()) << "the keyboard is still grabbed";
  EXPECT_TRUE(Ctl<MTabCtrl>(kIdTabs)->IsEnabled());
  EXPECT_TRUE(List()->IsEnabled());
  EXPECT_TRUE(Ctl<MButton>(kIdStartRecording)->IsVisible());
  EXPECT_FALSE(Ctl<MButton>(kIdStopRecording)->IsVisible());
}

TEST_F(MacroPageDisplay, DelayPoliciesDecideTheRecordedDelays) {
  OpenMacroPage();
  struct Case {
    UINT radio;
    const char* fixed;
    std::vector<int> delays;  // of A down, A up, B down, B up
    int storedPolicy;
  };
  const Case cases[] = {
      {kIdDelayNone, nullptr, {0, 0, 0, 0}, 2},
      {kIdDelayFixed, "25", {25, 25, 25, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedPolicy);
    Click(ScreenOf(kIdNewMacro));
    const int id = Page()->LoadedMacro();
    Click(ScreenOf(c.radio, CPoint(10, 11)));
    if (c.fixed) {
      Ctl<MEdit>(kIdFixedDelay)->SetEditText(c.fixed);
      m_window->OnMessage(kIdFixedDelay, NOTIFY_EDITEND, 0, 0);
    }
    MacroRecord stored;
    ASSERT_TRUE(Store().GetMacro(id, stored));
    EXPECT_EQ(stored.delayType, c.storedPolicy) << "choosing the policy did not store it";
    if (c.fixed) {
      EXPECT_EQ(stored.delayTime, std::atoi(c.fixed));
    }

    StartRecording();
    Key(KEY_A, true);
    Headless::PumpFor(60);
    Key(KEY_A, false);
    Headless::PumpFor(60);
    Key(KEY_B, true);
    Headless::PumpFor(60);
    Key(KEY_B, false);
    Headless::PumpFor(100);
    StopRecording();
    EXPECT_EQ(Delays(StoredSteps(id)), c.delays);
  }
}

TEST_F(MacroPageDisplay, AHeldKeyIsRecordedOnce) {
  OpenMacroPage();
  Click(ScreenOf(kIdNewMacro));
  const int id = Page()->LoadedMacro();
  StartRecording();
  // Pressed again while down, then held past the server's auto-repeat delay.
  Key(KEY_A, true);
  Headless::PumpFor(50);
  Key(KEY_A, true);
  Headless::PumpFor(1200);
  Key(KEY_A, false);
  Headless::PumpFor(100);
  StopRecording();
  EXPECT_EQ(TypesAndValues(StoredSteps(id)),
            (std::vector<std::pair<int, int>>{{kDown, kVirtualKeyA}, {kUp, kVirtualKeyA}}));
}

TEST_F(MacroPageDisplay, MouseButtonsComeThroughRawInput) {
  OpenMacroPage();
  Click(ScreenOf(kIdNewMacro));
  const int id = Page()->LoadedMacro();
  StartRecording();
  // A right click on the (disabled) step list, then a key.
  XTestFakeMotionEvent(m_x, -1, ScreenOf(kIdSteps).x, ScreenOf(kIdSteps).y, CurrentTime);
  Button(3, true);
  Headless::PumpFor(60);
  Button(3, false);
  Headless::PumpFor(60);
  Key(KEY_B, true);
  Key(KEY_B, false);
  Headless::PumpFor(100);
  StopRecording();
  const std::vector<MacroStep> steps = StoredSteps(id);
  ASSERT_EQ(TypesAndValues(steps),
            (std::vector<std::pair<int, int>>{{kDown, 3}, {kUp, 3}, {kDown, kVirtualKeyB}, {kUp, kVirtualKeyB}}));
  EXPECT_EQ(steps[0].description, "mouse_right");
  EXPECT_NEAR(steps[0].delayTime, 60, 20);
}

TEST_F(MacroPageDisplay, RecordingEndsCleanlyWhenThePageGoesOrTheGrabIsLost) {
  OpenMacroPage();
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"page left", [&] { Page()->Shown(false); }},
      {"window hidden",
       [&] {
         m_window->ShowWindow(SW_HIDE);
         Headless::PumpFor(200);
       }},
      {"grab lost",
       [&] {
         // The desktop takes the keyboard away: keys still reach raw input, but no longer the capture.
         m_window->StopKeyCapture();
         Key(KEY_C, true);
         Key(KEY_C, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!IsWindowVisible(m_window->GetSafeHwnd())) {
      m_window->ShowWindow(SW_SHOWNORMAL);
      Headless::PumpFor(300);
    }
    Click(ScreenOf(kIdNewMacro));
    const int id = Page()->LoadedMacro();
    StartRecording();
    // A key still held when the recording ends gets its release: the macro leaves nothing pressed.
    Key(KEY_A, true);
    Headless::PumpFor(80);
    c.end();
    ASSERT_TRUE(Pump([&] { return !Page()->Recording(); }, 2000)) << "the recording went on";
    Key(KEY_A, false);
    EXPECT_TRUE(KeyboardFree());
    EXPECT_TRUE(Ctl<MTabCtrl>(kIdTabs)->IsEnabled());
    EXPECT_EQ(TypesAndValues(StoredSteps(id)),
              (std::vector<std::pair<int, int>>{{kDown, kVirtualKeyA}, {kUp, kVirtualKeyA}}));
    // Keys after the end are not recorded.
    Key(KEY_B, true);
    Key(KEY_B, false);
    Headless::PumpFor(150);
    EXPECT_EQ(StoredSteps(id).size(), 2u);
  }
}

TEST_F(MacroPageDisplay, ClosingTheWindowWhileRecordingKeepsTheStepsAndFreesTheKeyboard) {
  OpenMacroPage();
  Click(ScreenOf(kIdNewMacro));
  const int id = Page()->LoadedMacro();
  StartRecording();
  Key(KEY_A, true);
  Headless::PumpFor(80);
  m_window->DestroyWindow();
  Headless::PumpFor(100);
  Key(KEY_A, false);
  EXPECT_TRUE(KeyboardFree());
  EXPECT_EQ(TypesAndValues(StoredSteps(id)),
            (std::vector<std::pair<int, int>>{{kDown, kVirtualKeyA}, {kUp, kVirtualKeyA}}));
}

TEST_F(MacroPageDisplay, PlayCountIsClampedAndShownCorrected) {
  OpenMacroPage();
  Click(ScreenOf(kIdNewMacro));
  const int id = Page()->LoadedMacro();
  struct Case {
    const char* typed;
    int stored;
  };
  const Case cases[] = {{"150", 99}, {"0", 1}, {"", 1}, {"42", 42}, {"99999999999", 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Ctl<MEdit>(kIdPlayCount)->SetEditText(c.typed);
    m_window->OnMessage(kIdPlayCount, NOTIFY_EDITEND, 0, 0);
    MacroRecord stored;
    ASSERT_TRUE(Store().GetMacro(id, stored));
    EXPECT_EQ(stored.playTimes, c.stored);
    EXPECT_EQ(std::string(Ctl<MEdit>(kIdPlayCount)->GetEditText()), std::to_string(c.stored));
  }
  // Typed for real: the edit's end stores it.
  Click(ScreenOf(kIdPlayCount));
  Key(KEY_BACKSPACE, true);
  Key(KEY_BACKSPACE, false);
  Key(KEY_BACKSPACE, true);
  Key(KEY_BACKSPACE, false);
  Key(KEY_7, true);
  Key(KEY_7, false);
  Key(KEY_ENTER, true);
  Key(KEY_ENTER, false);
  Headless::PumpFor(150);
  Click(ScreenOf(kIdColumnKey));
  ASSERT_TRUE(Pump([&] {
    MacroRecord stored;
    return Store().GetMacro(id, stored) && stored.playTimes == 7;
  })) << "the typed count was not stored";
}

TEST_F(MacroPageDisplay, StepsMoveAndDeleteAndEditsAreSavedAtOnce) {
  OpenMacroPage();
  const int id = StoredMacro("Steps", {{kDown, 'A'}, {kDown, 'B'}, {kDown, 'C'}});
  ASSERT_EQ(Page()->LoadedMacro(), id);
  const std::vector<MacroStep> before = StoredSteps(id);
  auto values = [&] {
    std::vector<int> v;
    for (const MacroStep& s : StoredSteps(id)) v.push_back(s.value);
    return v;
  };

  // The first step up: nothing changes and nothing is written (the rows keep their ids).
  Steps()->SetCurSel(0);
  Click(ScreenOf(kIdStepUp));
  const std::vector<MacroStep> after = StoredSteps(id);
  ASSERT_EQ(after.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i].recordId, before[i].recordId);

  Click(ScreenOf(kIdStepDown));
  EXPECT_EQ(values(), (std::vector<int>{'B', 'A', 'C'}));
  EXPECT_EQ(Steps()->GetCurSel(), 1);
  Steps()->SetCurSel(2);
  Click(ScreenOf(kIdStepDown));  // the last step down: nothing
  EXPECT_EQ(values(), (std::vector<int>{'B', 'A', 'C'}));
  Click(ScreenOf(kIdStepUp));
  EXPECT_EQ(values(), (std::vector<int>{'B', 'C', 'A'}));
  Click(ScreenOf(kIdStepDelete));
  EXPECT_EQ(values(), (std::vector<int>{'B', 'A'}));
  EXPECT_EQ(Steps()->GetCurSel(), 1) << "the same position stays selected";
  const std::vector<MacroStep> remaining = StoredSteps(id);
  for (std::size_t i = 0; i < remaining.size(); ++i) EXPECT_EQ(remaining[i].recordIndex, static_cast<int>(i));

  // A delay typed into the list is stored when the editor closes.
  const CRect list = Steps()->GetRect();
  Click(ScreenOf(kIdSteps, CPoint(CRecordList::kDelayLeft + 60, Steps()->GetItemHeight() / 2)));
  Click(ScreenOf(kIdSteps, CPoint(CRecordList::kDelayLeft + 60, Steps()->GetItemHeight() / 2)));
  ASSERT_TRUE(Steps()->IsEditing()) << "the delay editor did not open on " << list.left;
  for (int i = 0; i < 3; ++i) {
    Key(KEY_BACKSPACE, true);
    Key(KEY_BACKSPACE, false);
  }
  Key(KEY_3, true);
  Key(KEY_3, false);
  Key(KEY_3, true);
  Key(KEY_3, false);
  Key(KEY_ENTER, true);
  Key(KEY_ENTER, false);
  ASSERT_TRUE(Pump([&] { return !StoredSteps(id).empty() && StoredSteps(id)[0].delayTime == 33; }))
      << "the edited delay was not stored";
}

TEST_F(MacroPageDisplay, ExportThenImportReproducesTheMacroAndBadFilesChangeNothing) {
  OpenMacroPage();
  const int id = StoredMacro("Combo", {{kDown, 'A'}, {kUp, 'A'}, {kDown, 'B'}});
  MacroRecord settings{id, "", 0, 5, 3, 70};
  ASSERT_TRUE(Store().UpdateMacroSettings(settings));
  const std::filesystem::path folder = s_root / "files";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "Copied combo.xml").string();
  std::string suggested;
  Page()->SetFileChooser([&](bool save, const std::string& name) {
    if (save) suggested = name;
    return file;
  });
  Click(ScreenOf(kIdExportMacro));
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(suggested, "Combo.xml");

  Click(ScreenOf(kIdImportMacro));
  ASSERT_EQ(Macros().size(), 2u);
  const MacroRecord imported = Macros()[1];
  EXPECT_EQ(imported.name, "Copied combo");
  EXPECT_EQ(imported.playTimes, 5);
  EXPECT_EQ(imported.delayType, 3);
  EXPECT_EQ(imported.delayTime, 70);
  const std::vector<MacroStep> a = StoredSteps(id), b = StoredSteps(imported.macroId);
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(b[i].type, a[i].type);
    EXPECT_EQ(b[i].value, a[i].value);
    EXPECT_EQ(b[i].delayTime, a[i].delayTime);
    EXPECT_EQ(b[i].description, a[i].description);
  }
  EXPECT_EQ(Page()->LoadedMacro(), imported.macroId) << "the imported macro is selected";
  EXPECT_EQ(ListTexts().back(), "Copied combo");

  // Files that are not sound macro files: nothing is added, and a message says why.
  struct Bad {
    const char* name;
    const char* text;
  };
  const Bad bad[] = {
      {"garbage.xml", "this is not xml <<<"},
      {"profile.xml", "<?xml version=\"1.0\"?><profile><profileinfo name=\"p\"/></profile>"},
      {"cut.xml", "<?xml version=\"1.0\"?><macro><macroinfo name=\"m\" times=\"1\""},
  };
  for (const Bad& f : bad) {
    SCOPED_TRACE(f.name);
    const std::string path = (folder / f.name).string();
    std::ofstream(path) << f.text;
    Page()->SetFileChooser([path](bool, const std::string&) { return path; });
    std::string body;
    AnswerNextMessageBox(&body);
    Click(ScreenOf(kIdImportMacro));
    Headless::PumpFor(500);
    EXPECT_FALSE(body.empty()) << "no message about the refused file";
    EXPECT_EQ(Macros().size(), 2u);
    EXPECT_EQ(List()->GetItemCount(), 2);
  }
  // A cancelled dialog does nothing.
  Page()->SetFileChooser([](bool, const std::string&) { return std::string(); });
  Click(ScreenOf(kIdImportMacro));
  EXPECT_EQ(Macros().size(), 2u);
}

TEST_F(MacroPageDisplay, FailedStoreWritesLeaveThePageShowingWhatIsStored) {
  OpenMacroPage();
  const int id = StoredMacro("Kept", {{kDown, 'A'}, {kUp, 'A'}});
  ASSERT_EQ(Store().Execute("CREATE TRIGGER no_macro_update BEFORE UPDATE ON t_macro_data "
                            "BEGIN SELECT RAISE(ABORT, 'injected'); END"),
            0);
  ASSERT_EQ(Store().Execute("CREATE TRIGGER no_step_insert BEFORE INSERT ON t_macrorecord "
                            "BEGIN SELECT RAISE(ABORT, 'injected'); END"),
            0);
  // Rename: the list shows the stored name again.
  Click(ScreenOf(kIdRenameMacro));
  List()->SetEditText("Changed");
  List()->HideEdit(1);
  Headless::PumpFor(100);
  EXPECT_EQ(List()->GetItemText(0), "Kept");
  // Play count: the edit shows the stored count.
  Ctl<MEdit>(kIdPlayCount)->SetEditText("12");
  m_window->OnMessage(kIdPlayCount, NOTIFY_EDITEND, 0, 0);
  EXPECT_EQ(std::string(Ctl<MEdit>(kIdPlayCount)->GetEditText()), "1");
  // Steps: a failed save keeps the stored steps, in the store and on the screen.
  Steps()->SetCurSel(0);
  Click(ScreenOf(kIdStepDelete));
  EXPECT_EQ(StoredSteps(id).size(), 2u);
  EXPECT_EQ(Steps()->GetItemCount(), 2);
  // New macro and copy add nothing when the store refuses them.
  ASSERT_EQ(Store().Execute("CREATE TRIGGER no_macro_insert BEFORE INSERT ON t_macro_data "
                            "BEGIN SELECT RAISE(ABORT, 'injected'); END"),
            0);
  Click(ScreenOf(kIdNewMacro));
  Click(ScreenOf(kIdCopyMacro));
  EXPECT_EQ(Macros().size(), 1u);
  EXPECT_EQ(List()->GetItemCount(), 1);
}

TEST_F(MacroPageDisplay, EventKindsShowTheirEntryAndTheKeyEntryTakesOneKey) {
  OpenMacroPage();
  Click(ScreenOf(kIdNewMacro));
  struct Case {
    UINT radio;
    UINT shown;
  };
  const Case cases[] = {
      {kIdEventMouse, kIdEventButton}, {kIdEventDelay, kIdEventNumber}, {kIdEventKeyboard, kIdEventKey}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    Click(ScreenOf(c.radio, CPoint(10, 11)));
    for (UINT entry : {kIdEventKey, kIdEventNumber, kIdEventButton})
      EXPECT_EQ(m_window->GetControl(entry)->IsVisible() != 0, entry == c.shown) << entry;
  }
  // While the key entry is being edited, the next key pressed anywhere is shown by name; afterwards keys are not.
  Click(ScreenOf(kIdEventKey));
  Headless::PumpFor(200);
  EXPECT_EQ(std::string(Ctl<MEdit>(kIdEventKey)->GetEditText()), "") << "the click that focused the entry is no key";
  Key(KEY_F5, true);
  Key(KEY_F5, false);
  ASSERT_TRUE(Pump([&] { return std::string(Ctl<MEdit>(kIdEventKey)->GetEditText()) == "F5"; }))
      << "the key entry shows \"" << std::string(Ctl<MEdit>(kIdEventKey)->GetEditText()) << "\"";
  // The click that leaves the entry is not a key either.
  Click(ScreenOf(kIdColumnKey));
  Key(KEY_F6, true);
  Key(KEY_F6, false);
  Headless::PumpFor(200);
  EXPECT_EQ(std::string(Ctl<MEdit>(kIdEventKey)->GetEditText()), "F5");
  EXPECT_TRUE(StoredSteps(Page()->LoadedMacro()).empty()) << "the captured key went into the steps";
}

TEST_F(MacroPageDisplay, LanguageChangeRetextsThePage) {
  OpenMacroPage();
  Store().CreateMacro("Macro 7");
  Page()->Reload();
  const std::string englishButton = Text(keltrane::lang::kNewMacro);
  keltrane::SetCurrentLanguageId(keltrane::kLanguagePortugueseBrazil);
  m_window->SendMessageW(KM_RELOAD_TEXTS, 0, 0);
  ASSERT_NE(Text(keltrane::lang::kNewMacro), englishButton) << "the shipped languages should differ here";
  EXPECT_EQ(Ctl<MButton>(kIdNewMacro)->GetTitle(), Text(keltrane::lang::kNewMacro));
  EXPECT_EQ(Ctl<CImageButton>(kIdStepUp)->GetTooltip(), Text(keltrane::lang::kTipMoveUp));
  EXPECT_EQ(Ctl<MComboBox>(kIdInsertPosition)->GetItemText(1), Text(keltrane::lang::kInsertBefore));
  EXPECT_EQ(List()->GetItemText(0), Text(keltrane::lang::kMacroWord) + " 7");
  keltrane::SetCurrentLanguageId(keltrane::kLanguageEnglish);
}

TEST_F(MacroPageDisplay, PageScreenshot) {
  OpenMacroPage();
  StoredMacro("Macro 1", {{kDown, 'A'}, {kUp, 'A'}, {kDown, 'B'}, {kUp, 'B'}});
  Store().CreateMacro("Burst fire");
  Page()->Reload();
  Headless::PumpFor(100);
  Steps()->SetCurSel(1);
  Shot("macro_page");
}

}  // namespace
