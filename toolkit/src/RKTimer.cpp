// RKTimer: periodic GLib timeouts that tick their owner on the window thread.
#include "lumoui/RKTimer.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <map>

namespace LumoUI {

namespace {

std::atomic<UINT> g_nextId{1};
// Which live timer object owns which id (any thread).
std::mutex g_ownersLock;
std::map<UINT, RKTimer*> g_owners;  // guarded by g_ownersLock

struct TickData {
  UINT id;
};

}  // namespace

RKTimer::RKTimer() = default;

RKTimer::~RKTimer() { KillTimer(); }

void RKTimer::OnMTimer(UINT, const CString&) {}
void RKTimer::OnMTimer(UINT) {}

int RKTimer::OnTick(void* data) {
  UINT id = static_cast<TickData*>(data)->id;
  RKTimer* owner = nullptr;
  {
    std::lock_guard<std::mutex> l(g_ownersLock);
    auto it = g_owners.find(id);
    if (it != g_owners.end()) owner = it->second;
  }
  if (!owner) return G_SOURCE_REMOVE;
  CString name;
  int app = 0;
  {
    std::lock_guard<std::mutex> l(owner->m_lock);
    for (const Record& r : owner->m_timers) {
      if (r.id == id) {
        name = r.name;
        app = r.appTimer;
      }
    }
  }
  owner->OnMTimer(id);
  if (app) owner->OnMTimer(id, name);
  return G_SOURCE_CONTINUE;
}

void RKTimer::StartSource(Record& r) {
  if (r.source) return;
  r.source = g_timeout_source_new(r.period);
  g_source_set_priority(r.source, G_PRIORITY_DEFAULT);
  g_source_set_callback(r.source, reinterpret_cast<GSourceFunc>(&RKTimer::OnTick), new TickData{r.id},
                        [](gpointer p) { delete static_cast<TickData*>(p); });
  g_source_attach(r.source, g_main_context_default());
}

void RKTimer::StopSource(Record& r) {
  if (!r.source) return;
  g_source_destroy(r.source);
  g_source_unref(r.source);
  r.source = nullptr;
}

UINT RKTimer::SetTimer(UINT periodMs, const CString& name, int appTimer) {
  Record r;
  r.id = g_nextId.fetch_add(1);
  r.name = name;
  r.appTimer = appTimer;
  r.period = std::max<UINT>(1, periodMs);
  {
    std::lock_guard<std::mutex> l(g_ownersLock);
    g_owners[r.id] = this;
  }
  std::lock_guard<std::mutex> l(m_lock);
  StartSource(r);
  m_timers.push_back(r);
  return r.id;
}

void RKTimer::KillTimer(UINT id) {
  {
    std::lock_guard<std::mutex> l(g_ownersLock);
    g_owners.erase(id);
  }
  std::lock_guard<std::mutex> l(m_lock);
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->id == id) {
      StopSource(*it);
      m_timers.erase(it);
      return;
    }
  }
}

void RKTimer::KillTimer(const CString& name) {
  std::vector<UINT> ids;
  {
    std::lock_guard<std::mutex> l(m_lock);
    for (const Record& r : m_timers) {
      if (r.name == name) ids.push_back(r.id);
    }
  }
  for (UINT id : ids) KillTimer(id);
}

void RKTimer::KillTimer() {
  std::vector<UINT> ids;
  {
    std::lock_guard<std::mutex> l(m_lock);
    for (const Record& r : m_timers) ids.push_back(r.id);
  }
  for (UINT id : ids) KillTimer(id);
}

int RKTimer::GetTimerIsRun(UINT id) {
  std::lock_guard<std::mutex> l(m_lock);
  return std::any_of(m_timers.begin(), m_timers.end(), [id](const Record& r) { return r.id == id; }) ? 1 : 0;
}

int RKTimer::GetTimerIsRun(const CString& name) {
  std::lock_guard<std::mutex> l(m_lock);
  return std::any_of(m_timers.begin(), m_timers.end(), [&](const Record& r) { return r.name == name; }) ? 1 : 0;
}

int RKTimer::IsAppTimer(UINT id) {
  std::lock_guard<std::mutex> l(m_lock);
  for (const Record& r : m_timers) {
    if (r.id == id) return r.appTimer;
  }
  return 0;
}

CString RKTimer::GetTimerName(UINT id) {
  std::lock_guard<std::mutex> l(m_lock);
  for (const Record& r : m_timers) {
    if (r.id == id) return r.name;
  }
  return "";
}

RKTimer* RKTimer::GetFSTimer(UINT id) {
  std::lock_guard<std::mutex> l(g_ownersLock);
  auto it = g_owners.find(id);
  return it == g_owners.end() ? nullptr : it->second;
}

void RKTimer::ParkTimer(UINT id) {
  std::lock_guard<std::mutex> l(m_lock);
  for (Record& r : m_timers) {
    if (r.id == id) StopSource(r);
  }
}

void RKTimer::WakeTimer(UINT id) {
  std::lock_guard<std::mutex> l(m_lock);
  for (Record& r : m_timers) {
    if (r.id == id) StartSource(r);
  }
}

bool RKTimer::IsParked(UINT id) {
  std::lock_guard<std::mutex> l(m_lock);
  for (const Record& r : m_timers) {
    if (r.id == id) return r.source == nullptr;
  }
  return false;
}

}  // namespace LumoUI
