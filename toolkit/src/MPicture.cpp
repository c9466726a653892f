// MPicture: the six ways of drawing a picture.
#include "lumoui/MPicture.h"

#include <algorithm>

#include "lumoui/ControlFactory.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MPicture, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MPicture(a.title, a.visible, a.enabled); })

MPicture::MPicture(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_imageCount = 1;
}

int MPicture::SetShowMode(enumShowMode mode, int corner) {
  if (mode == m_showMode && (mode != SHOW_MODE_FRAME || corner == m_corner)) return 0;
  m_showMode = mode;
  if (mode == SHOW_MODE_FRAME) m_corner = corner;
  UpdateControl(1, 0);
  return 1;
}

void MPicture::SetShowModeMID(int left, int top, int right, int bottom) {
  m_midLeft = left;
  m_midTop = top;
  m_midRight = right;
  m_midBottom = bottom;
  m_showMode = SHOW_MODE_MID;
  UpdateControl(1, 0);
}

void MPicture::SetCustomRect(CRect rect) {
  m_customRect = rect;
  UpdateControl(1, 0);
}

void MPicture::DrawPicture(cairo_t* cr, const ImgResInfo* info, int frame, int w, int h) const {
  if (!info || !info->image || info->frameWidth <= 0 || info->height <= 0) return;
  const MImage* img = info->image.get();
  const int fw = info->frameWidth, fh = info->height, sx = frame * fw;
  switch (m_showMode) {
    case SHOW_MODE_NORMAL: {
      CPoint at = MRender::GetOriginPoint(w, h, fw, fh, m_hAlign, m_vAlign);
      MRender::DrawImage(cr, img, CRect(at.x, at.y, at.x + fw, at.y + fh), sx, 0, fw, fh);
      break;
    }
    case SHOW_MODE_TILE:
      cairo_save(cr);
      cairo_rectangle(cr, 0, 0, w, h);
      cairo_clip(cr);
      for (int y = 0; y < h; y += fh) {
        for (int x = 0; x < w; x += fw) MRender::DrawImage(cr, img, CRect(x, y, x + fw, y + fh), sx, 0, fw, fh);
      }
      cairo_restore(cr);
      break;
    case SHOW_MODE_STRETCH:
      MRender::DrawImage(cr, img, CRect(0, 0, w, h), sx, 0, fw, fh);
      break;
    case SHOW_MODE_FRAME:
      MRender::DrawImageFrame(cr, img, CRect(0, 0, w, h), sx, 0, fw, fh, m_corner);
      break;
    case SHOW_MODE_MID:
      MRender::DrawImageFrameMID(cr, img, CRect(0, 0, w, h), sx, 0, fw, fh, m_midLeft, m_midTop, m_midRight,
                                 m_midBottom);
      break;
    case SHOW_MODE_CUSTOM: {
      // The part is cut to the image so a rectangle reaching outside it draws only what exists.
      CRect part;
      if (part.IntersectRect(m_customRect, CRect(0, 0, img->GetWidth(), img->GetHeight()))) {
        MRender::DrawImage(cr, img, CRect(0, 0, w, h), part.left, part.top, part.Width(), part.Height());
      }
      break;
    }
  }
}

void MPicture::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    DrawPicture(cr, m_image, 0, w, h);
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
