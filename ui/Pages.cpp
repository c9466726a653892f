// Which page class each tab of the main window shows.
#include "ui/Page.h"

#include "ui/CustomKeyPage.h"
#include "ui/LightPage.h"
#include "ui/MacroPage.h"
#include "ui/SettingsPage.h"

namespace keltrane::ui {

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
