// What the device worker reads from and tells the keyboard session, and the work of
// tasks that belongs to other parts of the program (visualizer, online update,
// software macro playback).
#pragma once

namespace keltrane {

// Implemented by the keyboard session; called on the device worker thread.
class WorkerHost {
 public:
  virtual ~WorkerHost() = default;
  virtual bool DeviceConnected() = 0;
  virtual bool KeyboardPresent() = 0;
  // The light page is in front of a shown window: the idle passes send live frames then.
  virtual bool LightPageShown() = 0;
  virtual int DeviceType() = 0;
  virtual int LightFlags() = 0;
  // A task starts running (true) or has ended (false).
  virtual void TaskRunning(bool running) = 0;
  // A configuration task has written to the keyboard (a busy dialog waiting for it may close).
  virtual void ConfigurationWritten() = 0;
};

// Work that the worker runs for tasks owned by other parts. Called on the worker.
class TaskHandlers {
 public:
  virtual ~TaskHandlers() = default;
  virtual void StartVisualizer() = 0;       // task 1, after the first detection
  virtual void CheckSoftwareVersion() = 0;  // task 12
  virtual void CheckFirmwareVersion() = 0;  // task 13
  virtual void DownloadSoftware() = 0;      // task 14
  virtual void DownloadFirmwareTool() = 0;  // task 15
  virtual void StartFirmwareTool() = 0;     // task 16
  virtual void PlayMacro(int macroId) = 0;  // software playback of a queued macro
};

}  // namespace keltrane
