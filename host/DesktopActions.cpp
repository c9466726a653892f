// Opening addresses through GIO, the GTK clipboard and main-loop pauses.
#include "host/DesktopActions.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <chrono>

namespace keltrane::host {

namespace {

class GtkClipboardText : public ClipboardText {
 public:
  GtkClipboardText() : m_clipboard(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)) {}
  bool Get(std::string* text) override {
    gchar* current = gtk_clipboard_wait_for_text(m_clipboard);
    if (current == nullptr) return false;
    *text = current;
    g_free(current);
    return true;
  }
  void Set(const std::string& text) override {
    gtk_clipboard_set_text(m_clipboard, text.c_str(), static_cast<gint>(text.size()));
  }
  void Clear() override { gtk_clipboard_clear(m_clipboard); }

 private:
  GtkClipboard* m_clipboard;
};

}  // namespace

bool OpenAddressWithDesktop(const std::string& address) {
  if (address.empty()) return false;
  GError* error = nullptr;
  const gboolean opened = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  return opened != FALSE;
}

bool OpenFileWithDesktop(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return false;
  const bool opened = OpenAddressWithDesktop(uri);
  g_free(uri);
  return opened;
}

std::unique_ptr<ClipboardText> MakeGtkClipboardText() { return std::make_unique<GtkClipboardText>(); }

bool PauseRunningMainLoop(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    // Dispatch what is ready, else wait a little for more.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

}  // namespace keltrane::host
