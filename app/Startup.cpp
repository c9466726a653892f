// The start-up order of the program.
#include "app/Startup.h"

#include "app/AppState.h"
#include "app/Catalogue.h"
#include "app/UserSettings.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"

#include <cstdio>

namespace keltrane {

int RunProgram(int /*argc*/, char** /*argv*/, const MainWindowRunner& runMainWindow) {
  // The device name from the catalogue; any failure leaves it empty.
  SetDeviceName(LoadDeviceNameFromCatalogue(platform::ModuleFolderNoSlash() + "/config.xml"));

  // One copy per device name: a later copy asks the first to come forward and gives way.
  platform::SingleInstance instance;
  switch (instance.Acquire(DeviceName())) {
    case platform::SingleInstance::Result::AlreadyRuns:
      return 0;
    case platform::SingleInstance::Result::Failed:
      // Not a running copy: say so rather than vanish without a word.
      std::fprintf(stderr, "keltrane: cannot take the single-instance lock: %s\n", instance.Error().c_str());
      return kExitLockFailed;
    case platform::SingleInstance::Result::First:
    case platform::SingleInstance::Result::NoName:
      break;
  }

  // Every start is in English, whatever "LCID" holds.
  SetCurrentLanguageId(kLanguageEnglish);

  // The data folder and its db folder; a failure shows later when the database cannot open.
  platform::EnsureDirectory(platform::DataFolder(DeviceName()) + "db");

  // The main window. Requests from later copies arrive on the listener thread, which is
  // started once the window can come forward.
  ActivationHook hook([&] { instance.Listen([&hook] { hook.Call(); }); });
  const int code = runMainWindow(hook);
  instance.Release();
  return code;
}

}  // namespace keltrane
