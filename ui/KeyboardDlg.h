// The main window: caption, page tabs, the home page with the catalogue's keyboards, and the owner of the
// services that work for it (device worker, key filter, virtual device, hot-plug monitor, live lighting, tray).
#pragma once

#include <lumoui/LumoUI.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Catalogue.h"
#include "device/DetectionHost.h"
#include "device/DeviceWorker.h"
#include "device/KeyboardOperations.h"
#include "device/OperationsHost.h"
#include "device/StoreKeyboardData.h"
#include "device/WorkerHost.h"
#include "formats/KeyboardLayout.h"
#include "formats/LayoutTarget.h"
#include "host/AppProfiles.h"
#include "host/DeviceMonitor.h"
#include "host/EvdevInput.h"
#include "host/FocusWatch.h"
#include "host/HidUsbFilter.h"
#include "host/KeyActions.h"
#include "host/RawInputRecorder.h"
#include "host/Update.h"
#include "lighting/LiveLighting.h"
#include "platform/Session.h"
#include "platform/XkbKeyNames.h"
#include "store/ProfileStore.h"
#include "ui/ControlTable.h"
#include "ui/Page.h"
#include "ui/WaitDialog.h"

namespace keltrane::host {
class SleepMonitor;
}

namespace keltrane::ui {

class TrayIcon;

// Control ids of the frame and the home page.
inline constexpr LumoUI::UINT kIdCaptionText = 38;
inline constexpr LumoUI::UINT kIdClose = 41;
inline constexpr LumoUI::UINT kIdMinimize = 42;
inline constexpr LumoUI::UINT kIdWebsite = 44;
inline constexpr LumoUI::UINT kIdStore = 45;
inline constexpr LumoUI::UINT kIdTabStrip = 48;
inline constexpr LumoUI::UINT kIdTabs = 49;
inline constexpr LumoUI::UINT kIdHomePage = 50;
inline constexpr LumoUI::UINT kIdConnectionText = 55;
inline constexpr LumoUI::UINT kIdKeyboards = 56;
inline constexpr LumoUI::UINT kIdCopyright = 57;
inline constexpr LumoUI::UINT kIdVersion = 58;

// The window's own messages (besides the toolkit's).
inline constexpr LumoUI::UINT KM_RUN_KEY_ACTION = 0x0444;
inline constexpr LumoUI::UINT KM_TRAY = 0x069A;
inline constexpr LumoUI::UINT KM_EXIT = 0x069B;
inline constexpr LumoUI::UINT KM_RELOAD_TEXTS = 0x07E6;
inline constexpr LumoUI::LPARAM kExitRequest = 610;
// Tray menu items, as WM_COMMAND wParam.
inline constexpr int kTrayItemExit = 100;
inline constexpr int kTrayItemCloseBehaviour = 200;
// Tray callbacks (KM_TRAY lParam).
inline constexpr LumoUI::LPARAM kTrayLeftDown = 513;
inline constexpr LumoUI::LPARAM kTrayLeftDoubleClick = 515;

inline constexpr int kMainWindowWidth = 1280;
inline constexpr int kMainWindowHeight = 720;

// How the program around the window was started.
struct KeyboardDlgOptions {
  bool simulate = false;         // the emulator is the HID bus: no evdev filter, no hot-plug monitor
  bool startHidden = false;      // --minimized: only the tray icon shows at start
  bool useKeyFilter = true;      // grab the keyboard's evdev nodes for host remapping
  bool useDeviceMonitor = true;  // udev hot-plug notices
  bool installDriver = true;     // offer the driver set-up when the virtual device cannot be found
  bool useTray = true;
  bool useSleepMonitor = true;     // write the stored lighting again after the computer resumes
  bool followApplications = true;  // profiles that name an application follow the focused window
  // The backends of the desktop session (X11 unless the program detects otherwise; tests set them).
  platform::SessionBackends session;
  std::string audioServer;  // PulseAudio server of the live lighting; empty: the default
  // Online update. The start-up and detection checks only mark the update buttons; nothing is fetched but the
  // version answers until the user asks for an update on the settings page.
  bool checkForUpdates = true;
  std::string updateAuthorityFile;  // a certificate authority trusted besides the system's (tests)
  std::string updateAddress;        // replaces the catalogue's update address, and + "firmware/" the layout's (tests)
  // Called on the window thread with every task code pushed (tests watch the queue through it).
  std::function<void(int code)> onTaskPushed;
};

// The window is its services' host: the device worker, the detection step and the keyboard operations call
// the interfaces below on the worker thread; what changes controls is posted to the window thread.
class KeyboardDlg : public LumoUI::MDialog,
                    public WorkerHost,
                    public TaskHandlers,
                    public DetectionHost,
                    public OperationsHost,
                    public KeyboardPages,
                    public KeyboardView,
                    public CatalogueListener,
                    public LayoutTarget,
                    public lighting::LightPageState,
                    public host::DeviceChangeListener,
                    public host::KeyActionPoster,
                    public PageContext {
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
  // Pushes a task code onto the worker's list. Any thread.
  void PushTask(int code) override;
  // Every text of the window again from the current language file. Window thread.
  void ReloadTexts();
  // Whether the window is shown (not hidden to the tray).
  bool Shown() const;
  // What the window shows and knows, for tests and the pages.
  int CurrentDeviceType() const { return m_deviceType.load(); }
  int SelectedTab() const { return m_selectedTab.load(); }
  bool InKeyboardView() const;  // the tab control is shown (keyboard view), else the home view
  TrayIcon* Tray() { return m_tray.get(); }
  // The key filter's monitor: its LookUpMapping shows the host remapping table in force.
  host::HidUsbFilter* KeyFilter() { return m_filter.get(); }
  int ExitCode() const { return m_exitCode; }
  std::string ConnectionText() const;
  DeviceWorker& Worker() { return m_worker; }
  // The catalogue's keyboard models (window thread).
  const std::vector<DeviceEntry>& Models() const { return m_catalogue.Models(); }

  // MDialog.
  LumoUI::LRESULT OnWindowMessage(LumoUI::UINT msg, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;
  int OnInitDialog() override;
  void InitUI(LumoUI::CRect client) override;
  void UISize(LumoUI::CRect client) override;
  LumoUI::LRESULT OnMessage(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;
  void OnTimer(LumoUI::UINT) override {}
  LumoUI::LRESULT OnClose() override;

  // WorkerHost.
  bool DeviceConnected() override { return m_connected.load(); }
  bool KeyboardPresent() override { return m_keyboardPresent.load(); }
  bool WindowVisible() override { return m_visible.load(); }
  int DeviceType() override { return m_deviceType.load(); }
  int PageIndex() override;
  int LightFlags() override { return m_lightFlags.load(); }
  void EnableWindow(bool enable) override;
  void CloseBusyDialog() override { m_wait.Close(); }

  // TaskHandlers (the update tasks are the updater's; they run on the worker).
  void StartVisualizer() override;
  void CheckSoftwareVersion() override;
  void CheckFirmwareVersion() override;
  void DownloadSoftware() override;
  void DownloadFirmwareTool() override;
  void StartFirmwareTool() override;
  void PlayMacro(int macroId) override;

  // DetectionHost.
  void SetKeyboardPresent(bool present) override { m_keyboardPresent = present; }
  void SetDeviceConnected(bool connected) override { m_connected = connected; }
  std::vector<ConnectionCandidate> ConnectionEntries() override;
  void MarkEntryPresent(std::size_t index) override;
  void ResetAllDeviceStates() override;
  void SetDeviceState(int deviceType, int state) override;
  void SetConnectionKind(int kind) override { m_connectionKind = kind; }
  void ShowConnected() override;
  void ShowNoDevice() override;
  void QueueTask(int code) override { PushTask(code); }

  // OperationsHost.
  int CurrentProfile() override { return m_currentProfile.load(); }
  int CurrentLayer() override { return 0; }
  int CurrentKey() override { return m_selectedKey.load(); }
  int CurrentLightMode() override { return m_lightMode.load(); }
  int CustomLightSlot() override { return m_customLightSlot.load(); }
  int ConnectionKind() override { return m_connectionKind.load(); }
  int MenuFlags() override { return m_menuFlags.load(); }
  int MusicMode() override { return m_musicMode.load(); }
  bool HostRemapping() override { return true; }
  int KeyPosition(int keyCode) override { return m_layout.KeyPosition(static_cast<std::uint32_t>(keyCode)); }
  int LightPosition(int keyCode) override { return m_layout.LightPosition(static_cast<std::uint32_t>(keyCode)); }
  int MatrixAt(int row, int column) override { return m_layout.MatrixAt(row, column); }
  int UsageOfVirtualKey(int virtualKey) override;
  bool TakeSingleKeyMarker() override { return m_singleKey.exchange(false); }
  bool ModeSent() override { return m_modeSent.load(); }
  void SetModeSent(bool sent) override { m_modeSent = sent; }

  // KeyboardPages (posted to the window thread, where the page reloads).
  void ReloadMacroPage() override;
  void ReloadKeyPage() override;
  void ReloadLightPage() override;
  void ApplyLightStatus() override;
  void ConfigureFilter() override;
  void ResetLightControls() override {}

  // KeyboardView: the light page's preview (the worker sets its key colours under the view's item lock; the page
  // repaints it while it shows live colours).
  std::uint32_t LiveColour(int row, int column, bool screen) override;
  void SetKeyColor(int keyCode, std::uint32_t colour) override;
  void UpdateControl() override {}
  std::vector<LiveKeyItem> GetKeyItems() override;
  void SetAllKeysColour(std::uint32_t colour) override;
  void ClearModeColour() override { SetAllKeysColour(0); }
  void ShowKeyColours(const std::vector<KeyColour>& colours) override;

  // CatalogueListener.
  void AddDevice(const DeviceEntry& model) override;
  void AddConnection(const CatalogueEntry& connection) override;
  void SetVersionLabel(const std::string& text) override;
  void SetCopyrightLabel(const std::string& text) override;
  void LoadLayout(int deviceType) override;
  void RegisterHotplug() override;

  // LayoutTarget.
  LayoutKeyboardView* KeyboardView(int featureBit) override;
  void SetTabItemVisible(int index, bool visible) override;
  void ShowFirmwareUpdate(bool visible) override;

  // LightPageState.
  bool LightPageShown() override;

  // DeviceChangeListener (monitor thread).
  void OnDeviceChange(unsigned message, unsigned event, const std::string& interfaceName) override;

  // KeyActionPoster (filter monitor thread).
  void PostKeyAction(int actionId) override;

  // PageContext.
  LumoUI::MDialog& Window() override { return *this; }
  ProfileStore& Store() override { return m_store; }
  KeyboardLayout& Layout() override { return m_layout; }
  void SetCurrentProfile(int profileId) override { m_currentProfile = profileId; }
  int SelectedKey() override { return m_selectedKey.load(); }
  void SetSelectedKey(int keyCode) override { m_selectedKey = keyCode; }
  bool Connected() override { return m_connected.load(); }
  WaitDialogSlot& Wait() override { return m_wait; }
  void RefreshHostRemapping() override { ConfigureFilter(); }
  void ShowKeyMappings() override;
  void EnableTabs(bool enable) override;
  bool StartKeyCapture(std::shared_ptr<host::CaptureSubscriber> subscriber) override;
  void StopKeyCapture() override;
  bool StartRawInput(std::function<void(const host::RecordedEvent& event)> sink) override;
  void StopRawInput() override;
  std::size_t PendingTasks() override { return m_worker.PendingTasks(); }
  void SetLightMode(int mode, int flags) override;
  void SetCustomLightSlot(int slot) override { m_customLightSlot = slot; }
  void SendCustomSlotLighting() override { m_operations.CustomSlotLighting(); }
  void SetMusicMode(int mode) override { m_musicMode = mode; }
  lighting::LiveLighting* LiveLights() override { return m_live.get(); }
  void ReloadWindowTexts() override { ReloadTexts(); }
  void SelectFirstCustomSlot() override;
  bool ResetModelDatabase() override;
  bool FollowsApplications() override { return m_focusWatch && m_focusWatch->IsStarted(); }
  std::vector<std::string> RunningApplications() override;
  // Makes `profileId` current as a click in the profiles list does (stored as the active profile, the key page and
  // the host remapping table follow). Nothing for a profile that does not exist.
  void SwitchToProfile(int profileId);
  // The page object of tab index 1 to 4; null when that page is not built.
  Page* PageAt(int tabIndex) { return tabIndex > 0 && tabIndex < 5 ? m_pageObjects[tabIndex].get() : nullptr; }

 private:
  class ActionRunner;
  class UpdateBridge;

  void CloseTransientWindows();
  LumoUI::KeyboardCtrl* LightView();
  void OnCloseButton();
  // Loops of the window's own on the stack (Run's), and the end of the window an end request left for later.
  int OwnLoops() const;
  // When loops above the window's own run: ends them and leaves the end of the window for when they have returned
  // (true); false when none runs.
  bool EndAfterLoops();
  void FinishEndAfterLoops();
  // Stops the services in order and ends the window with exit code 0; `reason` is said on standard error.
  void ExitSequence(const char* reason);
  // Stops every thread that works for the window (idempotent).
  void StopServices();
  void OnTrayMessage(LumoUI::LPARAM mouse);
  void ShowTrayMenuChoice(int id);
  void OnTabSelected(int index);
  void OnKeyboardPressed();
  void ShowHomeView();
  void ShowKeyboardTabs();
  void HideTabs();
  void ApplyConnectionDisplay(bool connected);
  void UpdateCloseTooltip();
  void SetConnectionText(int key);
  void AddTrayIcon();
  void UpdateTrayTexts();
  void OnDeviceChangeMessage(unsigned event, const std::string& interfaceName);
  void OpenVirtualDevice();
  void OfferDriver();
  void StartLiveLighting();
  void RestoreLighting();
  void StartFocusWatch();
  void OnFocusChange();
  void SetProgramIcon();
  // The kernel's input nodes for recording and capture (a Wayland session), made on first use.
  host::EvdevInputHub& InputHub();
  // The updater's addresses and key from the catalogue and the current layout.
  void SetUpdateSources();
  void StartUpdateCheck(bool firmware);
  void ShowDownloadProgress(int percent);
  std::vector<ControlSpec> FrameRows(int w, int h) const;

  KeyboardDlgOptions m_options;

  // Services. The link is the process's one.
  DeviceLink& m_link;
  Catalogue m_catalogue;
  KeyboardLayout m_layout;
  ProfileStore m_store;
  StoreKeyboardData m_data{m_store};
  KeyboardOperations m_operations;
  DeviceWorker m_worker;
  host::VHidev& m_vhidev;
  std::unique_ptr<host::KeyFilterDevice> m_keyFilter;
  std::unique_ptr<host::HidUsbFilter> m_filter;
  std::unique_ptr<host::SoftwareKeyActions> m_keyActions;
  std::unique_ptr<host::DeviceMonitor> m_monitor;
  std::unique_ptr<host::SleepMonitor> m_sleep;
  std::unique_ptr<host::FocusWatch> m_focusWatch;  // the session's backend; null when it did not start
  host::AppProfileSwitcher m_appSwitcher;
  unsigned m_focusSource = 0;
  std::unique_ptr<lighting::LiveLighting> m_live;
  std::unique_ptr<ActionRunner> m_actionRunner;
  std::unique_ptr<host::UpdateClient> m_updateClient;
  std::unique_ptr<UpdateBridge> m_updateBridge;
  std::unique_ptr<host::Updater> m_updater;
  std::atomic<int> m_downloadTextKey{0};  // the title of the download in progress (software or firmware)
  std::mutex m_checkThreadsLock;          // the version checks' threads (worker starts, window thread joins)
  std::vector<std::thread> m_checkThreads;
  bool m_checksStopped = false;
  std::mutex m_checkRunLock;  // one version check at a time
  std::unique_ptr<TrayIcon> m_tray;
  WaitDialogSlot m_wait;
  std::unique_ptr<Page> m_pageObjects[5];
  // Recording and capture read the kernel's nodes in a Wayland session; the hub outlives its recorder and grab.
  host::EvdevKeyFilter* m_evdevFilter = nullptr;
  std::unique_ptr<host::EvdevInputHub> m_inputHub;
  std::unique_ptr<host::KeyCaptureHook> m_captureHook;
  unsigned m_captureWatch = 0;
  std::unique_ptr<host::RawInputSource> m_rawInput;
  std::unique_ptr<platform::XkbKeyNames> m_keyNames;
  std::function<void(const host::RecordedEvent&)> m_rawSink;
  unsigned m_rawWatch = 0;
  std::mutex m_filterLock;  // ConfigureFilter from the worker, ShutdownFilter from the window thread

  // State shared with the pages and read by the worker.
  std::atomic<int> m_deviceType{kStartDeviceType};
  std::atomic<int> m_connectionKind{0};
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_keyboardPresent{false};
  std::atomic<int> m_monitorState{0};
  std::atomic<int> m_selectedTab{0};
  std::atomic<int> m_currentProfile{1};
  std::atomic<int> m_selectedKey{0};
  std::atomic<int> m_lightMode{0};
  std::atomic<int> m_customLightSlot{0};
  std::atomic<int> m_menuFlags{0};
  std::atomic<int> m_musicMode{0};
  std::atomic<int> m_lightFlags{0};
  std::atomic<bool> m_singleKey{false};
  std::atomic<bool> m_modeSent{false};
  std::atomic<bool> m_visible{false};
  static constexpr int kLightingProfile = 1;
  int m_musicFrameMs = 33;

  std::mutex m_entriesLock;  // the catalogue's connection list: detection (worker) and hot-plug (window)
  std::vector<DeviceEntry> m_models;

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
  std::string m_versionLabel;
  std::string m_copyrightLabel;

  // The stored lighting is written again after every initialisation but the first, at most once a second.
  static constexpr std::chrono::milliseconds kRestoreInterval{1000};
  bool m_initialisedOnce = false;
  std::chrono::steady_clock::time_point m_lastRestore{};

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
