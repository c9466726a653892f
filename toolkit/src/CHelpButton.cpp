// CHelpButton: draws frame 0 of its image and raises the window's tip with its title on hover.
#include "lumoui/CHelpButton.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CHelpButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CHelpButton(a.title, a.visible, a.enabled); })

CHelpButton::CHelpButton(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_imageCount = 1;
}

int CHelpButton::OnControlMouseMove(UINT, CPoint point) {
  bool inside = m_rect.PtInRect(point);
  CString title = GetControlTitle();
  if (!m_manager || title.empty()) return inside ? 1 : 0;
  if (inside && !m_tipShown) {
    m_tipShown = true;
    m_manager->SetTooltip(title, CRect(m_rect.left, m_rect.top + 25, m_rect.left, m_rect.top + 25));
    m_manager->SetTooltipOwner(m_id);
  } else if (!inside && m_tipShown) {
    m_tipShown = false;
    if (m_manager->GetTooltipOwner() == m_id) m_manager->ClearTooltip();
  }
  return inside ? 1 : 0;
}

void CHelpButton::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    if (m_image && m_image->image) {
      cairo_t* cr = cairo_create(mem);
      MRender::DrawImage(cr, m_image->image.get(), CRect(0, 0, w, h), 0, 0, m_image->frameWidth, m_image->height);
      cairo_destroy(cr);
    }
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
