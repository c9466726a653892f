// RKTimer: periodic timers that tick their owner on the window thread (the animation timer).
#pragma once

#include <mutex>
#include <vector>

#include "lumoui/Types.h"

typedef struct _GSource GSource;

namespace LumoUI {

// Each timer is a GLib timeout on the window thread's main context, so ticks never run
// concurrently with painting or input. An owner with nothing to animate parks a timer: its
// timeout is removed until WakeTimer, so an idle window costs no wake-ups.
//
// Threads: SetTimer/KillTimer/WakeTimer may be called from any thread (the record list is
// guarded by m_lock); OnMTimer always runs on the thread that runs the default main context.
class RKTimer {
 public:
  RKTimer();
  virtual ~RKTimer();

  // Virtual operations, in table order: the application-timer tick and the plain tick.
  virtual void OnMTimer(UINT id, const CString& name);
  virtual void OnMTimer(UINT id);

  // Starts a periodic timer of `periodMs` (at least 1) and returns its id (never 0).
  UINT SetTimer(UINT periodMs, const CString& name, int appTimer);
  // Stops and forgets timers by id, by name, or all of them.
  void KillTimer(UINT id);
  void KillTimer(const CString& name);
  void KillTimer();
  int GetTimerIsRun(UINT id);
  int GetTimerIsRun(const CString& name);
  int IsAppTimer(UINT id);
  CString GetTimerName(UINT id);
  // The live timer object that owns `id`, or null.
  static RKTimer* GetFSTimer(UINT id);

  // Stops the timeout of a running timer without forgetting it; WakeTimer restarts it.
  void ParkTimer(UINT id);
  void WakeTimer(UINT id);
  bool IsParked(UINT id);

 private:
  struct Record {
    UINT id = 0;
    CString name;
    int appTimer = 0;
    UINT period = 0;
    GSource* source = nullptr;  // null while parked
  };
  static int OnTick(void* data);
  void StartSource(Record& r);
  static void StopSource(Record& r);

  std::mutex m_lock;
  std::vector<Record> m_timers;
};

}  // namespace LumoUI
