// CSwitchButton: eight pre-rendered frames (off states, then on states) and the click that flips it.
#include "lumoui/CSwitchButton.h"

#include <algorithm>

#include "PressKeys.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CSwitchButton, FACTORY_WINDOW | FACTORY_PANEL, [](const ControlArgs& a) -> MControl* {
  return new CSwitchButton(a.title, a.visible, a.enabled);
})

CSwitchButton::CSwitchButton(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
  m_tabStop = 1;
}

int CSwitchButton::SetImage(const char* onFile, const char* offFile, int count) {
  if (!m_manager || count <= 0) return 0;
  m_onImage = onFile ? m_manager->AddImgResInfo(onFile, count) : nullptr;
  m_offImage = offFile ? m_manager->AddImgResInfo(offFile, count) : nullptr;
  m_imageCount = count;
  UpdateControl(1, 0);
  return m_onImage && m_offImage ? 1 : 0;
}

int CSwitchButton::SetCheck(int on) {
  on = on ? 1 : 0;
  if (on != m_on) {
    m_on = on;
    UpdateControl(0, 0);
  }
  return m_on;
}

void CSwitchButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);
}

void CSwitchButton::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  m_state = enabled ? 0 : 3;
}

void CSwitchButton::Toggle() {
  m_on = m_on ? 0 : 1;
  UpdateControl(0, 0);
  SendMessageW(NOTIFY_CLICK, 0, m_on);
}

int CSwitchButton::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool inside = m_rect.PtInRect(point);
  if (m_state != 2) SetState(inside ? 1 : 0);
  return inside ? 1 : 0;
}

int CSwitchButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  SetState(2);
  return 1;
}

int CSwitchButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool wasPressed = m_state == 2;
  bool inside = m_rect.PtInRect(point);
  SetState(inside ? 1 : 0);
  if (inside && wasPressed) Toggle();
  return 1;
}

int CSwitchButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  if (!m_enabled) return 0;
  bool accel = MControlFont::OnControlKeyDown(vk, repeat, modifiers) != 0;
  if (!accel && !(m_focused && IsPressKey(vk, modifiers))) return 0;
  Toggle();
  return 1;
}

void CSwitchButton::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w * 8, h);
    cairo_t* cr = cairo_create(mem);
    // Frames 0–3: the off strip; 4–7: the on strip. A strip with fewer frames repeats its last one.
    for (int k = 0; k < 8; ++k) {
      const ImgResInfo* strip = k < 4 ? m_offImage : m_onImage;
      if (!strip || !strip->image || strip->count <= 0) continue;
      int frame = std::min(k % 4, strip->count - 1);
      MRender::DrawImage(cr, strip->image.get(), CRect(k * w, 0, k * w + w, h), frame * strip->frameWidth, 0,
                         strip->frameWidth, strip->height);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, (m_on * 4 + m_state) * w, 0);
}

}  // namespace LumoUI
