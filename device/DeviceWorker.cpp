// The device worker pass and its task table.
#include "device/DeviceWorker.h"

#include "device/DetectionStep.h"
#include "device/TaskCodes.h"

namespace keltrane {

DeviceWorker::DeviceWorker(DeviceLink& link, WorkerHost& host, DetectionHost& detection, KeyboardOperations& operations,
                           TaskHandlers& handlers)
    : CThreadBasic("device-worker"),
      m_link(link),
      m_host(host),
      m_detection(detection),
      m_operations(operations),
      m_handlers(handlers) {
  SetTimeCritical("device worker");
}

DeviceWorker::~DeviceWorker() {
  Stop();
  Join();
}

bool DeviceWorker::Stop(int waitMs) {
  m_link.Interrupt();
  return CThreadBasic::Stop(waitMs);
}

void DeviceWorker::Pass() {
  int code = 0;
  if (m_tasks.Front(code)) {
    bool anyState = code == task::kFirstDetection || code == task::kDeviceArrived || code == task::kDeviceRemoved ||
                    code == task::kSoftwareCheck;
    if (!anyState && (!m_host.DeviceConnected() || !m_host.KeyboardPresent())) {
      m_tasks.PopFront();  // dropped while no keyboard is there
      return;
    }
    m_host.TaskRunning(true);
    RunTask(code);
    m_host.TaskRunning(false);
    m_tasks.PopFront();
  } else if (m_host.DeviceConnected() && m_host.LightPageShown() && HasHostDrivenLighting(m_host.DeviceType()) &&
             (m_host.LightFlags() & (lightbit::kMusic | lightbit::kScreen)) != 0) {
    m_operations.LiveLightingFrame(m_host.LightFlags());
  }
  int macroId = 0;
  if (Running() && m_macros.TryPop(macroId)) m_handlers.PlayMacro(macroId);
}

void DeviceWorker::FinishConfigurationTask() {
  m_host.ConfigurationWritten();
  m_link.Pause(pause::kAfterTask);
}

void DeviceWorker::RunTask(int code) {
  switch (code) {
    case task::kFirstDetection:
      if (m_firstDetectionDone) break;
      m_firstDetectionDone = true;
      DetectionStep::Run(m_link, m_detection);
      m_handlers.StartVisualizer();
      break;
    case task::kDeviceArrived:
    case task::kDeviceRemoved:
      DetectionStep::Run(m_link, m_detection);
      break;
    case task::kSwitchDevice:
      break;
    case task::kInitialise:
      m_operations.InitialiseAfterConnection();
      break;
    case task::kWriteKeys:
      m_operations.WriteKeyAssignments();
      FinishConfigurationTask();
      break;
    case task::kWriteLighting:
      m_operations.WriteLighting();
      FinishConfigurationTask();
      break;
    case task::kWriteColours:
      m_operations.WriteCustomColours();
      FinishConfigurationTask();
      break;
    case task::kFactoryReset:
      m_operations.FactoryReset();
      FinishConfigurationTask();
      break;
    // The update tasks talk to the network and unpack files, with no keyboard
    // timing to keep, so they run at normal priority.
    case task::kSoftwareCheck:
      RunAtNormalPriority([this] { m_handlers.CheckSoftwareVersion(); });
      break;
    case task::kFirmwareCheck:
      m_handlers.CheckFirmwareVersion();
      break;
    case task::kDownloadSoftware:
      RunAtNormalPriority([this] { m_handlers.DownloadSoftware(); });
      break;
    case task::kDownloadFirmwareTool:
      RunAtNormalPriority([this] { m_handlers.DownloadFirmwareTool(); });
      break;
    case task::kStartFirmwareTool:
      RunAtNormalPriority([this] { m_handlers.StartFirmwareTool(); });
      break;
    default:
      break;  // codes 9, 11 and unknown codes do nothing
  }
}

}  // namespace keltrane
