// Commands without a window: the services the main window would own, without its controls.
#include "ui/StandaloneCommands.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/Catalogue.h"
#include "app/ModelData.h"
#include "app/UserSettings.h"
#include "device/DeviceLink.h"
#include "device/DeviceWorker.h"
#include "device/KeyboardOperations.h"
#include "device/StoreKeyboardData.h"
#include "device/TaskCodes.h"
#include "formats/KeyCodes.h"
#include "formats/KeyboardLayout.h"
#include "formats/LayoutTarget.h"
#include "model/DeviceType.h"
#include "platform/Paths.h"
#include "store/ProfileStore.h"
#include "ui/CommandCore.h"

namespace keltrane::ui {

namespace {

// Detection and the initialisation after it; a lighting write; a factory reset (the longest).
constexpr auto kDetectionTimeout = std::chrono::seconds(10);
constexpr auto kTaskTimeout = std::chrono::seconds(30);

class Standalone : public CommandHost,
                   public WorkerHost,
                   public TaskHandlers,
                   public DetectionHost,
                   public OperationsHost,
                   public KeyboardPages,
                   public KeyboardView,
                   public CatalogueListener,
                   public LayoutTarget,
                   private SettingsResetView {
 public:
  Standalone()
      : m_link(DeviceLink::Instance()),
        m_operations(m_link, m_data, *this, *this, *this),
        m_worker(m_link, *this, *this, m_operations, *this) {
    // A command's few writes keep no timing a busy machine could spoil, and its output stays the command's own.
    m_worker.SetNormalScheduling();
  }
  ~Standalone() override {
    m_worker.Stop();
    m_worker.Join();
    m_store.CloseDatabase();
  }

  // The catalogue, the start model's layout and database.
  void Load() {
    m_link.ClearModes();
    m_catalogue.Load(platform::ModuleFolder() + "config.xml", this);
  }

  // Starts the worker and waits for the detection and what it queued; false when it did not end in time.
  bool Detect() {
    m_worker.Start();
    m_worker.QueueTask(task::kFirstDetection);
    return WaitForTasks(kDetectionTimeout);
  }

  bool WaitForTasks(std::chrono::steady_clock::duration timeout) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (m_worker.PendingTasks() != 0) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // CommandHost.
  ProfileStore& Store() override { return m_store; }
  KeyboardLayout& Layout() override { return m_layout; }
  std::vector<DeviceEntry> Models() override { return m_catalogue.Models(); }
  int ConnectedDeviceType() override { return m_connected && m_present ? m_deviceType.load() : 0; }
  int ConnectionKind() override { return m_connectionKind.load(); }
  // No window runs, so no key filter holds a table: the next start takes the stored active profile.
  bool UseProfile(int profileId) override { return m_store.SetActiveProfile(profileId); }
  void Imported(bool, int) override {}
  void LightModeChosen(int mode, int flags, bool write, bool settingsChanged) override {
    m_lightMode = mode;
    m_lightFlags = flags;
    m_modeSent = false;
    if (!write) return;
    m_worker.QueueTask(task::kWriteLighting);
    // Set A keyboards take a mode's settings in a report after the one that selects it; set B in the same one.
    if (settingsChanged && CommandSetOf(m_deviceType.load()) == CommandSet::A) m_worker.QueueTask(task::kWriteLighting);
  }
  bool FactoryReset() override {
    ResetSettings(*this);
    m_worker.QueueTask(task::kFactoryReset);
    return m_store.IsDatabaseOpen();
  }

  // WorkerHost.
  bool DeviceConnected() override { return m_connected.load(); }
  bool KeyboardPresent() override { return m_present.load(); }
  bool WindowVisible() override { return false; }
  int DeviceType() override { return m_deviceType.load(); }
  int PageIndex() override { return 0; }
  int LightFlags() override { return m_lightFlags.load(); }
  void EnableWindow(bool) override {}
  void CloseBusyDialog() override {}

  // TaskHandlers: the live lighting, the updates and software macros belong to the window.
  void StartVisualizer() override {}
  void CheckSoftwareVersion() override {}
  void CheckFirmwareVersion() override {}
  void DownloadSoftware() override {}
  void DownloadFirmwareTool() override {}
  void StartFirmwareTool() override {}
  void PlayMacro(int) override {}

  // DetectionHost.
  void SetKeyboardPresent(bool present) override { m_present = present; }
  void SetDeviceConnected(bool connected) override { m_connected = connected; }
  std::vector<ConnectionCandidate> ConnectionEntries() override {
    std::vector<ConnectionCandidate> out;
    for (const CatalogueEntry& e : m_catalogue.Connections())
      out.push_back({static_cast<int>(e.vendorId), static_cast<int>(e.productId), e.name, e.deviceType, e.modeValue});
    return out;
  }
  void MarkEntryPresent(std::size_t) override {}
  void ResetAllDeviceStates() override {}
  void SetDeviceState(int, int) override {}
  void SetConnectionKind(int kind) override { m_connectionKind = kind; }
  void ShowConnected() override {}
  void ShowNoDevice() override {}
  void QueueTask(int code) override { m_worker.QueueTask(code); }

  // OperationsHost.
  int CurrentProfile() override {
    const int active = m_store.GetActiveProfile();
    return active != 0 ? active : 1;
  }
  int CurrentLayer() override { return 0; }
  int CurrentKey() override { return 0; }
  int CurrentLightMode() override { return m_lightMode.load(); }
  int CustomLightSlot() override { return 0; }
  int MenuFlags() override { return m_layout.FeatureFlags(); }
  int MusicMode() override { return 0; }
  bool HostRemapping() override { return true; }
  int KeyPosition(int keyCode) override { return m_layout.KeyPosition(static_cast<std::uint32_t>(keyCode)); }
  int LightPosition(int keyCode) override { return m_layout.LightPosition(static_cast<std::uint32_t>(keyCode)); }
  int MatrixAt(int row, int column) override { return m_layout.MatrixAt(row, column); }
  int UsageOfVirtualKey(int virtualKey) override { return VirtualKeyToHidUsage(virtualKey); }
  bool TakeSingleKeyMarker() override { return false; }
  bool ModeSent() override { return m_modeSent.load(); }
  void SetModeSent(bool sent) override { m_modeSent = sent; }

  // KeyboardPages: no pages, no key filter.
  void ReloadMacroPage() override {}
  void ReloadKeyPage() override {}
  void ReloadLightPage() override {}
  void ApplyLightStatus() override {}
  void ConfigureFilter() override {}
  void ResetLightControls() override {}

  // KeyboardView: no preview, no live lighting.
  std::uint32_t LiveColour(int, int, bool) override { return 0; }
  void SetKeyColor(int, std::uint32_t) override {}
  void UpdateControl() override {}
  std::vector<LiveKeyItem> GetKeyItems() override { return {}; }
  void SetAllKeysColour(std::uint32_t) override {}
  void ClearModeColour() override {}
  void ShowKeyColours(const std::vector<KeyColour>&) override {}

  // CatalogueListener.
  void AddConnection(const CatalogueEntry& connection) override { m_link.AddMode(connection); }
  void LoadLayout(int deviceType) override {
    m_deviceType = deviceType;
    SwitchModel(m_layout, deviceType, m_catalogue.Models(), &m_store, UserDataFolder(), platform::ModuleFolder(), this);
  }

 private:
  // SettingsResetView: no controls to follow the reset.
  int SelectLanguage(int lcid) override { return lcid; }
  void SelectFirstOption() override {}
  void ReloadTexts() override {}
  void UncheckAutostart() override {}
  bool HasSelectedModel() override { return true; }
  void ResetModelDatabase() override {
    m_store.ResetDatabase();
    LoadLayout(m_deviceType.load());
  }

  DeviceLink& m_link;
  Catalogue m_catalogue;
  KeyboardLayout m_layout;
  ProfileStore m_store;
  StoreKeyboardData m_data{m_store};
  KeyboardOperations m_operations;
  DeviceWorker m_worker;
  std::atomic<int> m_deviceType{kStartDeviceType};
  std::atomic<int> m_connectionKind{0};
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_present{false};
  std::atomic<int> m_lightMode{0};
  std::atomic<int> m_lightFlags{0};
  std::atomic<bool> m_modeSent{false};
};

void Print(const CommandReply& reply) {
  for (const std::string& line : reply.out) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  for (const std::string& line : reply.err) std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int RunStandaloneCommand(const CliRequest& request) {
  Standalone here;
  here.Load();
  // Only the commands that show or use the keyboard look for it.
  if ((NeedsKeyboard(request.command) || request.command == CliCommand::List) && !here.Detect()) {
    Print(ErrorReply(kCliFailed, "keltrane: the keyboard did not answer the detection in time"));
    return kCliFailed;
  }
  CommandReply reply = RunCommand(request, here);
  if (!here.WaitForTasks(kTaskTimeout)) reply = ErrorReply(kCliFailed, "keltrane: the keyboard did not finish in time");
  Print(reply);
  return reply.code;
}

}  // namespace keltrane::ui
