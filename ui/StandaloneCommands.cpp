// Commands without a window: the keyboard session with no one listening.
#include "ui/StandaloneCommands.h"

#include <chrono>
#include <cstdio>

#include "app/KeyboardSession.h"
#include "app/UserSettings.h"
#include "device/TaskCodes.h"
#include "model/DeviceType.h"
#include "ui/CommandCore.h"

namespace keltrane::ui {

namespace {

// Detection and the initialisation after it; a lighting write; a factory reset (the longest).
constexpr auto kDetectionTimeout = std::chrono::seconds(10);
constexpr auto kTaskTimeout = std::chrono::seconds(30);

// The keyboard session without a window: no listener, no key filter, no live lighting, no updater. What the
// command changes is stored and written to the keyboard; the next start of the window reads it.
SessionOptions CommandSessionOptions() {
  SessionOptions o;
  o.useKeyFilter = false;
  o.useDeviceMonitor = false;
  o.useSleepMonitor = false;
  o.followApplications = false;
  o.hostRemapping = false;
  o.liveLighting = false;
  o.onlineUpdate = false;
  o.checkForUpdates = false;
  // A command's few writes keep no timing a busy machine could spoil, and its output stays the command's own.
  o.normalScheduling = true;
  return o;
}

class Standalone : public CommandHost, private SettingsResetView {
 public:
  Standalone() : m_session(CommandSessionOptions(), nullptr, nullptr, nullptr, nullptr) {}

  // The catalogue, the start model's layout and database.
  void Load() {
    m_session.Load();
    FollowStoredProfile();
  }

  // Starts the worker and waits for the detection and what it queued; false when it did not end in time.
  bool Detect() {
    m_session.Start();
    return m_session.WaitForTasks(kDetectionTimeout);
  }

  bool WaitForTasks(std::chrono::steady_clock::duration timeout) { return m_session.WaitForTasks(timeout); }

  // CommandHost.
  ProfileStore& Store() override { return m_session.Store(); }
  KeyboardLayout& Layout() override { return m_session.Layout(); }
  std::vector<DeviceEntry> Models() override { return m_session.Catalog().Models(); }
  int ConnectedDeviceType() override { return m_session.KeyboardReady() ? m_session.DeviceType() : 0; }
  int ConnectionKind() override { return m_session.ConnectionKind(); }
  // No window runs, so no key filter holds a table: the next start takes the stored active profile.
  bool UseProfile(int profileId) override {
    const bool stored = m_session.Store().SetActiveProfile(profileId);
    FollowStoredProfile();
    return stored;
  }
  void Imported(bool, int) override {}
  void LightModeChosen(int mode, int flags, bool write, bool settingsChanged) override {
    m_session.SetLightMode(mode, flags);
    m_session.SetModeSent(false);
    if (!write) return;
    m_session.PushTask(task::kWriteLighting);
    // Set A keyboards take a mode's settings in a report after the one that selects it; set B in the same one.
    if (settingsChanged && CommandSetOf(m_session.DeviceType()) == CommandSet::A)
      m_session.PushTask(task::kWriteLighting);
  }
  bool FactoryReset() override {
    ResetSettings(*this);
    FollowStoredProfile();
    m_session.PushTask(task::kFactoryReset);
    return m_session.Store().IsDatabaseOpen();
  }

 private:
  // No window shows a profile list: the worker writes the stored active profile (the first when none is stored).
  void FollowStoredProfile() {
    const int active = m_session.Store().GetActiveProfile();
    m_session.SetCurrentProfile(active != 0 ? active : 1);
  }

  // SettingsResetView: no controls to follow the reset.
  int SelectLanguage(int lcid) override { return lcid; }
  void SelectFirstOption() override {}
  void ReloadTexts() override {}
  void UncheckAutostart() override {}
  bool HasSelectedModel() override { return true; }
  void ResetModelDatabase() override { m_session.ResetModelDatabase(); }

  KeyboardSession m_session;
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
