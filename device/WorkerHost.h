// What the device worker reads from and does to the main window, and the work of
// tasks that belongs to other parts of the program (visualizer, online update,
// software macro playback).
#pragma once

namespace keltrane {

// Implemented by the main window; called on the device worker thread.
class WorkerHost {
 public:
  virtual ~WorkerHost() = default;
  virtual bool DeviceConnected() = 0;
  virtual bool KeyboardPresent() = 0;
  virtual bool WindowVisible() = 0;
  virtual int DeviceType() = 0;
  virtual int PageIndex() = 0;  // 3 is the lighting page
  virtual int LightFlags() = 0;
  virtual void EnableWindow(bool enable) = 0;
  // Closes the busy dialog if one is open (MDialog::DoOK).
  virtual void CloseBusyDialog() = 0;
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
