// The focused-application rule: which profile becomes current as the focus moves between windows.
#include "host/AppProfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using keltrane::host::AppMatches;
using keltrane::host::AppProfile;
using keltrane::host::AppProfileSwitcher;
using keltrane::host::FocusedApp;

TEST(AppProfiles, AnAppNamesAWindowByClassInstanceOrExecutable) {
  const FocusedApp game{"Quake", "quake-launcher", "quake.x86_64"};
  struct Case {
    const char* app;
    bool matches;
  };
  const Case cases[] = {
      {"Quake", true}, {"quake", true}, {"QUAKE-LAUNCHER", true}, {"quake.x86_64", true},
      {"", false},     {"Qua", false},  {"quake ", false},        {"firefox", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AppMatches(c.app, game), c.matches) << "'" << c.app << "'";
  EXPECT_FALSE(AppMatches("", FocusedApp{})) << "an empty app never matches an unnamed window";
}

TEST(AppProfiles, TheNamedProfileFollowsTheFocusAndThePreviousOneComesBack) {
  const std::vector<AppProfile> profiles = {{1, ""}, {2, "game"}, {3, "editor"}, {4, ""}};
  const FocusedApp game{"game", "game", ""}, editor{"Editor", "editor", ""}, other{"Terminal", "term", "bash"};
  const FocusedApp nothing{};
  struct Step {
    FocusedApp focused;
    int expected;  // the profile to make current; 0: stay
  };
  // Starting on profile 4 (chosen by the user).
  const Step steps[] = {
      {other, 0},    // an application no profile names: nothing changes
      {game, 2},     // the game's profile takes over
      {game, 0},     // another window of the game: stays
      {editor, 3},   // from one named application to another
      {other, 4},    // back to what was current before the first took over
      {other, 0},    //
      {nothing, 0},  // no active window: nothing changes
      {editor, 3},   //
      {nothing, 4},  // the focus left the editor for no window at all
  };
  AppProfileSwitcher switcher;
  int current = 4;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const int next = switcher.OnFocus(steps[i].focused, profiles, current);
    EXPECT_EQ(next, steps[i].expected) << "step " << i;
    if (next) current = next;
  }
}

TEST(AppProfiles, AnApplicationWhoseProfileIsAlreadyCurrentChangesNothingAndReturnsToItself) {
  const std::vector<AppProfile> profiles = {{2, "game"}};
  AppProfileSwitcher switcher;
  EXPECT_EQ(switcher.OnFocus({"game", "", ""}, profiles, 2), 0);
  EXPECT_EQ(switcher.ReturnProfile(), 2);
  EXPECT_EQ(switcher.OnFocus({"other", "", ""}, profiles, 2), 0) << "returning to the profile already current";
  EXPECT_EQ(switcher.ReturnProfile(), 0);
}

}  // namespace
