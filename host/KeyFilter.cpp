// The key table builder, the event-routing core and the filter engine's requests.
#include "host/KeyFilter.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstring>

namespace keltrane::host {

void BuildKeyTable(const std::vector<KeyMapping>& mappings, KeyTable* table, std::map<int, KeyMapping>* keyMap) {
  table->fill(0);
  keyMap->clear();
  const std::size_t count = std::min(mappings.size(), kKeyTableEntries);
  for (std::size_t i = 0; i < count; ++i) {
    const KeyMapping& mapping = mappings[i];
    std::uint8_t* entry = table->data() + i * 4;
    entry[0] = static_cast<std::uint8_t>(mapping.keyCode & 0xFF);
    entry[1] = static_cast<std::uint8_t>((mapping.keyCode >> 8) & 0xFF);
    entry[2] = kKeyTableEntryByte2;
    entry[3] = kKeyTableEntryByte3;
    keyMap->insert_or_assign(mapping.keyCode, mapping);
  }
}

std::array<std::uint8_t, 4> EncodeKeyEvent(const KeyEvent& event) {
  return {static_cast<std::uint8_t>(event.keyCode & 0xFF), static_cast<std::uint8_t>(event.keyCode >> 8), event.extra,
          static_cast<std::uint8_t>(event.pressed ? 1 : 0)};
}

KeyEvent DecodeKeyEvent(const std::array<std::uint8_t, 4>& bytes) {
  return {static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)), bytes[2], (bytes[3] & 1) != 0};
}

KeyRouter::KeyRouter(TableCodeOf tableCodeOf) : m_tableCodeOf(std::move(tableCodeOf)) {}

void KeyRouter::SetTable(const KeyTable& table) {
  m_table.reset();
  for (std::size_t i = 0; i < kKeyTableEntries; ++i) {
    const int code = table[i * 4] | (table[i * 4 + 1] << 8);
    if (code != 0) m_table.set(static_cast<std::size_t>(code));
  }
}

void KeyRouter::ClearTable() { m_table.reset(); }

void KeyRouter::FlushScan(std::vector<InputEvent>* passed) {
  if (!m_scanPending) return;
  passed->push_back(m_scan);
  m_scanPending = false;
  m_framePassed = true;
}

void KeyRouter::Route(const InputEvent& event, std::vector<KeyEvent>* reported, std::vector<InputEvent>* passed) {
  if (event.type == EV_MSC && event.code == MSC_SCAN) {
    FlushScan(passed);
    m_scan = event;
    m_scanPending = true;
    return;
  }
  if (event.type == EV_SYN) {
    if (event.code != SYN_REPORT) return;  // a dropped-events marker; the reader resyncs
    FlushScan(passed);
    if (m_framePassed) passed->push_back(event);
    m_framePassed = false;
    return;
  }
  if (event.type != EV_KEY || event.code >= kKeyCount) {
    FlushScan(passed);
    passed->push_back(event);
    m_framePassed = true;
    return;
  }
  const int tableCode = m_tableCodeOf ? m_tableCodeOf(event.code) : 0;
  const bool inTable = tableCode > 0 && tableCode < 65536 && m_table.test(static_cast<std::size_t>(tableCode));
  Path& held = m_held[event.code];
  Path path = held != kNone ? held : inTable ? kReported : Blocked(event.code) ? kDropped : kPassed;
  // A release whose press came before the grab goes on to the clone, which
  // ignores it unless it holds the key; it is never reported.
  if (event.value == 0 && held == kNone) path = kPassed;
  if (event.value == 0) {
    held = kNone;
  } else if (event.value == 1 && held == kNone) {
    held = path;
  }
  if (path == kDropped) {
    // Its press, repeats and release go nowhere, so the desktop never sees the key.
    m_scanPending = false;
    return;
  }
  if (path == kReported) {
    m_scanPending = false;
    // Repeats of a reported key are not reported; the receiver repeats on its own.
    if (event.value != 2) reported->push_back({static_cast<std::uint16_t>(tableCode), 0, event.value != 0});
    return;
  }
  FlushScan(passed);
  passed->push_back(event);
  m_framePassed = true;
}

bool KeyRouter::Blocked(int code) const {
  const bool alt = m_held[KEY_LEFTALT] != kNone || m_held[KEY_RIGHTALT] != kNone;
  if (m_gameMode.windows && (code == KEY_LEFTMETA || code == KEY_RIGHTMETA)) return true;
  if (m_gameMode.altTab && alt && code == KEY_TAB) return true;
  return m_gameMode.altF4 && alt && code == KEY_F4;
}

void KeyRouter::ReleaseHeld(std::vector<KeyEvent>* reported, std::vector<InputEvent>* passed) {
  m_scanPending = false;
  bool anyPassed = false;
  for (int code = 0; code < kKeyCount; ++code) {
    if (m_held[code] == kReported) {
      const int tableCode = m_tableCodeOf ? m_tableCodeOf(code) : 0;
      reported->push_back({static_cast<std::uint16_t>(tableCode), 0, false});
    } else if (m_held[code] == kPassed) {
      passed->push_back({EV_KEY, static_cast<std::uint16_t>(code), 0});
      anyPassed = true;
    }
    m_held[code] = kNone;
  }
  if (anyPassed || m_framePassed) passed->push_back({EV_SYN, SYN_REPORT, 0});
  m_framePassed = false;
}

KeyFilterCore::KeyFilterCore(TableCodeOf tableCodeOf) : m_tableCodeOf(std::move(tableCodeOf)) {}

KeyRouter& KeyFilterCore::RouterOf(int source) {
  auto it = m_routers.find(source);
  if (it == m_routers.end()) {
    it = m_routers.emplace(source, KeyRouter(m_tableCodeOf)).first;
    it->second.SetTable(m_active);
    it->second.SetGameModeKeys(m_gameMode);
  }
  return it->second;
}

void KeyFilterCore::SetGameModeKeys(GameModeKeys keys) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_gameMode = keys;
  for (auto& [source, router] : m_routers) router.SetGameModeKeys(keys);
}

bool KeyFilterCore::SetKeyTable(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || (size != kKeyTableClearBytes && size != kKeyTableBytes)) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  m_pending.fill(0);
  if (size == kKeyTableBytes) std::memcpy(m_pending.data(), data, size);
  return true;
}

bool KeyFilterCore::CommitTable() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_active = m_pending;
  for (auto& [source, router] : m_routers) router.SetTable(m_active);
  return true;
}

bool KeyFilterCore::Activate() {
  std::function<bool()> hook;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    hook = m_activate;
  }
  return hook ? hook() : true;
}

WaitResult KeyFilterCore::WaitKeyEvent(KeyEvent* event) {
  std::unique_lock<std::mutex> hold(m_lock);
  if (m_queue.empty() && !m_available) return WaitResult::kFailed;
  m_wake.wait(hold, [this] { return !m_queue.empty() || m_cancel || !m_available; });
  if (m_cancel) {
    m_cancel = false;
    return WaitResult::kCancelled;
  }
  if (m_queue.empty()) return WaitResult::kFailed;
  *event = m_queue.front();
  m_queue.pop_front();
  return WaitResult::kEvent;
}

void KeyFilterCore::CancelWait() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_cancel = true;
  m_wake.notify_all();
}

void KeyFilterCore::Queue(const std::vector<KeyEvent>& reported) {
  for (const KeyEvent& event : reported) {
    if (m_queue.size() >= kQueueLimit) {
      ++m_dropped;
      continue;
    }
    m_queue.push_back(event);
  }
  if (!reported.empty()) m_wake.notify_all();
}

void KeyFilterCore::Feed(int source, const InputEvent* events, std::size_t count, std::vector<InputEvent>* passed) {
  std::vector<KeyEvent> reported;
  std::lock_guard<std::mutex> hold(m_lock);
  KeyRouter& router = RouterOf(source);
  for (std::size_t i = 0; i < count; ++i) router.Route(events[i], &reported, passed);
  Queue(reported);
}

void KeyFilterCore::DeviceGone(int source, std::vector<InputEvent>* passed) {
  std::vector<KeyEvent> reported;
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_routers.find(source);
  if (it == m_routers.end()) return;
  it->second.ReleaseHeld(&reported, passed);
  m_routers.erase(it);
  Queue(reported);
}

void KeyFilterCore::SetAvailable(bool available) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_available = available;
  m_wake.notify_all();
}

void KeyFilterCore::SetActivateHook(std::function<bool()> hook) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_activate = std::move(hook);
}

std::size_t KeyFilterCore::DroppedEvents() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_dropped;
}

}  // namespace keltrane::host
