// A page of the main window (custom keys, macros, light, settings) and what it uses of the window.
#pragma once

#include <lumoui/LumoUI.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/LayoutTarget.h"
#include "host/KeyCaptureHook.h"
#include "host/MacroRecorder.h"

namespace keltrane {
class KeyboardLayout;
class ProfileStore;
namespace lighting {
class LiveLighting;
}
}  // namespace keltrane

namespace keltrane::ui {

class WaitDialogSlot;

// The main window's side for its pages. Window thread only.
class PageContext {
 public:
  virtual ~PageContext() = default;
  // The main window: owner of the pages' dialogs and menus, and their control lookup (GetControl).
  virtual LumoUI::MDialog& Window() = 0;
  virtual ProfileStore& Store() = 0;
  virtual KeyboardLayout& Layout() = 0;
  // The profile whose key mappings are shown and written.
  virtual int CurrentProfile() = 0;
  virtual void SetCurrentProfile(int profileId) = 0;
  // The key chosen on the custom-key page (0: none).
  virtual int SelectedKey() = 0;
  virtual void SetSelectedKey(int keyCode) = 0;
  virtual int DeviceType() = 0;
  virtual bool Connected() = 0;
  // Appends a task code to the device worker's list.
  virtual void PushTask(int code) = 0;
  // The busy dialog a page shows after pushing a write task (Arm before the push, Show after).
  virtual WaitDialogSlot& Wait() = 0;
  // Hands the current profile's layer-0 key mappings to the key filter, so keys act on their new functions.
  virtual void RefreshHostRemapping() = 0;
  // The custom-key page shows the current profile's mappings again (after a macro was deleted, a profile
  // switched or imported).
  virtual void ShowKeyMappings() = 0;
  // Enables or disables the page tabs (recording keeps the user on its page).
  virtual void EnableTabs(bool enable) = 0;
  // While capturing, every key of the desktop goes first to `subscriber` (message 1654 on its window); an
  // answer of 1 keeps the key from other programs. False when the desktop refuses the grab (the raw input
  // below still sees the keys then). StopKeyCapture lets every key go again.
  virtual bool StartKeyCapture(std::shared_ptr<host::CaptureSubscriber> subscriber) = 0;
  virtual void StopKeyCapture() = 0;
  // Raw key and mouse-button events of the whole desktop, each decoded (named) and handed to `sink` on the
  // window thread, until StopRawInput. False when the display offers no raw input.
  virtual bool StartRawInput(std::function<void(const host::RecordedEvent& event)> sink) = 0;
  virtual void StopRawInput() = 0;
  // The tasks waiting in the device worker's list (the one running is not counted).
  virtual std::size_t PendingTasks() = 0;
  // The light mode the worker writes and its bit set; the live lighting follows them (music, screen sync).
  virtual void SetLightMode(int mode, int flags) = 0;
  // The custom slot (0–2) of the per-key mode the worker writes.
  virtual void SetCustomLightSlot(int slot) = 0;
  // Cleared before a newly chosen mode is written: the write then selects the mode first.
  virtual void SetModeSent(bool sent) = 0;
  // How the keyboard is connected (0 wired, 1 receiver, 2 wireless).
  virtual int ConnectionKind() = 0;
  // Sends the custom-slot lighting report of the current mode and slot directly (keyboards with host-driven
  // lighting only; others ignore it).
  virtual void SendCustomSlotLighting() = 0;
  // The music-mode number the level reports of a command set B keyboard carry.
  virtual void SetMusicMode(int mode) = 0;
  // The window's live lighting engines (music visualizer, level reporting, screen sync); null before the window
  // made them.
  virtual lighting::LiveLighting* LiveLights() = 0;
  // Every text of the window and its pages again from the current language file.
  virtual void ReloadWindowTexts() = 0;
  // The light page's custom-slot choice back to its first slot.
  virtual void SelectFirstCustomSlot() = 0;
  // Deletes the current model's database and creates it again (empty; the pages make their default rows when they
  // reload), reloads the model's layout and hands the emptied key table to the key filter. False when the fresh
  // database could not be opened (the pages then show empty lists).
  virtual bool ResetModelDatabase() = 0;
  // Whether the window learns which application has the focus (an X11 desktop with a window manager that says, or a
  // Wayland compositor that lists its toplevels).
  virtual bool FollowsApplications() = 0;
  // The applications of the desktop's windows (their WM_CLASS, or app_id under Wayland), each once; empty when
  // FollowsApplications is false.
  virtual std::vector<std::string> RunningApplications() = 0;
};

// One page. The main window creates it with the window, hands it the notifications and messages it does not
// handle itself, and tells it when it is shown, reloaded or re-texted. Window thread only.
class Page {
 public:
  virtual ~Page() = default;
  // Creates the page's controls in `panel` (rectangles in window coordinates; `client` is the window's client
  // area).
  virtual void Build(LumoUI::MPanel& panel, LumoUI::CRect client) = 0;
  // Places the controls again for a new client area.
  virtual void Layout(LumoUI::CRect /*client*/) {}
  // A control notification; true when it belonged to this page (the window then handles it no further).
  virtual bool OnNotify(LumoUI::UINT /*id*/, LumoUI::UINT /*code*/, LumoUI::WPARAM /*wParam*/,
                        LumoUI::LPARAM /*lParam*/) {
    return false;
  }
  // A window message (key menu, macro menu, captured key, ...); true with `result` set when handled.
  virtual bool OnWindowMessage(LumoUI::UINT /*msg*/, LumoUI::WPARAM /*wParam*/, LumoUI::LPARAM /*lParam*/,
                               LumoUI::LRESULT* /*result*/) {
    return false;
  }
  // Every text of the page from the current language file.
  virtual void ReloadTexts() {}
  // The stored data again (after a connection, a profile switch, an import).
  virtual void Reload() {}
  // The page's tab was selected (true) or left (false).
  virtual void Shown(bool /*shown*/) {}
  // The keyboard view the layout loader fills for `featureBit`; null when the page has none.
  virtual LayoutKeyboardView* KeyboardViewFor(int /*featureBit*/) { return nullptr; }
};

// The page of tab index 1 to 4 (custom keys, macros, light, settings); null for a page not built yet.
std::unique_ptr<Page> MakePage(int tabIndex, PageContext& context);

}  // namespace keltrane::ui
