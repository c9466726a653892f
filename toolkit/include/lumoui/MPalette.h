// MPalette: a hue/lightness colour field with a saturation bar beside it.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class MPalette : public MControlFont {
 public:
  MPalette(int visible, int enabled);
  ~MPalette() override;

  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

  // The colour of the current hue, saturation and lightness (COLORREF).
  COLORREF GetSelectColor() const;
  // Takes a COLORREF: stores its hue, saturation and lightness, moves the thumb and repaints.
  void SetSelectColor(COLORREF colour);
  // The picture drawn beside the bar at the height of the saturation; a missing file leaves none.
  void SetThumbImage(const char* file);
  void SetPalletHeight(int height);
  int GetPalletHeight() const { return m_fieldHeight; }
  int GetHue() const { return m_hue; }
  int GetSaturation() const { return m_saturation; }
  int GetLightness() const { return m_lightness; }
  CPoint GetThumbPos() const { return m_thumb; }
  CRect GetFieldRect() const { return m_field; }
  CRect GetBarRect() const { return m_bar; }

 private:
  void Layout();
  // The thumb at the current hue and lightness.
  void PlaceThumb();
  void FieldAt(CPoint point);
  void BarAt(CPoint point);
  // Fills the field (once) and the bar (for the current hue and lightness) of the colour bitmap.
  void RenderField();
  void RenderBar();
  void ReportIfChanged();

  int m_hue = 180;         // degrees 0 … 360
  int m_saturation = 200;  // 200ths
  int m_lightness = 120;   // 200ths
  COLORREF m_reported = 0xFFFFFFFF;
  CRect m_field;
  CRect m_bar;
  int m_fieldHeight = 150;
  int m_barWidth = 16;
  CPoint m_thumb;
  bool m_dragField = false;
  bool m_dragBar = false;
  cairo_surface_t* m_colours = nullptr;  // 400 x 360: the field in columns 0 … 359, the bar from 370
  bool m_fieldReady = false;
  const ImgResInfo* m_thumbImage = nullptr;
};

}  // namespace LumoUI
