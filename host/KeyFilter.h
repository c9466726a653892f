// The key filter engine: the key table and key event layouts, the pure routing
// core that splits a keyboard's events into reported keys and passed-through
// events, and the engine with the filter's four requests.
#pragma once

#include <array>
#include <bitset>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "model/Records.h"

namespace keltrane::host {

// The filter's requests.
inline constexpr std::uint32_t kFilterSetTable = 0x22A000;  // clear (256 zero bytes) or set (1024 bytes)
inline constexpr std::uint32_t kFilterCommit = 0x226008;    // sent after setting the table
inline constexpr std::uint32_t kFilterActivate = 0x22600C;  // sent after the commit
inline constexpr std::uint32_t kFilterWaitKey = 0x226044;   // wait for the next key event

inline constexpr std::size_t kKeyTableEntries = 256;
inline constexpr std::size_t kKeyTableBytes = 1024;
inline constexpr std::size_t kKeyTableClearBytes = 256;
inline constexpr std::uint8_t kKeyTableEntryByte2 = 7;
inline constexpr std::uint8_t kKeyTableEntryByte3 = 0x02;

using KeyTable = std::array<std::uint8_t, kKeyTableBytes>;

// Fills `table` with one entry per mapping, the first 256 in store order (the
// rest are left to the keyboard), and `keyMap` with those mappings by key code.
void BuildKeyTable(const std::vector<KeyMapping>& mappings, KeyTable* table, std::map<int, KeyMapping>* keyMap);

// One reported key: the table's key code, the byte handed to observers, pressed.
struct KeyEvent {
  std::uint16_t keyCode = 0;
  std::uint8_t extra = 0;
  bool pressed = false;
  bool operator==(const KeyEvent&) const = default;
};
std::array<std::uint8_t, 4> EncodeKeyEvent(const KeyEvent& event);
KeyEvent DecodeKeyEvent(const std::array<std::uint8_t, 4>& bytes);

// One evdev input event as the engine reads and writes it.
struct InputEvent {
  std::uint16_t type = 0;
  std::uint16_t code = 0;
  std::int32_t value = 0;
  bool operator==(const InputEvent&) const = default;
};

// Keys the game mode keeps from the desktop (the stored settings "disable_win",
// "disable_alttab" and "disable_altf4" while "gamemode" is on): the Windows keys,
// Tab while Alt is held, F4 while Alt is held. Alt itself still reaches the desktop.
struct GameModeKeys {
  bool windows = false;
  bool altTab = false;
  bool altF4 = false;
  bool operator==(const GameModeKeys&) const = default;
};

// Maps an evdev key code to the table's key code (0 when the key has none).
using TableCodeOf = std::function<int(int evdevCode)>;

// Splits one keyboard's events. A key press goes the way the active table
// says; its repeats and its release follow the press, whatever the table says
// by then, so a key held across a table change is neither stuck nor released
// without a press. A scan-code event goes with the key that follows it, and a
// frame end is passed only when the frame passed something.
class KeyRouter {
 public:
  explicit KeyRouter(TableCodeOf tableCodeOf);
  // Replaces the active table with the key codes of the table's entries.
  void SetTable(const KeyTable& table);
  void ClearTable();
  // Keys pressed from now on that the game mode drops (neither reported nor passed);
  // a key already held keeps its path, so nothing is left pressed.
  void SetGameModeKeys(GameModeKeys keys) { m_gameMode = keys; }
  // Routes one event: reported keys to `reported`, dropped game-mode keys nowhere,
  // everything else to `passed`.
  void Route(const InputEvent& event, std::vector<KeyEvent>* reported, std::vector<InputEvent>* passed);
  // Releases every held key on its own path (the device went away).
  void ReleaseHeld(std::vector<KeyEvent>* reported, std::vector<InputEvent>* passed);

 private:
  enum Path : std::uint8_t { kNone, kReported, kPassed, kDropped };
  bool Blocked(int code) const;
  static constexpr int kKeyCount = 0x300;
  void FlushScan(std::vector<InputEvent>* passed);

  TableCodeOf m_tableCodeOf;
  std::bitset<65536> m_table;
  std::array<Path, kKeyCount> m_held{};
  bool m_scanPending = false;
  InputEvent m_scan;
  bool m_framePassed = false;
  GameModeKeys m_gameMode;
};

enum class WaitResult { kEvent, kCancelled, kFailed };

// The filter's requests, as the monitor uses them.
class KeyFilterDevice {
 public:
  virtual ~KeyFilterDevice() = default;
  // kFilterSetTable: 256 bytes clear the pending table, 1024 bytes set it.
  virtual bool SetKeyTable(const std::uint8_t* data, std::size_t size) = 0;
  // kFilterCommit: the pending table becomes the one keys are routed by.
  virtual bool CommitTable() = 0;
  // kFilterActivate: the engine takes hold of the keyboard now.
  virtual bool Activate() = 0;
  // kFilterWaitKey: blocks for the next key event; kFailed at once when the
  // engine has no keyboard; kCancelled when CancelWait was called (each call
  // ends one wait, pending or next, like an auto-reset event).
  virtual WaitResult WaitKeyEvent(KeyEvent* event) = 0;
  virtual void CancelWait() = 0;
};

// The engine without its input source: table, router and the queue of
// reported events. A backend feeds it the keyboard's events.
class KeyFilterCore : public KeyFilterDevice {
 public:
  static constexpr std::size_t kQueueLimit = 4096;

  explicit KeyFilterCore(TableCodeOf tableCodeOf);
  bool SetKeyTable(const std::uint8_t* data, std::size_t size) override;
  bool CommitTable() override;
  bool Activate() override;
  WaitResult WaitKeyEvent(KeyEvent* event) override;
  void CancelWait() override;

  // Routes `count` events read from input node `source` (each node keeps its
  // own held keys and frames); the events to pass on are appended to `passed`.
  // Reported events beyond the queue limit are dropped and counted.
  void Feed(int source, const InputEvent* events, std::size_t count, std::vector<InputEvent>* passed);
  // Node `source` went away: its held keys are released on their paths.
  void DeviceGone(int source, std::vector<InputEvent>* passed);
  // The game mode's keys for every node's router (see KeyRouter::SetGameModeKeys).
  void SetGameModeKeys(GameModeKeys keys);
  // Whether a keyboard is held; without one, waits fail at once.
  void SetAvailable(bool available);
  // Called by Activate; returns whether the engine holds a keyboard.
  void SetActivateHook(std::function<bool()> hook);
  std::size_t DroppedEvents() const;

 private:
  void Queue(const std::vector<KeyEvent>& reported);

  KeyRouter& RouterOf(int source);

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  TableCodeOf m_tableCodeOf;
  std::map<int, KeyRouter> m_routers;
  KeyTable m_pending{};
  KeyTable m_active{};
  std::deque<KeyEvent> m_queue;
  bool m_available = false;
  bool m_cancel = false;
  std::size_t m_dropped = 0;
  std::function<bool()> m_activate;
  GameModeKeys m_gameMode;
};

}  // namespace keltrane::host
