// Commands from later copies of the program, carried out by the running main window on its thread, so the window
// and the keyboard stay in step (the profiles panel, the light page and the worker's list see the same change).
#pragma once

#include <memory>

#include "platform/SingleInstance.h"
#include "ui/CommandCore.h"

namespace keltrane::ui {

class KeyboardDlg;

class WindowCommands : public CommandHost {
 public:
  explicit WindowCommands(KeyboardDlg& window);
  ~WindowCommands() override;
  WindowCommands(const WindowCommands&) = delete;
  WindowCommands& operator=(const WindowCommands&) = delete;

  // The single-instance listener's command handler: hands the words to the window thread and waits for the answer,
  // which comes once the command ran and the worker's list is empty again (its tasks ran).
  platform::SingleInstance::CommandHandler Handler();
  // Window thread, before the window goes: waiting and later commands are answered with exit code 1.
  void Close();

  // CommandHost (window thread).
  ProfileStore& Store() override;
  KeyboardLayout& Layout() override;
  std::vector<DeviceEntry> Models() override;
  int ConnectedDeviceType() override;
  int ConnectionKind() override;
  bool UseProfile(int profileId) override;
  void Imported(bool profile, int id) override;
  void LightModeChosen(int mode, int flags, bool write, bool settingsChanged) override;
  bool FactoryReset() override;

  struct Shared;

 private:
  KeyboardDlg& m_window;
  std::shared_ptr<Shared> m_shared;
};

}  // namespace keltrane::ui
