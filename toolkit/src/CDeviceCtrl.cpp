// CDeviceCtrl: device states, the two-group layout, hover and picking an entry.
#include "lumoui/CDeviceCtrl.h"

#include <algorithm>

#include "lumoui/ControlFactory.h"
#include "lumoui/Messages.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CDeviceCtrl, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CDeviceCtrl(a.title, a.visible, a.enabled); })

namespace {
constexpr Color kGreyText{0xFF808080};
constexpr int kEntryCorner = 12;
}  // namespace

CDeviceCtrl::CDeviceCtrl(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_imageCount = 2;
}

void CDeviceCtrl::AddDevice(const CString& name, int value1, int value2, int type, bool listed) {
  std::lock_guard lock(m_entriesLock);
  DeviceEntry e;
  e.name = name;
  e.value1 = value1;
  e.value2 = value2;
  e.type = type;
  e.listed = listed;
  e.state = listed ? DEVICE_LISTED : DEVICE_ABSENT;
  m_entries.push_back(e);
}

void CDeviceCtrl::SetDeviceState(int type, int state) {
  {
    std::lock_guard lock(m_entriesLock);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      if (m_entries[i].type != type) continue;
      m_entries[i].state = state;
      if (state != DEVICE_ABSENT) m_current = static_cast<int>(i);
      break;
    }
    m_connected = static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                                 [](const DeviceEntry& e) { return e.state == DEVICE_CONNECTED; }));
    Layout();
  }
  UpdateControl(1, 0);
}

void CDeviceCtrl::ResetAllState() {
  {
    std::lock_guard lock(m_entriesLock);
    for (DeviceEntry& e : m_entries) e.state = DEVICE_ABSENT;
    m_connected = 0;
  }
  UpdateControl(1, 0);
}

void CDeviceCtrl::ClearList() {
  {
    std::lock_guard lock(m_entriesLock);
    m_entries.clear();
    m_connected = 0;
    m_hover = m_current = -1;
  }
  UpdateControl(1, 0);
}

int CDeviceCtrl::GetCurDeviceType() {
  std::lock_guard lock(m_entriesLock);
  if (m_connected == 0 || m_current < 0 || m_current >= static_cast<int>(m_entries.size())) return 0;
  return m_entries[m_current].type;
}

std::vector<DeviceEntry> CDeviceCtrl::GetEntries() {
  std::lock_guard lock(m_entriesLock);
  return m_entries;
}

// Connected entries first, then listed ones, in list order, one row pitch apart.
// Absent entries keep their old rectangle. Caller holds the lock.
void CDeviceCtrl::Layout() {
  if (m_connected == 0) return;
  int y = 0;
  for (int wanted : {DEVICE_CONNECTED, DEVICE_LISTED}) {
    for (DeviceEntry& e : m_entries) {
      if (e.state != wanted) continue;
      e.rect = CRect(0, y, m_rect.Width(), y + kRowHeight);
      y += kRowPitch;
    }
  }
}

void CDeviceCtrl::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    std::lock_guard lock(m_entriesLock);
    Layout();
    if (m_connected > 0) {
      TextFormat centred;
      centred.hAlign = ALIGN_CENTER;
      centred.vAlign = VALIGN_CENTER;
      FontSpec font = GetFontSpec();
      for (const DeviceEntry& e : m_entries) {
        if (e.state == DEVICE_ABSENT) continue;
        const bool on = e.state == DEVICE_CONNECTED;
        if (m_image && m_image->image && m_image->frameWidth > 0) {
          int frame = on ? 1 : 0;
          MRender::DrawImageFrame(cr, m_image->image.get(), e.rect, frame * m_image->frameWidth, 0, m_image->frameWidth,
                                  m_image->height, kEntryCorner);
        }
        MRender::DrawString(cr, e.name, font, on ? m_textColor : kGreyText, e.rect, centred);
      }
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

int CDeviceCtrl::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const int before = m_hover;
  const bool inside = m_rect.PtInRect(point);
  if (!inside) {
    m_hover = -1;
    if (m_manager) m_manager->SetCursor(IDC_ARROW);
  } else {
    std::lock_guard lock(m_entriesLock);
    CPoint local(point.x - m_rect.left, point.y - m_rect.top);
    if (m_hover >= 0 && m_hover < static_cast<int>(m_entries.size()) && m_entries[m_hover].rect.PtInRect(local)) {
      if (m_manager) m_manager->SetCursor(IDC_HAND);
    } else {
      m_hover = -1;
      for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].state != DEVICE_ABSENT && m_entries[i].rect.PtInRect(local)) {
          m_hover = static_cast<int>(i);
          break;
        }
      }
    }
  }
  if (m_hover != before) UpdateControl(1, 0);
  return inside ? 1 : 0;
}

int CDeviceCtrl::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point) || m_hover < 0) return 0;
  m_current = m_hover;
  SendMessageW(NOTIFY_LBUTTONDOWN, static_cast<WPARAM>(m_current), 0);
  return 1;
}

}  // namespace LumoUI
