// MProgress: the bar's value, its self-running animation and its drawing.
#include "lumoui/MProgress.h"

#include <algorithm>
#include <cstdio>

#include "lumoui/ControlFactory.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MProgress, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MProgress(a.title, a.visible, a.enabled); })

MProgress::MProgress(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_hAlign = ALIGN_CENTER;
}

int MProgress::SetProgress(int value) {
  value = std::clamp(value, 0, m_max);
  if (value != m_progress) {
    m_progress = value;
    UpdateControl(1, 0);
  }
  return m_progress;
}

void MProgress::SetMaxProgress(int maximum) {
  m_max = std::max(1, maximum);
  m_progress = std::min(m_progress, m_max);
  UpdateControl(1, 0);
}

void MProgress::SetRun(int run, int progress) {
  m_running = run ? 1 : 0;
  m_tick = 0;
  SetProgress(progress);
  if (m_running && !m_ticking && AddMTimer()) m_ticking = 1;
  SetRunTimer(m_running);  // a stopped bar lets the window's animation timer sleep
}

int MProgress::OnControlTimer() {
  if (!m_running) return 0;
  if (++m_tick % 3 != 0) return 1;
  m_progress = m_progress + 1 >= m_max ? 0 : m_progress + 1;
  UpdateControl(1, 0);
  return 1;
}

void MProgress::EnableShowText(int show) {
  m_showText = show;
  UpdateControl(1, 0);
}

int MProgress::SetBackGroundImage(const char* file) {
  m_backImage = m_manager && file ? m_manager->AddImgResInfo(file, 1) : nullptr;
  UpdateControl(1, 0);
  return m_backImage ? 1 : 0;
}

int MProgress::SetForeGroundImage(const char* file) {
  m_foreImage = m_manager && file ? m_manager->AddImgResInfo(file, 1) : nullptr;
  UpdateControl(1, 0);
  return m_foreImage ? 1 : 0;
}

int MProgress::GetBarWidth() const {
  return static_cast<int>(static_cast<long long>(m_rect.Width()) * m_progress / m_max);
}

void MProgress::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    const int bar = GetBarWidth();
    if (m_backImage && m_backImage->image) {
      const MImage* img = m_backImage->image.get();
      MRender::DrawImage(cr, img, CRect(0, 0, w, h), 0, 0, img->GetWidth(), img->GetHeight());
    } else {
      MRender::DrawColor(cr, CRect(0, 0, w, h), m_backColor);
    }
    if (bar > 0) {
      if (m_foreImage && m_foreImage->image) {
        // The filled part shows the matching left part of the foreground stretched over the bar.
        const MImage* img = m_foreImage->image.get();
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, bar, h);
        cairo_clip(cr);
        MRender::DrawImage(cr, img, CRect(0, 0, w, h), 0, 0, img->GetWidth(), img->GetHeight());
        cairo_restore(cr);
      } else {
        MRender::DrawColor(cr, CRect(0, 0, bar, h), m_barColor);
      }
    }
    if (m_showText) {
      char text[32];
      std::snprintf(text, sizeof text, "%d%%", static_cast<int>(100LL * m_progress / m_max));
      TextFormat format;
      format.hAlign = ALIGN_CENTER;
      format.vAlign = VALIGN_CENTER;
      MRender::DrawString(cr, GetControlTitle() + text, GetFontSpec(), m_textColor, CRect(0, 0, w, h), format);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
