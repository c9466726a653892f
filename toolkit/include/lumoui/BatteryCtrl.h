// BatteryCtrl: a battery gauge with its level bar, percentage and an optional charging icon.
#pragma once

#include <memory>

#include "lumoui/MControlFont.h"
#include "lumoui/MImage.h"

namespace LumoUI {

class BatteryCtrl : public MControlFont {
 public:
  explicit BatteryCtrl(const char* title = "", int visible = 1, int enabled = 1);

  // The battery picture from the skin folder (one frame); 0 when it cannot be loaded.
  int SetImage(const char* file, int count) override;
  // The level bar and the charging icon from the skin folder; a missing file
  // leaves that part undrawn.
  void SetBatteryIcon(const CString& levelFile, const CString& chargingFile);
  // Stores and repaints when either value changed.
  void SetBatteryInfo(int level, int charging);
  int GetLevel() const { return m_level; }
  // Width of the level bar drawn now: the level (the charging level while
  // charging) of the level picture's width.
  int LevelBarWidth() const;

  void InitControl(PaintManager* manager) override;
  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlTimer() override { return 0; }

 private:
  std::unique_ptr<MImage> m_battery;
  std::unique_ptr<MImage> m_levelImage;
  std::unique_ptr<MImage> m_chargingImage;
  int m_level = 100;
  int m_chargingLevel = 0;
  int m_charging = 0;
};

}  // namespace LumoUI
