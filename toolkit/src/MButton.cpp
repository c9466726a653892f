// MButton: four-state push button with nine-grid state frames and centred text.
#include "lumoui/MButton.h"

#include <memory>

#include "PressKeys.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/MTextLayout.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MButton(a.title, a.visible, a.enabled); })

MButton::MButton(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
  m_hAlign = ALIGN_CENTER;
  m_vAlign = VALIGN_CENTER;
}

void MButton::SetFrameSize(int corner) {
  m_frameSize = corner;
  UpdateControl(1, 0);
}

void MButton::SetTextRect(CRect rect) {
  m_textRect = rect;
  UpdateControl(1, 0);
}

void MButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);  // every state is in the cache: a blit is enough
}

void MButton::RenderStates(cairo_t* cr, int frameW, int frameH) {
  TextFormat format;
  format.hAlign = ALIGN_CENTER;
  format.vAlign = VALIGN_CENTER;
  // The title is shaped once and drawn in every state.
  std::unique_ptr<MTextLayout> text;
  CString title = GetControlTitle();
  if (!title.empty()) text = std::make_unique<MTextLayout>(GetFontSpec(), title, format, frameW);
  for (int k = 0; k < 4; ++k) {
    CRect frame(k * frameW, 0, (k + 1) * frameW, frameH);
    if (m_image && m_image->image) {
      CRect src(k * m_image->frameWidth, 0, (k + 1) * m_image->frameWidth, m_image->height);
      cairo_surface_t* bg = m_manager ? m_manager->NineGridSurface(m_image, src, m_frameSize, m_frameSize, m_frameSize,
                                                                   m_frameSize, frameW, frameH)
                                      : nullptr;
      if (bg) {
        cairo_set_source_surface(cr, bg, frame.left, frame.top);
        cairo_rectangle(cr, frame.left, frame.top, frameW, frameH);
        cairo_fill(cr);
      } else {
        MRender::DrawImageFrame(cr, m_image->image.get(), frame, src.left, 0, m_image->frameWidth, m_image->height,
                                m_frameSize);
      }
    }
    if (!text) continue;
    CRect box = m_textRect.IsRectEmpty() ? frame : m_textRect;
    if (!m_textRect.IsRectEmpty()) box.OffsetRect(frame.left, 0);
    if (k == 2) box.OffsetRect(1, 1);
    text->Draw(cr, k == 3 ? Color(0xFF808080) : m_textColor, box);
  }
}

void MButton::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w * 4, h);
    cairo_t* cr = cairo_create(mem);
    RenderStates(cr, w, h);
    cairo_destroy(cr);
  }
  BlitMemDC(dc, m_state * w, 0);
}

void MButton::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  m_state = enabled ? 0 : 3;
}

int MButton::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool inside = m_rect.PtInRect(point);
  if (m_state != 2) {
    int next = inside ? 1 : 0;
    if (m_manager && next != m_state) m_manager->SetCursor(inside ? IDC_HAND : IDC_ARROW);
    if (next != m_state) {
      SetState(next);
      return 1;
    }
  }
  return inside ? 1 : 0;
}

int MButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  if (m_manager) m_manager->SetCursor(IDC_HAND);
  SetState(2);
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  return 1;
}

int MButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool wasPressed = m_state == 2;
  if (m_rect.PtInRect(point)) {
    SetState(1);
    if (wasPressed) SendMessageW(NOTIFY_CLICK, 0, 0);
  } else {
    SetState(0);
  }
  return 1;
}

int MButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  if (MControlFont::OnControlKeyDown(vk, repeat, modifiers)) return 1;
  if (!m_enabled || !m_focused || !IsPressKey(vk, modifiers)) return 0;
  // A key press on the focused button is a press and a release inside.
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

}  // namespace LumoUI
