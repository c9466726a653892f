// CGifPicture: time frames of a decoded GIF, advanced every fifth animation tick.
#include "lumoui/CGifPicture.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CGifPicture, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CGifPicture(a.title, a.visible, a.enabled); })

namespace {
// Animation ticks per frame: 50 ms per frame with the program's 10 ms timer.
constexpr int kTicksPerFrame = 5;
}  // namespace

CGifPicture::CGifPicture(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
}

// Registered for the animation ticks from the start; the run-timer flag follows the running state
// so a still or stopped picture lets the window's animation timer sleep.
void CGifPicture::InitControl(PaintManager* manager) {
  if (manager) AddMTimer();
}

int CGifPicture::SetImage(const char* file, int) {
  m_frame = 0;
  m_tick = 0;
  if (!MControlFont::SetImage(file, 4)) {
    m_image = nullptr;
    m_frameCount = 0;
    m_running = 0;
    SetRunTimer(0);
    UpdateControl(1, 0);
    return 0;
  }
  m_frameCount = m_image->image ? m_image->image->GetFrameCount() : 0;
  if (m_frameCount <= 1) {
    m_running = 0;
    SetRunTimer(0);
  }
  return 1;
}

int CGifPicture::SetRunState(int run, int frame) {
  if (m_frameCount <= 1) return 0;
  m_frame = ((frame % m_frameCount) + m_frameCount) % m_frameCount;
  m_tick = 0;
  m_running = run ? 1 : 0;
  SetRunTimer(m_running);
  UpdateControl(1, 0);
  return 1;
}

int CGifPicture::OnControlTimer() {
  if (!m_running || m_frameCount <= 1) return 0;
  if (++m_tick < kTicksPerFrame) return 1;
  m_tick = 0;
  m_frame = (m_frame + 1) % m_frameCount;
  UpdateControl(1, 0);
  return 1;
}

int CGifPicture::OnControlMouseMove(UINT, CPoint point) {
  bool inside = m_rect.PtInRect(point);
  if (m_mouseMoveActive && inside != m_pointerInside) SetRunState(inside ? 1 : 0, 0);
  m_pointerInside = inside;
  // Taking the pointer while active makes the window report the leave as well.
  return m_mouseMoveActive && inside ? 1 : 0;
}

void CGifPicture::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    if (m_image && m_image->image && m_frameCount > 0) {
      cairo_surface_t* frame = m_image->image->GetSurface(m_frame);
      int iw = m_image->image->GetWidth(), ih = m_image->image->GetHeight();
      if (frame && iw > 0 && ih > 0) {
        cairo_t* cr = cairo_create(mem);
        cairo_scale(cr, static_cast<double>(w) / iw, static_cast<double>(h) / ih);
        cairo_set_source_surface(cr, frame, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_destroy(cr);
      }
    }
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
