// The program's icon in its window's title and in the tray, and the tray's menu.
#include "ui/ProgramIcon.h"

#include <glib.h>

#include <vector>

#include "app/AppState.h"
#include "app/Language.h"
#include "model/LanguageKeys.h"
#include "platform/FileRead.h"
#include "platform/Paths.h"

namespace keltrane::ui {

namespace {

constexpr LumoUI::UINT kResourceWindowIcon = 107;
constexpr std::size_t kMaxIconBytes = 1u << 20;

}  // namespace

std::string ProgramIconPath(int size) {
  const std::string name = "hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/keltrane.png";
  for (const std::string& folder : {platform::ModuleFolder() + "icons/", platform::ModuleFolder() + "../icons/"})
    if (g_file_test((folder + name).c_str(), G_FILE_TEST_IS_REGULAR)) return folder + name;
  return {};
}

void SetProgramWindowIcon(LumoUI::MWindow& window) {
  std::string bytes;
  const std::string path = ProgramIconPath(48);
  if (path.empty() || !platform::ReadRegularFile(path, kMaxIconBytes, bytes).ok()) return;
  LumoUI::Manager::RegisterResource(kResourceWindowIcon, "PNG", std::vector<LumoUI::BYTE>(bytes.begin(), bytes.end()));
  window.SetIcon(kResourceWindowIcon);
}

TrayIconOptions ProgramTrayOptions() {
  TrayIconOptions tray;
  tray.id = "keltrane";
  tray.title = DeviceName();
  tray.iconName = "keltrane";
  tray.iconPath = ProgramIconPath(64);
  // A build run from its folder ships the theme beside the data; installed, the system's theme has the icon.
  if (const std::string beside = platform::ModuleFolder() + "icons"; tray.iconPath.rfind(beside, 0) == 0)
    tray.iconThemePath = beside;
  return tray;
}

void SetProgramTrayTexts(TrayIcon& tray) {
  tray.SetTooltip(DeviceName());
  tray.SetMenu({{kTrayItemCloseBehaviour, LanguageText(lang::kTrayCloseBehavior)},
                {kTrayItemExit, LanguageText(lang::kTrayExit)}});
}

}  // namespace keltrane::ui
