// The start-up order of the program.
#include "app/Startup.h"

#include "app/AppState.h"
#include "app/Catalogue.h"
#include "app/UserSettings.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace keltrane {

namespace {
// How long a start waits for a lock holder that does not listen.
constexpr auto kWaitForSilentHolder = std::chrono::seconds(5);
}  // namespace

int RunProgram(int /*argc*/, char** /*argv*/, const MainWindowRunner& runMainWindow) {
  // The device name from the catalogue; any failure leaves it empty.
  SetDeviceName(LoadDeviceNameFromCatalogue(platform::ModuleFolderNoSlash() + "/config.xml"));

  // One copy per device name: a later copy asks the first to come forward and gives way.
  platform::SingleInstance instance;
  platform::SingleInstance::Result acquired = instance.Acquire(DeviceName());
  // A holder that does not listen is a window still starting or a command running by itself (`keltrane light`);
  // a command ends in a moment, so the start waits for it rather than give way to it and show nothing.
  const auto giveUp = std::chrono::steady_clock::now() + kWaitForSilentHolder;
  while (acquired == platform::SingleInstance::Result::AlreadyRuns && !instance.AskedToComeForward() &&
         std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    acquired = instance.Acquire(DeviceName());
  }
  switch (acquired) {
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
  ActivationHook hook([&] {
    instance.Listen([&hook] { hook.Call(); },
                    [&hook](const std::vector<std::string>& words) { return hook.Command(words); });
  });
  const int code = runMainWindow(hook);
  instance.Release();
  return code;
}

int RunCommandProgram(const std::vector<std::string>& words, const std::function<int()>& runHere) {
  SetDeviceName(LoadDeviceNameFromCatalogue(platform::ModuleFolderNoSlash() + "/config.xml"));
  platform::SingleInstance instance;
  // The holder of the lock is a window (it answers once it listens) or another command running by itself (the lock
  // comes free when it ends): either way a few seconds settle it.
  const auto giveUp = std::chrono::steady_clock::now() + kWaitForSilentHolder;
  for (;;) {
    const platform::SingleInstance::Result acquired = instance.Acquire(DeviceName(), false);
    if (acquired == platform::SingleInstance::Result::Failed) {
      std::fprintf(stderr, "keltrane: cannot take the single-instance lock: %s\n", instance.Error().c_str());
      return kExitLockFailed;
    }
    if (acquired != platform::SingleInstance::Result::AlreadyRuns) break;
    platform::CommandResponse response;
    std::string error;
    if (platform::SingleInstance::SendCommand(DeviceName(), words, response, error)) {
      for (const std::string& line : response.out) std::printf("%s\n", line.c_str());
      std::fflush(stdout);
      for (const std::string& line : response.err) std::fprintf(stderr, "%s\n", line.c_str());
      return response.code;
    }
    if (error.rfind("the running copy does not listen", 0) != 0 || std::chrono::steady_clock::now() >= giveUp) {
      std::fprintf(stderr, "keltrane: %s\n", error.c_str());
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  SetCurrentLanguageId(kLanguageEnglish);
  platform::EnsureDirectory(platform::DataFolder(DeviceName()) + "db");
  const int code = runHere();
  instance.Release();
  return code;
}

}  // namespace keltrane
