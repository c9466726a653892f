// Process-wide device name and language id.
#include "app/AppState.h"

#include <atomic>
#include <mutex>

#include "model/LanguageIds.h"

namespace keltrane {

namespace {
std::mutex g_nameMutex;
std::string g_deviceName;  // guarded by g_nameMutex; set once at start-up
std::atomic<int> g_languageId{kLanguageEnglish};
}  // namespace

std::string DeviceName() {
  std::lock_guard lock(g_nameMutex);
  return g_deviceName;
}

void SetDeviceName(const std::string& name) {
  std::lock_guard lock(g_nameMutex);
  g_deviceName = name;
}

int CurrentLanguageId() { return g_languageId.load(std::memory_order_relaxed); }

void SetCurrentLanguageId(int lcid) { g_languageId.store(lcid, std::memory_order_relaxed); }

}  // namespace keltrane
