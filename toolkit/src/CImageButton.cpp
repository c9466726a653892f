// CImageButton: unscaled state frames, an icon over them and the balloon tip while hovered.
#include "lumoui/CImageButton.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CImageButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CImageButton(a.title, a.visible, a.enabled); })

CImageButton::CImageButton(const char* title, int visible, int enabled) : MButton(title, visible, enabled) {}

int CImageButton::SetIconImage(const char* file, int count) {
  m_icon = nullptr;
  if (!m_manager || !file || count <= 0) return 0;
  m_icon = m_manager->AddImgResInfo(file, count);
  UpdateControl(1, 0);
  return m_icon ? 1 : 0;
}

void CImageButton::RenderStates(cairo_t* cr, int frameW, int frameH) {
  for (int k = 0; k < 4; ++k) {
    if (m_image && m_image->image) {
      int fw = m_image->frameWidth;
      MRender::DrawImage(cr, m_image->image.get(), CRect(k * frameW, 0, k * frameW + fw, m_image->height), k * fw, 0,
                         fw, m_image->height);
    }
    if (m_icon && m_icon->image) {
      int iw = m_icon->frameWidth, ih = m_icon->height;
      int x = k * frameW + (frameW - iw) / 2 + 2, y = (frameH - ih) / 2 - 4;
      MRender::DrawImage(cr, m_icon->image.get(), CRect(x, y, x + iw, y + ih), 0, 0, iw, ih);
    }
  }
}

void CImageButton::ShowBalloon(bool show) {
  if (!m_manager || show == m_balloonShown) return;
  m_balloonShown = show;
  if (show) {
    // The window's tip shows the title beside the button's vertical centre.
    CRect anchor(m_balloonMode == AIRBLADDER_MODE_LEFT ? m_rect.left : m_rect.right, m_rect.CenterPoint().y,
                 m_balloonMode == AIRBLADDER_MODE_LEFT ? m_rect.left : m_rect.right, m_rect.CenterPoint().y);
    m_manager->SetTooltip(GetControlTitle(), anchor);
    m_manager->SetTooltipOwner(m_id);
  } else if (m_manager->GetTooltipOwner() == m_id) {
    m_manager->ClearTooltip();
  }
}

int CImageButton::OnControlMouseMove(UINT flags, CPoint point) {
  int result = MButton::OnControlMouseMove(flags, point);
  if (m_balloonMode != AIRBLADDER_MODE_NONE && !GetControlTitle().empty()) ShowBalloon(m_state == 1);
  return result;
}

}  // namespace LumoUI
