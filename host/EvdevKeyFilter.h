// The key filter engine's evdev backend: it grabs the catalogue keyboard's
// input nodes, reports the table's keys and passes everything else through a
// uinput clone of each node.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/KeyFilter.h"
#include "platform/Realtime.h"

struct libevdev;

namespace keltrane::host {

// The catalogue keyboards' USB ids.
inline constexpr std::uint16_t kCatalogueVendorId = 0x1209;
inline constexpr std::uint16_t kCatalogueFirstProduct = 0x0001;
inline constexpr std::uint16_t kCatalogueLastProduct = 0x000F;

// A node of a catalogue keyboard with keys (the filter's clones, marked
// virtual, are not).
bool IsCatalogueKeyboard(const libevdev* dev);

// The evdev nodes ("event…") under `folder` that a scan has still to look at, sorted: not open yet (`isOpen`) and not
// in `others`, the nodes already found to be another device's. `others` first forgets the nodes that went away, as
// their names may come back for another device.
std::vector<std::string> EventNodesToOpen(const std::string& folder, std::set<std::string>& others,
                                          const std::function<bool(const std::string&)>& isOpen);

// Called first on each thread the host input code starts (for scheduling).
using ThreadStartHook = std::function<void()>;

// A start hook that asks realtime scheduling for the thread, naming it `name`
// in the scheduling log line; the time-critical threads are started with it.
ThreadStartHook TimeCriticalThreadStart(const char* name,
                                        platform::SchedulingCalls& calls = platform::SystemSchedulingCalls());

class EvdevKeyFilter : public KeyFilterDevice {
 public:
  // Looks for the keyboard's nodes in `inputDir` ("event*" files).
  explicit EvdevKeyFilter(std::string inputDir = "/dev/input", ThreadStartHook threadStart = {});
  ~EvdevKeyFilter() override;
  EvdevKeyFilter(const EvdevKeyFilter&) = delete;
  EvdevKeyFilter& operator=(const EvdevKeyFilter&) = delete;

  bool SetKeyTable(const std::uint8_t* data, std::size_t size) override;
  bool CommitTable() override;
  // Starts the reader thread (once) and looks for the keyboard now; true when
  // at least one of its nodes is held.
  bool Activate() override;
  WaitResult WaitKeyEvent(KeyEvent* event) override;
  void CancelWait() override;

  // Paths of the nodes held now.
  std::vector<std::string> HeldNodes() const;

  // Sees every event the filter passes on to the desktop, on the reader thread
  // and before it is written to the clone; an answer of true keeps the event
  // from the clone (key capture in a Wayland session, where the clone is the
  // desktop's only view of the keyboard). Releases of keys whose node went away
  // are shown but always passed on. Null removes the tap; once SetPassTap
  // returns, the old tap is no longer called.
  using PassTap = std::function<bool(const InputEvent& event)>;
  void SetPassTap(PassTap tap);

 private:
  struct Node;
  void Run();
  void Scan();
  void ReadNode(Node& node);
  void DropNode(std::size_t index);

  std::string m_inputDir;
  ThreadStartHook m_threadStart;
  KeyFilterCore m_core;
  mutable std::mutex m_nodesLock;
  std::vector<std::unique_ptr<Node>> m_nodes;
  std::set<std::string> m_otherNodes;  // nodes seen to belong to other devices
  int m_nextSource = 1;
  PassTap m_tap;  // under m_nodesLock
  int m_wakeFd = -1;
  std::atomic<bool> m_running{false};
  std::thread m_thread;
};

}  // namespace keltrane::host
