// The device worker: one pass every 16 ms that runs one queued task, otherwise an
// idle live-lighting frame, and then one queued software macro.
#pragma once

#include <atomic>

#include "device/CThreadBasic.h"
#include "device/DetectionHost.h"
#include "device/DeviceLink.h"
#include "device/KeyboardOperations.h"
#include "device/LockedQueue.h"
#include "device/WorkerHost.h"

namespace keltrane {

// Threads: QueueTask and QueueMacro are called from the window thread and the
// filter monitor; the queues take their own locks. Everything else runs on the
// worker thread.
class DeviceWorker : public CThreadBasic {
 public:
  DeviceWorker(DeviceLink& link, WorkerHost& host, DetectionHost& detection, KeyboardOperations& operations,
               TaskHandlers& handlers);
  ~DeviceWorker() override;

  // Clears an earlier stop's interruption of the link and starts the thread.
  // Returns 0 when it is already running, 1 when it was started.
  int Start() {
    m_link.ClearInterrupt();
    return CThreadBasic::Start();
  }

  void QueueTask(int code) { m_tasks.Push(code); }
  void QueueMacro(int macroId) { m_macros.Push(macroId); }
  std::size_t PendingTasks() const { return m_tasks.Size(); }
  std::size_t PendingMacros() const { return m_macros.Size(); }

  // Interrupts the running task's pauses, then waits at most `waitMs` for the
  // thread to end. Returns true when it ended in time.
  bool Stop(int waitMs = kStopWaitMs) override;

 protected:
  void Pass() override;

 private:
  void RunTask(int code);
  void FinishConfigurationTask();

  DeviceLink& m_link;
  WorkerHost& m_host;
  DetectionHost& m_detection;
  KeyboardOperations& m_operations;
  TaskHandlers& m_handlers;
  LockedQueue<int> m_tasks;
  LockedQueue<int> m_macros;
  bool m_firstDetectionDone = false;  // worker thread only
};

}  // namespace keltrane
