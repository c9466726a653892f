// CDeviceCtrl: the list of known devices, connected ones highlighted at the top and listed ones greyed below.
#pragma once

#include <mutex>
#include <vector>

#include "lumoui/MControlFont.h"

namespace LumoUI {

// Entry states.
constexpr int DEVICE_ABSENT = 0;
constexpr int DEVICE_CONNECTED = 1;
constexpr int DEVICE_LISTED = 2;

struct DeviceEntry {
  CString name;
  int value1 = 0;
  int value2 = 0;
  int type = 0;
  int state = DEVICE_ABSENT;
  bool listed = false;
  CRect rect;  // relative to the control, from the last render
};

class CDeviceCtrl : public MControlFont {
 public:
  explicit CDeviceCtrl(const char* title = "", int visible = 1, int enabled = 1);

  // Appends an entry, listed (grey) when `listed`, else absent; no repaint.
  void AddDevice(const CString& name, int value1, int value2, int type, bool listed);
  // The first entry of `type` takes `state` (and becomes current when non-zero);
  // the connected count is recounted; repaints.
  void SetDeviceState(int type, int state);
  void ResetAllState();
  void ClearList();
  // The current entry's type; 0 when there is none or nothing is connected.
  int GetCurDeviceType();
  int GetConnectCount() const { return m_connected; }
  int GetCurIndex() const { return m_current; }
  std::vector<DeviceEntry> GetEntries();

  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;

  static constexpr int kRowHeight = 38;
  static constexpr int kRowPitch = 50;

 private:
  void Layout();  // entry rectangles as the render places them

  std::vector<DeviceEntry> m_entries;
  std::mutex m_entriesLock;
  int m_connected = 0;
  int m_hover = -1;
  int m_current = -1;
};

}  // namespace LumoUI
