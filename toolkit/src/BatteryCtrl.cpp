// BatteryCtrl: the battery picture, the level bar cut to the level, the charging icon and the percentage.
#include "lumoui/BatteryCtrl.h"

#include <algorithm>
#include <string>

#include "lumoui/ControlFactory.h"
#include "lumoui/Manager.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(BatteryCtrl, FACTORY_WINDOW,
                      [](const ControlArgs& a) -> MControl* { return new BatteryCtrl(a.title, a.visible, a.enabled); })

namespace {
constexpr int kChargingGap = 5;
}

BatteryCtrl::BatteryCtrl(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_fontSize = 14;
}

void BatteryCtrl::InitControl(PaintManager* manager) {
  MControlFont::InitControl(manager);
  m_runTimer = 1;
  m_running = 1;
  AddMTimer();
}

int BatteryCtrl::SetImage(const char* file, int) {
  m_battery = file ? MImage::FromFile(Manager::SkinPath(file)) : nullptr;
  UpdateControl(1, 0);
  return m_battery ? 1 : 0;
}

void BatteryCtrl::SetBatteryIcon(const CString& levelFile, const CString& chargingFile) {
  m_levelImage = levelFile.empty() ? nullptr : MImage::FromFile(Manager::SkinPath(levelFile));
  m_chargingImage = chargingFile.empty() ? nullptr : MImage::FromFile(Manager::SkinPath(chargingFile));
  UpdateControl(1, 0);
}

void BatteryCtrl::SetBatteryInfo(int level, int charging) {
  if (level == m_level && charging == m_charging) return;
  m_level = level;
  m_charging = charging;
  UpdateControl(1, 0);
}

int BatteryCtrl::LevelBarWidth() const {
  if (!m_levelImage) return 0;
  int level = std::clamp(m_charging ? m_chargingLevel : m_level, 0, 100);
  return level * m_levelImage->GetWidth() / 100;
}

void BatteryCtrl::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    int bw = m_battery ? m_battery->GetWidth() : 0, bh = m_battery ? m_battery->GetHeight() : 0;
    if (m_battery) MRender::DrawImage(cr, m_battery.get(), CRect(0, 0, bw, bh), 0, 0, bw, bh);
    if (int bar = LevelBarWidth(); bar > 0) {
      int lh = m_levelImage->GetHeight();
      MRender::DrawImage(cr, m_levelImage.get(), CRect(0, 0, bar, lh), 0, 0, bar, lh);
    }
    if (m_charging && m_chargingImage) {
      int cw = m_chargingImage->GetWidth(), ch = m_chargingImage->GetHeight();
      int y = (h - ch) / 2;
      MRender::DrawImage(cr, m_chargingImage.get(), CRect(bw + kChargingGap, y, bw + kChargingGap + cw, y + ch), 0, 0,
                         cw, ch);
    }
    if (m_level != 0) {
      TextFormat centred;
      centred.hAlign = ALIGN_CENTER;
      centred.vAlign = VALIGN_CENTER;
      MRender::DrawString(cr, std::to_string(m_level) + "%", GetFontSpec(), m_textColor,
                          CRect(0, 0, bw ? bw : w, bh ? bh : h), centred);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
