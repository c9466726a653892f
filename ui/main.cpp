// The keltrane executable: the main window on the connected keyboard, or a command of the command line (ui/Cli.h),
// carried out by the running window when one runs and here otherwise. Options: --simulate (the keyboard emulator
// stands in for the HID bus, with a K7 Pro attached) and --minimized (start hidden in the tray, as the autostart
// entry does).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <lumoui/LumoUI.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Startup.h"
#include "device/DeviceLink.h"
#include "device/HidapiTransport.h"
#include "host/HotPlugTransport.h"
#include "platform/Paths.h"
#include "platform/Session.h"
#include "sim/Simulation.h"
#include "ui/Cli.h"
#include "ui/KeyboardDlg.h"
#include "ui/StandaloneCommands.h"
#include "ui/WindowCommands.h"

namespace {

constexpr int kExitNoDisplay = 3;

// A SIGTERM or SIGINT that comes before the window's own handling is in place (the single-instance socket already
// exists then) is remembered and sent again once it is, so the start-up ends in order as a later one would.
volatile std::sig_atomic_t g_endRequested = 0;
extern "C" void RememberEnd(int signal) { g_endRequested = signal; }

// An exception nothing caught ends the program with its reason on standard error (then a core dump).
[[noreturn]] void SayFatalError() {
  const char* what = "an unknown exception";
  try {
    if (std::exception_ptr e = std::current_exception()) std::rethrow_exception(e);
    what = "std::terminate without an exception";
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keltrane: ending: fatal error: %s\n", e.what());
    std::abort();
  } catch (...) {
  }
  std::fprintf(stderr, "keltrane: ending: fatal error: %s\n", what);
  std::abort();
}

int RunMainWindow(keltrane::ActivationHook& hook, const keltrane::ui::KeyboardDlgOptions& options) {
  using namespace LumoUI;
  Manager::SetResourcePath(keltrane::platform::ModuleFolder());
  if (!Manager::SetBackend(BackendKind::Gtk)) {
    std::fprintf(stderr, "keltrane: cannot open the display; the window needs a graphical session\n");
    return kExitNoDisplay;
  }
  Manager::InitGdiplus();
  Manager::SetDeviceName(keltrane::DeviceName().c_str());

  keltrane::ui::KeyboardDlg window(options);
  // Later copies hand their command lines to the window, which carries them out on its thread.
  keltrane::ui::WindowCommands commands(window);
  hook.SetCommandHandler(commands.Handler());
  // A later copy of the program asks this one to come forward (on the listener thread).
  hook.Set([&window] {
    std::fprintf(stderr, "keltrane: asked to come forward\n");
    window.PostMessageW(keltrane::ui::KM_TRAY, 0, keltrane::ui::kTrayLeftDown);
  });
  // SIGTERM and SIGINT end the window the way the end of a session does: its services stop in order.
  auto endByTerm = [](gpointer data) -> gboolean {
    static_cast<keltrane::ui::KeyboardDlg*>(data)->RequestEnd("an end request (SIGTERM)");
    return G_SOURCE_CONTINUE;
  };
  auto endByInterrupt = [](gpointer data) -> gboolean {
    static_cast<keltrane::ui::KeyboardDlg*>(data)->RequestEnd("an end request (SIGINT)");
    return G_SOURCE_CONTINUE;
  };
  guint term = g_unix_signal_add(SIGTERM, endByTerm, &window);
  guint intr = g_unix_signal_add(SIGINT, endByInterrupt, &window);
  if (g_endRequested) std::raise(g_endRequested);
  int code = window.Run();
  hook.Set(nullptr);
  hook.SetCommandHandler(nullptr);
  commands.Close();
  g_source_remove(term);
  g_source_remove(intr);
  if (code < 0) {
    std::fprintf(stderr, "keltrane: the main window could not be created\n");
    return kExitNoDisplay;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(SayFatalError);
  // --version answers on stdout before anything starts: no window, no display needed.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("keltrane " KELTRANE_VERSION "\n", stdout);
      return 0;
    }
  }
  const keltrane::ui::CliParse parse = keltrane::ui::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parse.ok()) {
    std::fprintf(stderr, "%s\n", parse.error.c_str());
    return keltrane::ui::kCliUsage;
  }
  const keltrane::ui::CliRequest& request = parse.request;
  if (request.command == keltrane::ui::CliCommand::Help) {
    std::fputs(request.helpText.c_str(), stdout);
    return keltrane::ui::kCliOk;
  }
  std::optional<keltrane::Simulation> simulation;
  if (request.simulate) {
    simulation = keltrane::InstallSimulation();
  } else {
    // hidapi leaves the interface number of devices without a USB parent at -1; the
    // wrapper reads it from the kernel's physical path so the light channel is found.
    keltrane::DeviceLink::Instance().SetTransport(
        std::make_shared<keltrane::host::HidrawInterfaceTransport>(std::make_unique<keltrane::HidapiTransport>()));
  }
  if (request.command != keltrane::ui::CliCommand::Window) {
    // The running copy (if any) gets the words as typed and parses them itself.
    return keltrane::RunCommandProgram(std::vector<std::string>(argv + 1, argv + argc),
                                       [&request] { return keltrane::ui::RunStandaloneCommand(request); });
  }
  std::signal(SIGTERM, RememberEnd);
  std::signal(SIGINT, RememberEnd);
  keltrane::ui::KeyboardDlgOptions options;
  options.services.simulate = request.simulate;
  options.startHidden = request.minimized;
  // The simulated keyboard is for trying the program out and for tests: no update checks over the network.
  options.services.checkForUpdates = !request.simulate;
  options.services.session = keltrane::platform::CurrentSession();
  // In a Wayland session the windows open on Xwayland where it is there (the toolkit's pop-ups and tips sit
  // at screen positions next to the pointer); GTK's own Wayland backend otherwise.
  if (!options.services.session.gdkBackend.empty())
    gdk_set_allowed_backends(options.services.session.gdkBackend.c_str());
  // The desktop groups the window with the launcher by this class (the .desktop entry's StartupWMClass).
  g_set_prgname("keltrane");
  gdk_set_program_class("Keltrane");
  return keltrane::RunProgram(argc, argv, [&](keltrane::ActivationHook& hook) { return RunMainWindow(hook, options); });
}
