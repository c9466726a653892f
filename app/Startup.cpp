// The start-up order of the program.
#include "app/Startup.h"

#include "app/AppState.h"
#include "app/Catalogue.h"
#include "app/UserSettings.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"

#include <glib-unix.h>
#include <glib.h>

#include <cstdio>

namespace keltrane {

int RunProgram(int /*argc*/, char** /*argv*/, const MainWindowRunner& runMainWindow) {
    // 1. The device name from the catalogue; any failure leaves it empty.
    SetDeviceName(LoadDeviceNameFromCatalogue(platform::ModuleFolderNoSlash() + "/config.xml"));

    // 2-3. One copy per device name: a later copy asks the first to come forward and gives way.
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

    // 6. Every start is in English, whatever "LCID" holds.
    SetCurrentLanguageId(kLanguageEnglish);

    // 8. The data folder and its db folder; a failure shows later when the database cannot open.
    platform::EnsureDirectory(platform::DataFolder(DeviceName()) + "db");

    // 10. The main window. Requests from later copies arrive on the listener thread.
    // Later copies are listened for once the window can come forward.
    ActivationHook hook([&] { instance.Listen([&hook] { hook.Call(); }); });
    runMainWindow(hook);
    instance.Release();
    return 1;
}

void RunPlaceholderWindow(ActivationHook& hook) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    auto quit = [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_CONTINUE;  // removed below, once the loop has ended
    };
    guint term = g_unix_signal_add(SIGTERM, quit, loop);
    guint intr = g_unix_signal_add(SIGINT, quit, loop);
    std::fprintf(stderr, "keltrane: running without its main window for now; Ctrl+C ends it\n");
    hook.Set([] {
        g_idle_add(
            [](gpointer) -> gboolean {
                std::fprintf(stderr, "keltrane: asked to come forward\n");
                return G_SOURCE_REMOVE;
            },
            nullptr);
    });
    g_main_loop_run(loop);
    hook.Set(nullptr);
    g_source_remove(term);
    g_source_remove(intr);
    g_main_loop_unref(loop);
}

}  // namespace keltrane
