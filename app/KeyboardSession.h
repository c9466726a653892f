// A running program's keyboard session: what it has whether or not a window shows. The catalogue, the model's
// layout and store, the keyboard operations and their worker, the key filter with the virtual device and the
// software key actions, the live lighting, the update checks, the hot-plug, sleep and focus watchers, and the values
// the worker writes from (current profile, light mode, custom slot, music mode).
//
// Ownership: the owner (the main window, or a command run without one) makes the session and keeps it for the whole
// run; it outlives every thread it starts (Stop joins them; the destructor stops too). What shows the session's
// state listens through SessionEvents; with no listener (a command without a window) the session runs the same.
//
// Threads: the device worker, the key filter's monitor, the hot-plug monitor and the update checks call the device
// and host interfaces below on their own threads. Work that belongs to the owner's thread (the GLib main loop's:
// starting live lighting, running a key action, a hot-plug notice, a profile switch) is handed to the owner's
// `post` function; events are delivered on the thread each of them names.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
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

namespace keltrane::host {
class SleepMonitor;
}

namespace keltrane {

// What the session tells whoever shows it. Each call says its thread.
class SessionEvents {
 public:
  // Which stored data the keyboard's initialisation (or a reset) changed.
  enum class Data { kKeyMappings, kMacros, kLighting };

  virtual ~SessionEvents() = default;
  // Owner's thread. The detection ended: `connected` when a keyboard or its receiver answered, `ready` when a
  // keyboard can be configured (connected, and present behind its receiver).
  virtual void ConnectionChanged(bool connected, bool ready) = 0;
  // Owner's thread. A catalogue keyboard's state in the keyboard list; device type 0 resets every entry.
  virtual void DeviceStateChanged(int deviceType, int state) = 0;
  // Owner's thread. Stored data of the current model changed; what shows it reads it again.
  virtual void DataChanged(Data kind) = 0;
  // Owner's thread. A key action or the focused application made `profileId` current.
  virtual void ProfileChanged(int profileId) = 0;
  // Owner's thread. A device task runs (false) or ended (true): what the user could click meanwhile is enabled.
  virtual void InputEnabled(bool enabled) = 0;
  // Worker thread. A configuration task has written to the keyboard: a busy dialog waiting for it may close.
  virtual void ConfigurationWritten() = 0;
  // Owner's thread. Online update: download progress in percent of the download titled `titleKey` (a language
  // key); the update badge of the software (firmware false) or the firmware tool; a failure, `reasonKey` says why.
  virtual void UpdateProgress(int titleKey, int percent) = 0;
  virtual void UpgradeStatus(bool firmware, int status) = 0;
  virtual void UpdateFailed(int titleKey, int reasonKey) = 0;
  // Owner's thread. The update installer takes over: the program should end (exit code 0).
  virtual void EndRequested() = 0;
};

// How the session was started.
struct SessionOptions {
  bool simulate = false;           // the emulator is the HID bus: no evdev filter, no hot-plug monitor
  bool useKeyFilter = true;        // grab the keyboard's evdev nodes for host remapping
  bool useDeviceMonitor = true;    // udev hot-plug notices
  bool useSleepMonitor = true;     // write the stored lighting again after the computer resumes
  bool followApplications = true;  // profiles that name an application follow the focused window
  // The virtual device, the key filter and its software key actions (macros, programs, addresses, texts, profiles).
  bool hostRemapping = true;
  bool liveLighting = true;       // music visualizer and screen sync (they need the owner's main loop)
  bool onlineUpdate = true;       // the updater: version checks, downloads, the firmware tool
  bool normalScheduling = false;  // the worker keeps normal scheduling (a command's few writes need no timing)
  platform::SessionBackends session;
  std::string focusDisplay;  // the X display whose active window the X11 focus watch reads (the toolkit's)
  std::string audioServer;   // PulseAudio server of the live lighting; empty: the default
  std::string settingsName;  // the program's name in its settings folder (the screen sync's stored choices)
  bool checkForUpdates = true;
  std::string updateAuthorityFile;  // a certificate authority trusted besides the system's (tests)
  std::string updateAddress;        // replaces the catalogue's update address, and + "firmware/" the layout's (tests)
  // Called with every task code pushed (tests watch the queue through it). Any thread.
  std::function<void(int code)> onTaskPushed;
};

class KeyboardSession : private WorkerHost,
                        private TaskHandlers,
                        private DetectionHost,
                        private OperationsHost,
                        private KeyboardPages,
                        private CatalogueListener,
                        private lighting::LightPageState,
                        private host::DeviceChangeListener,
                        private host::KeyActionPoster {
 public:
  // Runs `work` on the owner's thread (the GLib main loop's), in the order posted. Any thread. A session without
  // one runs that work on the calling thread.
  using Post = std::function<void(std::function<void()> work)>;

  // `events`, `preview` (the light page's keyboard view, for live frames) and `layoutTarget` (what shows the
  // layout's key views) may be null; each must outlive the session's threads (Stop).
  KeyboardSession(SessionOptions options, Post post, SessionEvents* events, KeyboardView* preview,
                  LayoutTarget* layoutTarget);
  ~KeyboardSession() override;
  KeyboardSession(const KeyboardSession&) = delete;
  KeyboardSession& operator=(const KeyboardSession&) = delete;

  // Opens the virtual device, makes the key filter, the live lighting and the updater, loads the catalogue (with
  // the start model's layout and database) and starts the sleep and focus watchers. Owner's thread, once.
  void Load();
  // Starts the worker and queues the software check and the first detection.
  void Start();
  // Stops every thread that works for the session and lets the keyboard's keys reach the desktop directly again
  // (idempotent). `ending` also closes the virtual device and keeps later filter tables from being handed over.
  void Stop(bool ending = false);

  // Whether the virtual input device was found (Load); key remapping on the computer needs it.
  bool VirtualDeviceFound() const { return m_virtualDeviceFound; }
  // The process's virtual device; the session's options without host remapping leave it alone.
  host::VHidev& VirtualDevice() { return host::VHidev::Instance(); }

  // Pushes a task code onto the worker's list. Any thread.
  void PushTask(int code);
  // Waits until the worker's list is empty; false when `timeout` passed first.
  bool WaitForTasks(std::chrono::steady_clock::duration timeout);

  DeviceWorker& Worker() { return m_worker; }
  ProfileStore& Store() { return m_store; }
  KeyboardLayout& Layout() { return m_layout; }
  const Catalogue& Catalog() const { return m_catalogue; }
  // The key filter's monitor: its LookUpMapping shows the host remapping table in force.
  host::HidUsbFilter* KeyFilter() { return m_filter.get(); }
  lighting::LiveLighting* LiveLights() { return m_live.get(); }
  // The catalogue's "Ver: …" and copyright lines (after Load).
  const std::string& VersionLabel() const { return m_versionLabel; }
  const std::string& CopyrightLabel() const { return m_copyrightLabel; }

  // The session's values. Any thread.
  int DeviceType() override { return m_deviceType.load(); }
  int ConnectionKind() override { return m_connectionKind.load(); }
  bool Connected() const { return m_connected.load(); }
  bool KeyboardReady() const { return m_connected.load() && m_keyboardPresent.load(); }
  int CurrentProfile() override { return m_currentProfile.load(); }
  void SetCurrentProfile(int profileId) { m_currentProfile = profileId; }
  int SelectedKey() const { return m_selectedKey.load(); }
  void SetSelectedKey(int keyCode) { m_selectedKey = keyCode; }
  int LightFlags() override { return m_lightFlags.load(); }
  int CustomLightSlot() override { return m_customLightSlot.load(); }
  void SetCustomLightSlot(int slot) { m_customLightSlot = slot; }
  int MusicMode() override { return m_musicMode.load(); }
  void SetMusicMode(int mode) { m_musicMode = mode; }
  void SetModeSent(bool sent) override { m_modeSent = sent; }
  // The light mode the worker writes and its bit set; the live lighting follows them.
  int CurrentLightMode() override { return m_lightMode.load(); }
  void SetLightMode(int mode, int flags);
  // What the owner shows: the light page in front (live frames and the music capture follow it).
  void SetLightPageShown(bool shown);
  // The keyboard view was shown or hidden: the live lighting looks again at what it should run.
  void RefreshLiveLighting();
  // Sends the custom-slot lighting report of the current mode and slot directly.
  void SendCustomSlotLighting() { m_operations.CustomSlotLighting(); }

  // Hands the current profile's layer-0 key mappings to the key filter.
  void ConfigureFilter() override;
  // Makes `profileId` current (stored as the active profile, the filter's table follows) and tells the listener.
  // Nothing for a profile that does not exist or is current. Owner's thread.
  void SwitchToProfile(int profileId);
  // Loads the layout and database of the catalogue's model of `deviceType` (the catalogue's load does it for the
  // start model). Owner's thread, while the worker does not run a task.
  void LoadLayout(int deviceType) override;
  // Deletes the current model's database and makes it again, reloads the layout and the filter's table. False
  // when the fresh database could not be opened.
  bool ResetModelDatabase();
  // The focused-application watch runs (an X11 window manager or a Wayland compositor that tells).
  bool FollowsApplications() const { return m_focusWatch && m_focusWatch->IsStarted(); }
  // The applications of the desktop's windows, each once (empty without a focus watch).
  std::vector<host::FocusedApp> RunningApplications();

  // Key capture and raw input for the pages' recording (see PageContext). Owner's thread.
  bool StartKeyCapture(std::shared_ptr<host::CaptureSubscriber> subscriber);
  void StopKeyCapture();
  bool StartRawInput(std::function<void(const host::RecordedEvent& event)> sink);
  void StopRawInput();

  // The hot-plug monitor's notice, as the monitor thread gives it.
  void OnDeviceChange(unsigned message, unsigned event, const std::string& interfaceName) override;
  // A key action record of the key filter (filter monitor thread): run on the owner's thread.
  void PostKeyAction(int actionId) override;
  // Detection's state setters (worker thread; tests set them too).
  void SetConnectionKind(int kind) override { m_connectionKind = kind; }
  // Task 1: starts the live lighting on the owner's thread.
  void StartVisualizer() override;

 private:
  class ActionRunner;
  class UpdateBridge;

  // WorkerHost.
  bool DeviceConnected() override { return m_connected.load(); }
  bool KeyboardPresent() override { return m_keyboardPresent.load(); }
  bool LightPageShown() override { return m_lightPageShown.load(); }
  void TaskRunning(bool running) override;
  void ConfigurationWritten() override;
  int DownloadTitle() const;

  // TaskHandlers.
  void CheckSoftwareVersion() override { StartUpdateCheck(false); }
  void CheckFirmwareVersion() override { StartUpdateCheck(true); }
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
  void ShowConnected() override;
  void ShowNoDevice() override;
  void QueueTask(int code) override { PushTask(code); }

  // OperationsHost.
  int CurrentLayer() override { return 0; }
  int CurrentKey() override { return m_selectedKey.load(); }
  int MenuFlags() override { return m_menuFlags.load(); }
  bool HostRemapping() override { return true; }
  int KeyPosition(int keyCode) override { return m_layout.KeyPosition(static_cast<std::uint32_t>(keyCode)); }
  int LightPosition(int keyCode) override { return m_layout.LightPosition(static_cast<std::uint32_t>(keyCode)); }
  int MatrixAt(int row, int column) override { return m_layout.MatrixAt(row, column); }
  int UsageOfVirtualKey(int virtualKey) override;
  bool TakeSingleKeyMarker() override { return m_singleKey.exchange(false); }
  bool ModeSent() override { return m_modeSent.load(); }

  // KeyboardPages.
  void ReloadMacroPage() override {
    Tell([](SessionEvents& e) { e.DataChanged(SessionEvents::Data::kMacros); });
  }
  void ReloadKeyPage() override {
    Tell([](SessionEvents& e) { e.DataChanged(SessionEvents::Data::kKeyMappings); });
  }
  void ReloadLightPage() override {
    Tell([](SessionEvents& e) { e.DataChanged(SessionEvents::Data::kLighting); });
  }
  void ApplyLightStatus() override;
  void ResetLightControls() override {}

  // CatalogueListener.
  void AddConnection(const CatalogueEntry& connection) override;
  void SetVersionLabel(const std::string& text) override { m_versionLabel = text; }
  void SetCopyrightLabel(const std::string& text) override { m_copyrightLabel = text; }
  void RegisterHotplug() override;

  // Runs `tell` with the listener on the owner's thread (nothing without a listener).
  void Tell(std::function<void(SessionEvents&)> tell);
  void RunOnOwner(std::function<void()> work);
  void ApplyConnection(bool connected);
  void OnDeviceChangeNotice(unsigned event, const std::string& interfaceName);
  void StartLiveLighting();
  void RestoreLighting();
  void StartFocusWatch();
  void OnFocusChange();
  host::EvdevInputHub& InputHub();
  void SetUpdateSources();
  void StartUpdateCheck(bool firmware);

  SessionOptions m_options;
  Post m_post;
  SessionEvents* m_events;
  LayoutTarget* m_layoutTarget;
  NoKeyboardView m_noView;
  KeyboardView* m_preview;

  DeviceLink& m_link;
  Catalogue m_catalogue;
  KeyboardLayout m_layout;
  ProfileStore m_store;
  StoreKeyboardData m_data{m_store};
  KeyboardOperations m_operations;
  DeviceWorker m_worker;
  host::VHidev* m_vhidev = nullptr;  // with host remapping: the process's virtual device, found by Load
  bool m_virtualDeviceFound = false;
  std::unique_ptr<host::KeyFilterDevice> m_keyFilter;
  std::unique_ptr<host::HidUsbFilter> m_filter;
  std::unique_ptr<host::SoftwareKeyActions> m_keyActions;
  std::unique_ptr<ActionRunner> m_actionRunner;
  std::unique_ptr<host::DeviceMonitor> m_monitor;
  std::unique_ptr<host::SleepMonitor> m_sleep;
  std::unique_ptr<host::FocusWatch> m_focusWatch;  // the session's backend; null when it did not start
  host::AppProfileSwitcher m_appSwitcher;
  unsigned m_focusSource = 0;
  std::unique_ptr<lighting::LiveLighting> m_live;
  std::unique_ptr<host::UpdateClient> m_updateClient;
  std::unique_ptr<UpdateBridge> m_updateBridge;
  std::unique_ptr<host::Updater> m_updater;
  std::atomic<int> m_downloadTextKey{0};  // the title of the download in progress (software or firmware)
  std::mutex m_checkThreadsLock;          // the version checks' threads (worker starts, Stop joins)
  std::vector<std::thread> m_checkThreads;
  bool m_checksStopped = false;
  std::mutex m_checkRunLock;  // one version check at a time
  // Recording and capture read the kernel's nodes in a Wayland session; the hub outlives its recorder and grab.
  host::EvdevKeyFilter* m_evdevFilter = nullptr;
  std::unique_ptr<host::EvdevInputHub> m_inputHub;
  std::unique_ptr<host::KeyCaptureHook> m_captureHook;
  unsigned m_captureWatch = 0;
  std::unique_ptr<host::RawInputSource> m_rawInput;
  std::unique_ptr<platform::XkbKeyNames> m_keyNames;
  std::function<void(const host::RecordedEvent&)> m_rawSink;
  unsigned m_rawWatch = 0;
  std::mutex m_filterLock;  // ConfigureFilter from the worker, ShutdownFilter from the owner's thread
  std::atomic<bool> m_ending{false};

  std::atomic<int> m_deviceType{kStartDeviceType};
  std::atomic<int> m_connectionKind{0};
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_keyboardPresent{false};
  std::atomic<int> m_currentProfile{1};
  std::atomic<int> m_selectedKey{0};
  std::atomic<int> m_lightMode{0};
  std::atomic<int> m_customLightSlot{0};
  std::atomic<int> m_menuFlags{0};
  std::atomic<int> m_musicMode{0};
  std::atomic<int> m_lightFlags{0};
  std::atomic<bool> m_singleKey{false};
  std::atomic<bool> m_modeSent{false};
  std::atomic<bool> m_lightPageShown{false};

  std::mutex m_entriesLock;  // the catalogue's connection list: detection (worker) and hot-plug (owner)
  std::string m_versionLabel;
  std::string m_copyrightLabel;

  // Sound reaches the music visualizer in blocks of this length.
  static constexpr int kMusicFrameMs = 33;
  // The stored lighting is written again after every initialisation but the first, at most once a second.
  static constexpr std::chrono::milliseconds kRestoreInterval{1000};
  bool m_initialisedOnce = false;
  std::chrono::steady_clock::time_point m_lastRestore{};
};

}  // namespace keltrane
