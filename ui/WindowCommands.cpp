// Commands carried out by the running window: requests cross from the listener thread to the window thread through
// the GLib main context, answers come back through a condition variable.
#include "ui/WindowCommands.h"

#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "device/TaskCodes.h"
#include "model/DeviceType.h"
#include "store/ProfileStore.h"
#include "ui/KeyboardDlg.h"
#include "ui/LightPage.h"
#include "ui/SettingsPage.h"

namespace keltrane::ui {

namespace {
// How long a later copy waits for the window: a factory reset waits for its task, which takes a few seconds.
constexpr auto kAnswerTimeout = std::chrono::seconds(50);
constexpr unsigned kTaskPollMs = 1;
constexpr int kTabMacros = 2;
constexpr int kTabLight = 3;
constexpr int kTabSettings = 4;
}  // namespace

struct WindowCommands::Shared {
  struct Request {
    std::vector<std::string> words;
    std::optional<CommandReply> reply;  // set once answered
  };
  std::mutex mutex;
  std::condition_variable answered;
  WindowCommands* owner = nullptr;                // null once closed; read and cleared on the window thread
  std::deque<std::shared_ptr<Request>> incoming;  // guarded by mutex
  std::vector<std::pair<std::shared_ptr<Request>, CommandReply>> running;  // window thread: waiting for the worker
  unsigned pollSource = 0;                                                 // window thread

  void Answer(const std::shared_ptr<Request>& request, CommandReply reply) {
    {
      std::lock_guard lock(mutex);
      request->reply = std::move(reply);
    }
    answered.notify_all();
  }

  // Window thread: runs every incoming request.
  static gboolean RunIncoming(gpointer data) {
    auto& self = **static_cast<std::shared_ptr<Shared>*>(data);
    for (;;) {
      std::shared_ptr<Request> request;
      {
        std::lock_guard lock(self.mutex);
        if (self.incoming.empty() || !self.owner) break;
        request = self.incoming.front();
        self.incoming.pop_front();
      }
      CommandReply reply = RunCommandWords(request->words, *self.owner);
      if (self.owner->m_window.PendingTasks() == 0) {
        self.Answer(request, std::move(reply));
        continue;
      }
      self.running.emplace_back(request, std::move(reply));
      if (self.pollSource == 0)
        self.pollSource = g_timeout_add_full(G_PRIORITY_DEFAULT, kTaskPollMs, &Shared::PollTasks,
                                             new std::shared_ptr<Shared>(*static_cast<std::shared_ptr<Shared>*>(data)),
                                             &Shared::Release);
    }
    return G_SOURCE_REMOVE;
  }

  // Window thread: answers the commands whose tasks ran.
  static gboolean PollTasks(gpointer data) {
    auto& self = **static_cast<std::shared_ptr<Shared>*>(data);
    if (self.owner && self.owner->m_window.PendingTasks() != 0) return G_SOURCE_CONTINUE;
    for (auto& [request, reply] : self.running) self.Answer(request, std::move(reply));
    self.running.clear();
    self.pollSource = 0;
    return G_SOURCE_REMOVE;
  }

  static void Release(gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); }
};

WindowCommands::WindowCommands(KeyboardDlg& window) : m_window(window), m_shared(std::make_shared<Shared>()) {
  m_shared->owner = this;
}

WindowCommands::~WindowCommands() { Close(); }

void WindowCommands::Close() {
  std::deque<std::shared_ptr<Shared::Request>> left;
  {
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->owner) return;
    m_shared->owner = nullptr;
    left.swap(m_shared->incoming);
  }
  if (m_shared->pollSource) g_source_remove(m_shared->pollSource);
  m_shared->pollSource = 0;
  for (auto& [request, reply] : m_shared->running) m_shared->Answer(request, std::move(reply));
  m_shared->running.clear();
  for (auto& request : left) m_shared->Answer(request, ErrorReply(kCliFailed, "keltrane: the window is closing"));
}

platform::SingleInstance::CommandHandler WindowCommands::Handler() {
  std::shared_ptr<Shared> shared = m_shared;
  return [shared](const std::vector<std::string>& words) {
    auto request = std::make_shared<Shared::Request>();
    request->words = words;
    std::unique_lock lock(shared->mutex);
    if (!shared->owner) return ErrorReply(kCliFailed, "keltrane: the window is closing");
    shared->incoming.push_back(request);
    g_idle_add_full(G_PRIORITY_DEFAULT, &Shared::RunIncoming, new std::shared_ptr<Shared>(shared), &Shared::Release);
    if (!shared->answered.wait_for(lock, kAnswerTimeout, [&] { return request->reply.has_value(); }))
      return ErrorReply(kCliFailed, "keltrane: the window did not answer in time");
    return *request->reply;
  };
}

ProfileStore& WindowCommands::Store() { return m_window.Store(); }

KeyboardLayout& WindowCommands::Layout() { return m_window.Layout(); }

std::vector<DeviceEntry> WindowCommands::Models() { return m_window.Models(); }

int WindowCommands::ConnectedDeviceType() {
  return m_window.Session().KeyboardReady() ? m_window.CurrentDeviceType() : 0;
}

int WindowCommands::ConnectionKind() { return m_window.ConnectionKind(); }

bool WindowCommands::UseProfile(int profileId) {
  m_window.SwitchToProfile(profileId);
  return m_window.Store().GetActiveProfile() == profileId && m_window.CurrentProfile() == profileId;
}

void WindowCommands::Imported(bool profile, int id) {
  // The new profile is the active one in the store; the window makes it current (its key page and the profiles
  // list reload, the key filter takes its table).
  if (profile) m_window.SwitchToProfile(id);
  if (Page* macros = m_window.PageAt(kTabMacros)) macros->Reload();
}

void WindowCommands::LightModeChosen(int mode, int flags, bool write, bool settingsChanged) {
  // The light page shows the stored mode again; its reload also hands the mode to the worker and the live
  // lighting, as a click in its list does.
  if (Page* light = m_window.PageAt(kTabLight))
    light->Reload();
  else
    m_window.SetLightMode(mode, flags);
  if (!write) return;
  m_window.SetModeSent(false);
  m_window.PushTask(task::kWriteLighting);
  // Set A keyboards take a mode's settings in a report after the one that selects it; set B in the same one.
  if (settingsChanged && CommandSetOf(m_window.CurrentDeviceType()) == CommandSet::A)
    m_window.PushTask(task::kWriteLighting);
}

bool WindowCommands::FactoryReset() {
  if (auto* settings = dynamic_cast<SettingsPage*>(m_window.PageAt(kTabSettings))) {
    settings->FactoryReset();
    return m_window.Store().IsDatabaseOpen();
  }
  return false;
}

}  // namespace keltrane::ui
