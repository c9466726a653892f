// The task codes by which the main window hands work to the device worker.
#pragma once

namespace keltrane::task {

inline constexpr int kFirstDetection = 1;
inline constexpr int kDeviceArrived = 2;
inline constexpr int kDeviceRemoved = 3;
inline constexpr int kSwitchDevice = 4;
inline constexpr int kInitialise = 5;
inline constexpr int kWriteKeys = 6;
inline constexpr int kWriteLighting = 7;
inline constexpr int kWriteColours = 8;
inline constexpr int kFactoryReset = 10;
inline constexpr int kSoftwareCheck = 12;
inline constexpr int kFirmwareCheck = 13;
inline constexpr int kDownloadSoftware = 14;
inline constexpr int kDownloadFirmwareTool = 15;
inline constexpr int kStartFirmwareTool = 16;

}  // namespace keltrane::task
