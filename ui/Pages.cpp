// Which page class each tab of the main window shows.
#include "ui/Page.h"

#include <iterator>

#include "ui/CustomKeyPage.h"
#include "ui/LightPage.h"
#include "ui/MacroPage.h"
#include "ui/SettingsPage.h"

namespace keltrane::ui {

namespace {

// Every page sees every window message the main window does not handle itself, so the menu messages of the
// pages must all differ, or one page would take another's menu choices.
constexpr LumoUI::UINT kPageMenuMessages[] = {KM_KEY_MENU, KM_PROFILE_MENU, KM_PROFILE_APP_MENU, KM_MACRO_MENU};
constexpr bool AllDifferent() {
  for (std::size_t i = 0; i < std::size(kPageMenuMessages); ++i)
    for (std::size_t j = i + 1; j < std::size(kPageMenuMessages); ++j)
      if (kPageMenuMessages[i] == kPageMenuMessages[j]) return false;
  return true;
}
static_assert(AllDifferent(), "two pages use the same menu message");

}  // namespace

std::unique_ptr<Page> MakePage(int tabIndex, PageContext& context) {
  switch (tabIndex) {
    // The custom-key page.
    case 1:
      return std::make_unique<CustomKeyPage>(context);
    // The macro page.
    case 2:
      return std::make_unique<MacroPage>(context);
    // The light page.
    case 3:
      return std::make_unique<LightPage>(context);
    // The settings page.
    case 4:
      return std::make_unique<SettingsPage>(context);
    default:
      return nullptr;
  }
}

}  // namespace keltrane::ui
