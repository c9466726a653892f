// The keltrane executable: the main window on the connected keyboard. Options: --simulate (the keyboard
// emulator stands in for the HID bus, with a K7 Pro attached) and --minimized (start hidden in the tray, as
// the autostart entry does). Other arguments are ignored.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <lumoui/LumoUI.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/AppState.h"
#include "app/Startup.h"
#include "device/DeviceLink.h"
#include "device/HidapiTransport.h"
#include "host/HotPlugTransport.h"
#include "platform/Paths.h"
#include "sim/Simulation.h"
#include "ui/KeyboardDlg.h"

namespace {

constexpr int kExitNoDisplay = 3;

// A SIGTERM or SIGINT that comes before the window's own handling is in place (the single-instance socket already
// exists then) is remembered and sent again once it is, so the start-up ends in order as a later one would.
volatile std::sig_atomic_t g_endRequested = 0;
extern "C" void RememberEnd(int signal) { g_endRequested = signal; }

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
  // A later copy of the program asks this one to come forward (on the listener thread).
  hook.Set([&window] {
    std::fprintf(stderr, "keltrane: asked to come forward\n");
    window.PostMessageW(keltrane::ui::KM_TRAY, 0, keltrane::ui::kTrayLeftDown);
  });
  // SIGTERM and SIGINT end the window the way the end of a session does: its services stop in order.
  auto end = [](gpointer data) -> gboolean {
    static_cast<keltrane::ui::KeyboardDlg*>(data)->DestroyWindow();
    return G_SOURCE_CONTINUE;
  };
  guint term = g_unix_signal_add(SIGTERM, end, &window);
  guint intr = g_unix_signal_add(SIGINT, end, &window);
  if (g_endRequested) std::raise(g_endRequested);
  int code = window.Run();
  hook.Set(nullptr);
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
  // --version and --help answer on stdout before anything starts: no window, no display needed.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("keltrane " KELTRANE_VERSION "\n", stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(
          "Usage: keltrane [--simulate] [--minimized]\n"
          "Configures the keys, macros and lighting of a connected keyboard.\n"
          "  --simulate   run on the keyboard emulator instead of a connected keyboard\n"
          "  --minimized  start hidden in the tray\n"
          "  --version    print the version and exit\n"
          "  --help       print this help and exit\n",
          stdout);
      return 0;
    }
  }
  std::signal(SIGTERM, RememberEnd);
  std::signal(SIGINT, RememberEnd);
  keltrane::ui::KeyboardDlgOptions options;
  std::optional<keltrane::Simulation> simulation;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--simulate") == 0 && !simulation) {
      simulation = keltrane::InstallSimulation();
      options.simulate = true;
    } else if (std::strcmp(argv[i], "--minimized") == 0) {
      options.startHidden = true;
    }
  }
  if (!simulation) {
    // hidapi leaves the interface number of devices without a USB parent at -1; the
    // wrapper reads it from the kernel's physical path so the light channel is found.
    keltrane::DeviceLink::Instance().SetTransport(
        std::make_shared<keltrane::host::HidrawInterfaceTransport>(std::make_unique<keltrane::HidapiTransport>()));
  }
  // The desktop groups the window with the launcher by this class (the .desktop entry's StartupWMClass).
  g_set_prgname("keltrane");
  gdk_set_program_class("Keltrane");
  return keltrane::RunProgram(argc, argv, [&](keltrane::ActivationHook& hook) { return RunMainWindow(hook, options); });
}
