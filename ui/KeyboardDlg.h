// The main window: caption, page tabs, the home page with the catalogue's keyboards, the tray icon, and the
// keyboard session it shows (device worker, key filter, virtual device, hot-plug monitor, live lighting).
#pragma once

#include <lumoui/LumoUI.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/KeyboardSession.h"
#include "formats/LayoutTarget.h"
#include "platform/Session.h"
#include "ui/ControlTable.h"
#include "ui/KeyboardViewAdapter.h"
#include "ui/MainWindowRows.h"
#include "ui/Page.h"
#include "ui/ProgramIcon.h"
#include "ui/WaitDialog.h"

namespace keltrane::ui {

class TrayIcon;

// The window's own messages (besides the toolkit's).
inline constexpr LumoUI::UINT KM_TRAY = 0x069A;
inline constexpr LumoUI::UINT KM_EXIT = 0x069B;
inline constexpr LumoUI::UINT KM_RELOAD_TEXTS = 0x07E6;
inline constexpr LumoUI::LPARAM kExitRequest = 610;
// Tray callbacks (KM_TRAY lParam).
inline constexpr LumoUI::LPARAM kTrayLeftDown = 513;
inline constexpr LumoUI::LPARAM kTrayLeftDoubleClick = 515;

inline constexpr int kMainWindowWidth = 1280;
inline constexpr int kMainWindowHeight = 720;

// How the program around the window was started.
struct KeyboardDlgOptions {
  bool startHidden = false;   // --minimized: only the tray icon shows at start
  bool installDriver = true;  // offer the driver set-up when the virtual device cannot be found
  bool useTray = true;
  // The keyboard session's own: simulation, key filter, monitors, live lighting, online update (the start-up and
  // detection checks only mark the update buttons; nothing is fetched but the version answers until the user asks
  // for an update on the settings page). The window fills in the focus display and the settings name.
  SessionOptions services;
};

// The main window shows the keyboard session it owns and asks it for the work: the session's events come to the
// window thread (typed closures posted to the window), the pages reach the session through PageContext.
class KeyboardDlg : public LumoUI::MDialog, public PageContext, public SessionEvents, public LayoutTarget {
 public:
  explicit KeyboardDlg(KeyboardDlgOptions options = {});
  ~KeyboardDlg() override;

  // Creates the window and shows it (or, started hidden, leaves only the tray icon) without running a loop;
  // false when no window could be made. Run calls it when the window does not exist yet.
  bool Open();
  // Creates the window (1280 x 720, centred on the monitor under the pointer, titled with the device name)
  // and runs it until it is closed or the exit sequence ends it. Returns 0 after the exit sequence, 1 when
  // the window was closed another way (SIGTERM, its loop ended), -1 when it could not be created.
  int Run();

  // Window thread: ends the window as the end of a session does (SIGTERM, SIGINT); `reason` is said on standard
  // error. A request that comes while the window is still being set up, or while the start-up's driver box runs
  // its own loop, is carried out once that is over. One that comes while a pop-up menu, a dialog or a message box
  // runs its loop closes every such loop at once (no new one starts) and ends the window once the code that opened
  // them is back in the window's own loop, so none of it goes on over destroyed controls.
  void RequestEnd(const char* reason);

  // Window thread: shows the window and raises it (tray activation, a second copy of the program).
  void ComeForward();
  // Every text of the window again from the current language file. Window thread.
  void ReloadTexts();
  // Whether the window is shown (not hidden to the tray).
  bool Shown() const { return m_visible; }
  // The keyboard session the window shows.
  KeyboardSession& Session() { return *m_session; }
  // What the window shows and knows, for tests and the pages.
  int CurrentDeviceType() { return m_session->DeviceType(); }
  int SelectedTab() const { return m_selectedTab; }
  bool InKeyboardView() const;  // the tab control is shown (keyboard view), else the home view
  TrayIcon* Tray() { return m_tray.get(); }
  int ExitCode() const { return m_exitCode; }
  std::string ConnectionText() const;
  // The catalogue's keyboard models.
  const std::vector<DeviceEntry>& Models() const { return m_session->Catalog().Models(); }
  // Makes `profileId` current as a click in the profiles list does (stored as the active profile, the key page and
  // the host remapping table follow). Nothing for a profile that does not exist.
  void SwitchToProfile(int profileId) { m_session->SwitchToProfile(profileId); }
  // The page object of tab index 1 to 4; null when that page is not built.
  Page* PageAt(int tabIndex) { return tabIndex > 0 && tabIndex < 5 ? m_pageObjects[tabIndex].get() : nullptr; }
  // Runs `work` on the window thread after the messages posted before it. Any thread; dropped once the window is
  // gone.
  void PostToWindow(std::function<void()> work);

  // MDialog.
  LumoUI::LRESULT OnWindowMessage(LumoUI::UINT msg, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;
  int OnInitDialog() override;
  void InitUI(LumoUI::CRect client) override;
  void UISize(LumoUI::CRect client) override;
  LumoUI::LRESULT OnMessage(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;
  void OnTimer(LumoUI::UINT) override {}
  LumoUI::LRESULT OnClose() override;

  // SessionEvents.
  void ConnectionChanged(bool connected, bool ready) override;
  void DeviceStateChanged(int deviceType, int state) override;
  void DataChanged(Data kind) override;
  void ProfileChanged(int profileId) override;
  void InputEnabled(bool enabled) override { MWindow::EnableWindow(enabled ? 1 : 0); }
  void ConfigurationWritten() override { m_wait.Close(); }
  void UpdateProgress(int titleKey, int percent) override;
  void UpgradeStatus(bool firmware, int status) override;
  void UpdateFailed(int titleKey, int reasonKey) override;
  void EndRequested() override { ExitSequence("the update installer takes over"); }

  // LayoutTarget.
  LayoutKeyboardView* KeyboardView(int featureBit) override;
  void SetTabItemVisible(int index, bool visible) override;
  void ShowFirmwareUpdate(bool visible) override;

  // PageContext: the session's values and services, and the window's own.
  LumoUI::MDialog& Window() override { return *this; }
  ProfileStore& Store() override { return m_session->Store(); }
  KeyboardLayout& Layout() override { return m_session->Layout(); }
  int CurrentProfile() override { return m_session->CurrentProfile(); }
  void SetCurrentProfile(int profileId) override { m_session->SetCurrentProfile(profileId); }
  int SelectedKey() override { return m_session->SelectedKey(); }
  void SetSelectedKey(int keyCode) override { m_session->SetSelectedKey(keyCode); }
  int DeviceType() override { return m_session->DeviceType(); }
  bool Connected() override { return m_session->Connected(); }
  void PushTask(int code) override { m_session->PushTask(code); }
  WaitDialogSlot& Wait() override { return m_wait; }
  void RefreshHostRemapping() override { m_session->ConfigureFilter(); }
  void ShowKeyMappings() override;
  void EnableTabs(bool enable) override;
  bool StartKeyCapture(std::shared_ptr<host::CaptureSubscriber> subscriber) override {
    return m_session->StartKeyCapture(std::move(subscriber));
  }
  void StopKeyCapture() override { m_session->StopKeyCapture(); }
  bool StartRawInput(std::function<void(const host::RecordedEvent& event)> sink) override {
    return m_session->StartRawInput(std::move(sink));
  }
  void StopRawInput() override { m_session->StopRawInput(); }
  std::size_t PendingTasks() override { return m_session->Worker().PendingTasks(); }
  void SetLightMode(int mode, int flags) override { m_session->SetLightMode(mode, flags); }
  void SetCustomLightSlot(int slot) override { m_session->SetCustomLightSlot(slot); }
  void SetModeSent(bool sent) override { m_session->SetModeSent(sent); }
  int ConnectionKind() override { return m_session->ConnectionKind(); }
  void SendCustomSlotLighting() override { m_session->SendCustomSlotLighting(); }
  void SetMusicMode(int mode) override { m_session->SetMusicMode(mode); }
  lighting::LiveLighting* LiveLights() override { return m_session->LiveLights(); }
  void ReloadWindowTexts() override { ReloadTexts(); }
  void SelectFirstCustomSlot() override;
  bool ResetModelDatabase() override { return m_session->ResetModelDatabase(); }
  bool FollowsApplications() override { return m_session->FollowsApplications(); }
  std::vector<std::string> RunningApplications() override;

 private:
  void CloseTransientWindows();
  void OnCloseButton();
  // Loops of the window's own on the stack (Run's), and the end of the window an end request left for later.
  int OwnLoops() const;
  // When loops above the window's own run: ends them and leaves the end of the window for when they have returned
  // (true); false when none runs.
  bool EndAfterLoops();
  void FinishEndAfterLoops();
  // Stops the services in order and ends the window with exit code 0; `reason` is said on standard error.
  void ExitSequence(const char* reason);
  // What the session's live lighting follows: the window shown, and which tab is in front.
  void SetVisible(bool visible);
  void SetSelectedTab(int index);
  void OnTrayMessage(LumoUI::LPARAM mouse);
  void OnTabSelected(int index);
  void OnKeyboardPressed();
  void ShowHomeView();
  void ShowKeyboardTabs();
  void HideTabs();
  void UpdateCloseTooltip();
  void SetConnectionText(int key);
  void AddTrayIcon();
  void UpdateTrayTexts();
  void OfferDriver();
  void RunPosted();

  KeyboardDlgOptions m_options;
  std::unique_ptr<LightPreview> m_preview;
  std::unique_ptr<KeyboardSession> m_session;
  std::unique_ptr<TrayIcon> m_tray;
  WaitDialogSlot m_wait;
  std::unique_ptr<Page> m_pageObjects[5];
  std::mutex m_postedLock;  // work posted to the window thread, in order
  std::deque<std::function<void()>> m_posted;

  int m_selectedTab = 0;
  bool m_visible = false;

  // Controls (owned by the toolkit).
  std::vector<ControlSpec> m_rows;
  std::vector<LumoUI::MControl*> m_made;
  LumoUI::MTabCtrl* m_tabs = nullptr;
  LumoUI::MControl* m_tabStrip = nullptr;
  LumoUI::MText* m_connectionText = nullptr;
  LumoUI::CDeviceCtrl* m_keyboards = nullptr;
  LumoUI::MText* m_versionText = nullptr;
  LumoUI::MText* m_copyrightText = nullptr;
  LumoUI::CImageButton* m_closeButton = nullptr;
  LumoUI::MControl* m_pages[5] = {};
  int m_connectionTextKey = 0;
  std::string m_captionText;

  bool m_exiting = false;
  bool m_holdEnd = false;  // the set-up or a start-up message box runs: an end request waits for it
  bool m_endRequested = false;
  bool m_endAfterLoops = false;       // an end request closed the nested loops: the window ends once they returned
  bool m_exitAfterLoops = false;      // and it is the exit sequence that ends it
  unsigned m_endAfterLoopsTimer = 0;  // looks for that moment when Run is not there to see it
  bool m_inRun = false;               // Run's own loop is running
  std::string m_endReason;            // why the window is ending, said once on standard error
  // The start-up's driver offer: waits for the window's first frame, then is posted to the window, then its box
  // runs; dropped (and logged) when the window ends first.
  enum class DriverOffer { kNone, kWaitingForWindow, kPosted, kOpen, kDone, kDropped };
  DriverOffer m_driverOffer = DriverOffer::kNone;
  LumoUI::HWND m_driverBox = nullptr;  // the driver box while it runs: a connection change leaves it open
  int m_exitCode = 1;
  // Set from KELTRANE_REPORT_FIRST_FRAME: the first paint writes "keltrane: first frame" to stderr, so a
  // start-up benchmark outside the process can stop its clock there. Cleared once written.
  bool m_reportFirstFrame = false;
};

}  // namespace keltrane::ui
