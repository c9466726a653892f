// CPhotoFrame: the picture, its overlaid frame and the press notification.
#include "lumoui/CPhotoFrame.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CPhotoFrame, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CPhotoFrame(a.title, a.visible, a.enabled); })

CPhotoFrame::CPhotoFrame(const char* title, int visible, int enabled) : MPicture(title, visible, enabled) {}

int CPhotoFrame::SetPhotoFrame(const char* file, int count) {
  m_frameImage = m_manager && file && count > 0 ? m_manager->AddImgResInfo(file, count) : nullptr;
  UpdateControl(1, 0);
  return m_frameImage ? 1 : 0;
}

int CPhotoFrame::SetPhotoFrame(UINT resourceId, const CString& resourceType, int count) {
  m_frameImage = m_manager && count > 0 ? m_manager->AddImgResInfo(resourceId, resourceType, count, 1) : nullptr;
  UpdateControl(1, 0);
  return m_frameImage ? 1 : 0;
}

// Taking the pointer lets the window hand this control its presses.
int CPhotoFrame::OnControlMouseMove(UINT, CPoint point) { return m_enabled && m_rect.PtInRect(point) ? 1 : 0; }

int CPhotoFrame::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  return 1;
}

void CPhotoFrame::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    DrawPicture(cr, m_image, 0, w, h);
    if (m_frameImage && m_frameImage->image) {
      MRender::DrawImageFrame(cr, m_frameImage->image.get(), CRect(0, 0, w, h), 0, 0, m_frameImage->frameWidth,
                              m_frameImage->height, m_corner);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
