// The keyboard session: start-up and end of its services, the worker's and the detection's view of the keyboard,
// the connection, hot-plug and sleep handling, live lighting, update checks, application-focus profiles, key capture.
#include "app/KeyboardSession.h"

#include <glib-unix.h>

#include <cstdio>
#include <utility>

#include "app/ModelData.h"
#include "app/UserSettings.h"
#include "device/DetectionStep.h"
#include "device/TaskCodes.h"
#include "formats/KeyCodes.h"
#include "host/DesktopActions.h"
#include "host/EvdevKeyFilter.h"
#include "host/HotPlug.h"
#include "host/SleepMonitor.h"
#include "model/DeviceType.h"
#include "model/LanguageKeys.h"
#include "model/LightModeBits.h"
#include "platform/Paths.h"
#include "platform/ThreadName.h"

namespace keltrane {

namespace {

// The feature bits a keyboard of the mid-range types has once it is connected, whatever its layout says.
constexpr int kFeatureFlagsMidRange = 0x47;

}  // namespace

// What key action records (programs, addresses, pasted text, profile switch) do on this desktop. Owner's thread.
class KeyboardSession::ActionRunner : public host::KeyActionRunner {
 public:
  explicit ActionRunner(KeyboardSession& owner) : m_owner(owner) {}
  void StartProgram(const std::string& path) override { host::StartProgramWithoutShell(path); }
  void OpenAddress(const std::string& address) override { host::OpenAddressWithDesktop(address); }
  void PasteText(const std::string& text) override {
    if (!m_clipboard) m_clipboard = host::MakeGtkClipboardText();
    host::PasteTextThroughClipboard(text, *m_clipboard, *m_owner.m_vhidev, host::PauseRunningMainLoop);
  }
  void SwitchProfile(int profileId) override { m_owner.SwitchToProfile(profileId); }

 private:
  KeyboardSession& m_owner;
  std::unique_ptr<host::ClipboardText> m_clipboard;
};

// What the updater asks of the program, from the worker or a check's thread.
class KeyboardSession::UpdateBridge : public host::UpdateHost {
 public:
  explicit UpdateBridge(KeyboardSession& owner) : m_owner(owner) {}
  void PostProgress(int percent) override {
    const int title = m_owner.DownloadTitle();
    m_owner.Tell([title, percent](SessionEvents& e) { e.UpdateProgress(title, percent); });
  }
  void SetUpgradeStatus(bool firmware, int status) override {
    m_owner.Tell([firmware, status](SessionEvents& e) { e.UpgradeStatus(firmware, status); });
  }
  void ReportFailure(int textKey) override {
    const int title = m_owner.DownloadTitle();
    m_owner.Tell([title, textKey](SessionEvents& e) { e.UpdateFailed(title, textKey); });
  }
  int ReadKeyboardFirmwareVersion() override {
    int version = -1;
    if (!m_owner.m_connected.load() || !m_owner.m_link.ReadFirmwareVersion(version)) return -1;
    return version;
  }
  void CloseKeyboardHandles() override { m_owner.m_link.CloseAll(); }
  void RunDetection() override { DetectionStep::Run(m_owner.m_link, m_owner); }
  bool OpenWithDefaultHandler(const std::string& path) override { return host::OpenFileWithDesktop(path); }
  bool StartProgram(const std::string& path) override { return host::StartProgramWithoutShell(path); }
  void EndProgram() override {
    m_owner.Tell([](SessionEvents& e) { e.EndRequested(); });
  }

 private:
  KeyboardSession& m_owner;
};

KeyboardSession::KeyboardSession(SessionOptions options, Post post, SessionEvents* events, KeyboardView* preview,
                                 LayoutTarget* layoutTarget)
    : m_options(std::move(options)),
      m_post(std::move(post)),
      m_events(events),
      m_layoutTarget(layoutTarget),
      m_preview(preview ? preview : &m_noView),
      m_link(DeviceLink::Instance()),
      m_operations(m_link, m_data, *this, *this, *m_preview),
      m_worker(m_link, *this, *this, m_operations, *this) {
  if (m_options.normalScheduling) m_worker.SetNormalScheduling();
}

KeyboardSession::~KeyboardSession() {
  Stop();
  m_live.reset();
  m_store.CloseDatabase();
}

void KeyboardSession::Load() {
  if (m_options.hostRemapping) {
    m_vhidev = &host::VHidev::Instance();
    m_virtualDeviceFound = m_vhidev->FindVirtualDevice();
    // The filter's observers: software key actions for keys mapped on the host.
    if (m_options.useKeyFilter && !m_options.simulate) {
      auto filter = std::make_unique<host::EvdevKeyFilter>("/dev/input", host::TimeCriticalThreadStart("key filter"));
      m_evdevFilter = filter.get();
      m_keyFilter = std::move(filter);
    }
    m_filter = std::make_unique<host::HidUsbFilter>(
        m_keyFilter.get(), [this] { m_vhidev->ReleaseAll(); }, host::TimeCriticalThreadStart("filter monitor"));
    host::KeyActionPoster* poster = this;
    m_keyActions = std::make_unique<host::SoftwareKeyActions>(
        *m_vhidev, [this](int code, KeyMapping* mapping) { return m_filter->LookUpMapping(code, mapping); },
        [this](int macroId) { m_worker.QueueMacro(macroId); }, poster);
    m_filter->AddObserver(m_keyActions.get(), &host::SoftwareKeyActions::OnFilterKey);
    m_actionRunner = std::make_unique<ActionRunner>(*this);
  }

  if (m_options.liveLighting) {
    // The audio capture opens only while the light page wants music.
    lighting::LiveLightingOptions live;
    live.audioServer = m_options.audioServer;
    live.audioPeriodMs = kMusicFrameMs;
    live.screen = m_options.session.screen;
    live.settingsName = m_options.settingsName;
    lighting::LightPageState& page = *this;
    m_live = std::make_unique<lighting::LiveLighting>(
        page, [this](int level) { m_operations.MusicLevel(level); }, live);
  }

  if (m_options.onlineUpdate) {
    host::UpdateHttpSettings http;
    http.caFile = m_options.updateAuthorityFile;
    m_updateClient = std::make_unique<host::UpdateClient>(http);
    m_updateBridge = std::make_unique<UpdateBridge>(*this);
    m_updater = std::make_unique<host::Updater>(*m_updateClient, *m_updateBridge);
  }

  m_link.ClearModes();  // the catalogue's connections are the link's whole table
  m_catalogue.Load(platform::ModuleFolder() + "config.xml", this);
  SetUpdateSources();
  // After a sleep the keyboard is initialised again, as after a connection.
  if (m_options.useSleepMonitor) {
    m_sleep = std::make_unique<host::SleepMonitor>([this] {
      if (m_connected.load() && !m_ending.load()) PushTask(task::kInitialise);
    });
    m_sleep->Start();
  }
  StartFocusWatch();
}

void KeyboardSession::Start() {
  m_worker.Start();
  PushTask(task::kSoftwareCheck);
  PushTask(task::kFirstDetection);
}

void KeyboardSession::Stop(bool ending) {
  if (ending) m_ending = true;
  // The worker first, so no task touches the keyboard while the rest is let go; then everything that calls into
  // the listener and the preview from its own thread (the worker's live frames, the capture thread's music level).
  // A download in progress ends at its next block, and a version check not started yet does not start.
  if (m_updateClient) m_updateClient->Close();
  m_worker.Stop();
  m_worker.Join();
  {
    std::lock_guard lock(m_checkThreadsLock);
    m_checksStopped = true;
  }
  for (std::thread& check : m_checkThreads)
    if (check.joinable()) check.join();
  m_checkThreads.clear();
  if (m_sleep) m_sleep->Stop();
  if (m_focusSource) g_source_remove(std::exchange(m_focusSource, 0));
  m_focusWatch.reset();
  if (m_monitor) m_monitor->Stop();
  {
    std::lock_guard lock(m_filterLock);
    if (m_filter) m_filter->ShutdownFilter();  // the keyboard's keys reach the desktop directly again
  }
  if (m_keyActions) m_keyActions->StopPlayback();
  StopKeyCapture();
  StopRawInput();
  if (m_live) m_live->Stop();
  if (ending && m_vhidev) m_vhidev->Close();
}

void KeyboardSession::PushTask(int code) {
  m_worker.QueueTask(code);
  if (m_options.onTaskPushed) m_options.onTaskPushed(code);
}

bool KeyboardSession::WaitForTasks(std::chrono::steady_clock::duration timeout) {
  const auto giveUp = std::chrono::steady_clock::now() + timeout;
  while (m_worker.PendingTasks() != 0) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void KeyboardSession::Tell(std::function<void(SessionEvents&)> tell) {
  if (!m_events) return;
  RunOnOwner([this, tell = std::move(tell)] { tell(*m_events); });
}

void KeyboardSession::RunOnOwner(std::function<void()> work) {
  if (m_post)
    m_post(std::move(work));
  else
    work();
}

// ---------------------------------------------------------------------------------------------------------------
// Worker and detection

void KeyboardSession::TaskRunning(bool running) {
  Tell([running](SessionEvents& e) { e.InputEnabled(!running); });
}

void KeyboardSession::ConfigurationWritten() {
  if (m_events) m_events->ConfigurationWritten();
}

std::vector<ConnectionCandidate> KeyboardSession::ConnectionEntries() {
  std::lock_guard lock(m_entriesLock);
  std::vector<ConnectionCandidate> out;
  for (const CatalogueEntry& e : m_catalogue.Connections())
    out.push_back({static_cast<int>(e.vendorId), static_cast<int>(e.productId), e.name, e.deviceType, e.modeValue});
  return out;
}

void KeyboardSession::MarkEntryPresent(std::size_t index) {
  std::lock_guard lock(m_entriesLock);
  auto& entries = m_catalogue.Connections();
  if (index < entries.size()) entries[index].present = 1;
}

void KeyboardSession::ResetAllDeviceStates() {
  Tell([](SessionEvents& e) { e.DeviceStateChanged(0, 0); });
}

void KeyboardSession::SetDeviceState(int deviceType, int state) {
  if (deviceType > 0) Tell([deviceType, state](SessionEvents& e) { e.DeviceStateChanged(deviceType, state); });
}

void KeyboardSession::ShowConnected() {
  RunOnOwner([this] { ApplyConnection(true); });
}

void KeyboardSession::ShowNoDevice() {
  RunOnOwner([this] { ApplyConnection(false); });
}

void KeyboardSession::ApplyConnection(bool connected) {
  const int type = m_deviceType.load();
  if (connected && type < kFirstUnknownType && type > kLastProtocolAType) m_menuFlags = kFeatureFlagsMidRange;
  // A receiver or wireless connection without its keyboard behind it has nothing to configure.
  const int kind = m_connectionKind.load();
  const bool throughReceiver = kind == kConnectionReceiver || kind == kConnectionWireless;
  const bool ready = connected && !(throughReceiver && !m_keyboardPresent.load());
  if (m_events) m_events->ConnectionChanged(connected, ready);
  if (ready) RunOnOwner([this] { StartLiveLighting(); });
}

int KeyboardSession::UsageOfVirtualKey(int virtualKey) { return VirtualKeyToHidUsage(virtualKey); }

// ---------------------------------------------------------------------------------------------------------------
// Catalogue, layout and hot-plug

void KeyboardSession::AddConnection(const CatalogueEntry& connection) { m_link.AddMode(connection); }

void KeyboardSession::LoadLayout(int deviceType) {
  m_deviceType = deviceType;
  SwitchModel(m_layout, deviceType, m_catalogue.Models(), &m_store, UserDataFolder(), platform::ModuleFolder(),
              m_layoutTarget);
  m_menuFlags = m_layout.FeatureFlags();
  SetUpdateSources();
}

void KeyboardSession::RegisterHotplug() {
  if (!m_options.useDeviceMonitor || m_options.simulate) return;
  host::DeviceChangeListener* listener = this;
  m_monitor = std::make_unique<host::DeviceMonitor>(listener);
  if (!m_monitor->Start()) std::fprintf(stderr, "keltrane: no hot-plug notices (udev monitor unavailable)\n");
}

void KeyboardSession::OnDeviceChange(unsigned message, unsigned event, const std::string& interfaceName) {
  if (message != host::kDeviceChangeMessage) return;
  RunOnOwner([this, event, interfaceName] { OnDeviceChangeNotice(event, interfaceName); });
}

void KeyboardSession::OnDeviceChangeNotice(unsigned event, const std::string& interfaceName) {
  host::HotPlugOutcome outcome;
  {
    std::lock_guard lock(m_entriesLock);
    outcome = host::HandleDeviceChange(event, interfaceName, m_catalogue.Connections());
  }
  if (outcome.task != 0) PushTask(outcome.task);
}

bool KeyboardSession::ResetModelDatabase() {
  // The model of the keyboard in use: its database is the one recreated, and its layout (which reopens the
  // database) is loaded again, so what shows stays on the connected keyboard.
  const bool created = m_store.ResetDatabase();
  LoadLayout(m_deviceType.load());
  ConfigureFilter();
  return created && m_store.IsDatabaseOpen();
}

// ---------------------------------------------------------------------------------------------------------------
// Key filter, key actions and profiles

void KeyboardSession::ConfigureFilter() {
  std::vector<KeyMapping> mappings;
  m_store.ListKeyMappings(m_currentProfile.load(), 0, mappings);
  std::lock_guard lock(m_filterLock);
  if (m_filter && !m_ending.load()) m_filter->ConfigureFilter(mappings);
}

void KeyboardSession::PlayMacro(int macroId) {
  if (m_keyActions) m_keyActions->PlayMacro(m_store, macroId);
}

void KeyboardSession::PostKeyAction(int actionId) {
  RunOnOwner([this, actionId] {
    if (m_actionRunner) host::RunKeyActionRecord(m_store, actionId, *m_actionRunner);
  });
}

void KeyboardSession::SwitchToProfile(int profileId) {
  if (profileId <= 0 || profileId == m_currentProfile.load()) return;
  // A profile deleted since it was named has nothing to switch to.
  std::string name;
  if (!m_store.GetProfileName(profileId, name)) return;
  // As a click in the profiles list does: the profile becomes the one the list, the key page and the next start
  // show.
  m_store.SetActiveProfile(profileId);
  m_currentProfile = profileId;
  ConfigureFilter();
  if (m_events) m_events->ProfileChanged(profileId);
}

void KeyboardSession::StartFocusWatch() {
  if (!m_options.followApplications) return;
  // On X11 the active window is the window manager's word, read on the owner's display. In a Wayland session the
  // compositor's toplevel list tells it (also for the windows on Xwayland, this program's among them); a compositor
  // without that list leaves profiles as the user sets them, and the watch says so once.
  const bool x11 = m_options.session.focus == platform::FocusBackend::kX11;
  if (x11 && m_options.focusDisplay.empty()) return;
  m_focusWatch = host::MakeFocusWatch(m_options.session.focus);
  if (!m_focusWatch->Start(x11 ? m_options.focusDisplay.c_str() : nullptr)) {
    m_focusWatch.reset();
    return;
  }
  m_focusSource = g_unix_fd_add(
      m_focusWatch->ConnectionFd(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](int, GIOCondition, gpointer data) -> gboolean {
        auto* self = static_cast<KeyboardSession*>(data);
        self->OnFocusChange();
        if (self->FollowsApplications()) return G_SOURCE_CONTINUE;
        // The connection broke: a watch on its closed descriptor would fire without end.
        self->m_focusSource = 0;
        return G_SOURCE_REMOVE;
      },
      this);
}

void KeyboardSession::OnFocusChange() {
  host::FocusedApp focused;
  if (!m_focusWatch || !m_focusWatch->ReadPending(&focused) || m_ending.load()) return;
  std::vector<ProfileRecord> records;
  m_store.ListProfiles(records);
  std::vector<host::AppProfile> profiles;
  for (const ProfileRecord& record : records) profiles.push_back({record.profileId, record.app});
  if (const int next = m_appSwitcher.OnFocus(focused, profiles, m_currentProfile.load())) SwitchToProfile(next);
}

std::vector<host::FocusedApp> KeyboardSession::RunningApplications() {
  if (!m_focusWatch) return {};
  return m_focusWatch->RunningApplications();
}

// ---------------------------------------------------------------------------------------------------------------
// Live lighting

void KeyboardSession::StartVisualizer() {
  RunOnOwner([this] { StartLiveLighting(); });
}

void KeyboardSession::ApplyLightStatus() {
  // Posted after the light page's reload, so the mode it restores is the stored one.
  RunOnOwner([this] {
    StartLiveLighting();
    RestoreLighting();
  });
}

void KeyboardSession::StartLiveLighting() {
  if (!m_live) return;
  m_live->Start(m_layout.RowCount(), m_layout.ColumnCount(), CommandSetOf(m_deviceType.load()) == CommandSet::B);
  m_live->Refresh();
}

void KeyboardSession::RestoreLighting() {
  // The first initialisation finds the keyboard as it kept itself; every later one (plugged in again, a resume) may
  // find it at its power-on state, so the stored lighting is written again. Key mappings and macros live on the
  // host (the filter's table was handed over by the same initialisation). Initialisations that come together (a
  // resume that also re-plugs the keyboard) write once. The light mode written is the one the light page loaded:
  // without a listener nothing loaded one.
  const auto now = std::chrono::steady_clock::now();
  const bool first = !m_initialisedOnce;
  m_initialisedOnce = true;
  if (first || !m_events || !m_connected.load() || !(m_menuFlags.load() & kFeatureLighting)) return;
  if (now - m_lastRestore < kRestoreInterval) return;
  m_lastRestore = now;
  PushTask(task::kWriteLighting);
  if (m_lightFlags.load() & lightbit::kPerKey) PushTask(task::kWriteColours);
}

void KeyboardSession::SetLightMode(int mode, int flags) {
  m_lightMode = mode;
  m_lightFlags = flags;
  RefreshLiveLighting();
}

void KeyboardSession::SetLightPageShown(bool shown) { m_lightPageShown = shown; }

void KeyboardSession::RefreshLiveLighting() {
  if (m_live) m_live->Refresh();
}

// ---------------------------------------------------------------------------------------------------------------
// Updates

void KeyboardSession::SetUpdateSources() {
  if (!m_updater) return;
  const SoftwareInfo& software = m_catalogue.Software();
  host::UpdateSources sources;
  sources.softwareVersion = software.version;
  sources.softwareUrl = m_options.updateAddress.empty() ? software.upgrade : m_options.updateAddress;
  sources.publicKey = software.upgradeKey;
  sources.firmwareUrl =
      m_options.updateAddress.empty() ? m_layout.FirmwareUrl() : m_options.updateAddress + "firmware/";
  sources.firmwareFile = m_layout.FirmwareFile();
  sources.tempFolder = UserDataFolder() + "temp/";
  sources.programFolder = platform::ModuleFolder();
  m_updater->SetSources(sources);
}

void KeyboardSession::StartUpdateCheck(bool firmware) {
  // A version check waits on the network (up to the connect timeout when offline); on a thread of its own it
  // does not hold up the detection and the keyboard's initialisation queued behind it. Checks run one at a time.
  if (!m_updater || !m_options.checkForUpdates) return;
  std::lock_guard lock(m_checkThreadsLock);
  if (m_checksStopped) return;
  m_checkThreads.emplace_back([this, firmware] {
    platform::NameThisThread("update-check");
    std::lock_guard one(m_checkRunLock);
    if (firmware)
      m_updater->CheckFirmware();
    else
      m_updater->CheckSoftware();
  });
}

void KeyboardSession::DownloadSoftware() {
  if (!m_updater) return;
  m_downloadTextKey = lang::kUpdateSoftware;
  m_updater->DownloadSoftware();
}

void KeyboardSession::DownloadFirmwareTool() {
  if (!m_updater) return;
  m_downloadTextKey = lang::kUpdateFirmware;
  m_updater->DownloadFirmwareTool();
}

void KeyboardSession::StartFirmwareTool() {
  if (m_updater) m_updater->StartFirmwareTool();
}

int KeyboardSession::DownloadTitle() const {
  return m_downloadTextKey.load() ? m_downloadTextKey.load() : lang::kUpdateSoftware;
}

// ---------------------------------------------------------------------------------------------------------------
// Key capture and raw input

host::EvdevInputHub& KeyboardSession::InputHub() {
  if (!m_inputHub)
    m_inputHub =
        std::make_unique<host::EvdevInputHub>(m_evdevFilter, "/dev/input", host::TimeCriticalThreadStart("recorder"));
  return *m_inputHub;
}

bool KeyboardSession::StartKeyCapture(std::shared_ptr<host::CaptureSubscriber> subscriber) {
  if (!m_captureHook) {
    m_captureHook = std::make_unique<host::KeyCaptureHook>(
        m_options.session.input == platform::InputBackend::kEvdev ? InputHub().MakeGrab() : host::MakeXKeyboardGrab());
  }
  m_captureHook->Subscribe(std::move(subscriber));
  const int fd = m_captureHook->ConnectionFd();
  if (fd >= 0 && m_captureWatch == 0) {
    m_captureWatch = g_unix_fd_add(
        fd, G_IO_IN,
        [](int, GIOCondition, gpointer data) -> gboolean {
          auto* self = static_cast<KeyboardSession*>(data);
          if (self->m_captureHook) self->m_captureHook->Dispatch();
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  return m_captureHook->IsGrabbing();
}

void KeyboardSession::StopKeyCapture() {
  if (m_captureWatch) g_source_remove(std::exchange(m_captureWatch, 0));
  if (!m_captureHook) return;
  m_captureHook->UnsubscribeAll();
  m_captureHook->Uninstall();
}

bool KeyboardSession::StartRawInput(std::function<void(const host::RecordedEvent& event)> sink) {
  m_rawSink = std::move(sink);
  if (!m_keyNames) m_keyNames = std::make_unique<platform::XkbKeyNames>();
  if (!m_rawInput) {
    if (m_options.session.input == platform::InputBackend::kEvdev)
      m_rawInput = InputHub().MakeRecorder();
    else
      m_rawInput = std::make_unique<host::RawInputRecorder>();
  }
  if (!m_rawInput->IsRegistered() && !m_rawInput->RegisterRecorder()) return false;
  if (m_rawWatch == 0) {
    m_rawWatch = g_unix_fd_add(
        m_rawInput->ConnectionFd(), G_IO_IN,
        [](int, GIOCondition, gpointer data) -> gboolean {
          auto* self = static_cast<KeyboardSession*>(data);
          std::vector<host::RawInput> inputs;
          self->m_rawInput->ReadPending(&inputs);
          for (const host::RawInput& raw : inputs) {
            host::RecordedEvent event;
            host::DecodeRawInput(raw, *self->m_keyNames, &event);
            if (event.kind != 0 && self->m_rawSink) self->m_rawSink(event);
          }
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  return true;
}

void KeyboardSession::StopRawInput() {
  if (m_rawWatch) g_source_remove(std::exchange(m_rawWatch, 0));
  if (m_rawInput) m_rawInput->Unregister();
  m_rawSink = nullptr;
}

}  // namespace keltrane
