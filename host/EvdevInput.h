// Macro recording and key capture in a Wayland session, read from the kernel's
// input nodes: there the X input extension and the X keyboard grab see only
// Xwayland's clients. The catalogue keyboard's nodes are the key filter's (the
// same nodes and access rules); mouse buttons come from the pointer nodes the
// user may read.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/EvdevKeyFilter.h"
#include "host/KeyCaptureHook.h"
#include "host/RawInputRecorder.h"

namespace keltrane::host {

// Appends the raw input the X input extension reports for the same evdev event:
// a key press or release as X key code (code + 8), the mouse buttons as X
// buttons (left 1, middle 2, right 3, side 8, extra 9 ...), a wheel step as a
// press and release of button 4/5 (6/7 sideways). Key repeats, other buttons,
// synchronisation and other events add nothing.
void AppendRawInput(const InputEvent& event, std::vector<RawInput>* inputs);

// True for the button codes (mouse, joystick, gamepad); false for keys.
bool IsButtonCode(int code);

// Reads the nodes on its own thread and hands the events to the recorder and
// to the key capture, each of which it makes. Keys of nodes the key filter
// holds come through the filter's tap (EVIOCGRAB gives only the filter their
// events); while the capture holds, the tap keeps keys from the filter's clone
// and the hub grabs the keyboard nodes the filter does not hold, so a key
// combination captured here does not reach the desktop.
class EvdevInputHub {
 public:
  // `filter` may be null (no key filter). Nodes are looked for in `inputDir`.
  explicit EvdevInputHub(EvdevKeyFilter* filter, std::string inputDir = "/dev/input", ThreadStartHook threadStart = {});
  ~EvdevInputHub();
  EvdevInputHub(const EvdevInputHub&) = delete;
  EvdevInputHub& operator=(const EvdevInputHub&) = delete;

  // The recorder's source (it refuses to register when no node can be read)
  // and the capture's grab; the hub must outlive them.
  std::unique_ptr<RawInputSource> MakeRecorder();
  std::unique_ptr<KeyboardGrab> MakeGrab();

  // Paths of the nodes the hub reads now.
  std::vector<std::string> OpenNodes() const;

 private:
  class Recorder;
  class Grab;
  struct Node;
  struct Timed {
    InputEvent event;
    std::uint32_t time = 0;  // milliseconds of the monotonic clock
  };
  // A consumer's queue and the eventfd that says it is not empty.
  struct Queue {
    int fd = -1;
    bool on = false;
    std::vector<Timed> items;
  };

  void Use(Queue& queue, bool on);
  void StartReading();
  void StopReading();
  void Scan();
  void Run();
  void ReadNode(Node& node);
  void Deliver(const InputEvent& event, bool fromKeyboard);
  bool OnTap(const InputEvent& event);
  bool TakeGrab();
  void ReleaseGrab();
  void Drain(Queue& queue, std::vector<Timed>* out);

  EvdevKeyFilter* m_filter;
  std::string m_inputDir;
  ThreadStartHook m_threadStart;
  mutable std::mutex m_lock;  // nodes, queues, capture state
  std::vector<std::unique_ptr<Node>> m_nodes;
  std::set<std::string> m_otherNodes;  // unreadable or of no interest
  Queue m_raw;
  Queue m_keys;
  bool m_capturing = false;
  std::set<int> m_passedDown;  // keys the filter's clone holds down (tap thread)
  int m_wakeFd = -1;
  std::atomic<bool> m_running{false};
  std::thread m_thread;
};

}  // namespace keltrane::host
