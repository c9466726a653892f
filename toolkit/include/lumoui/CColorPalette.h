// CColorPalette: a colour chooser panel of preset buttons, a colour field, the current colour,
// red/green/blue spin boxes and a hexadecimal entry, all kept in step.
#pragma once

#include "lumoui/MPanel.h"

namespace LumoUI {

class CColorButton;
class MEdit;
class MPalette;
class MSpinButton;

class CColorPalette : public MPanel {
 public:
  explicit CColorPalette(int visible);

  void InitControl(PaintManager* manager) override;
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  // Passed to the spin boxes and the hexadecimal entry.
  int SetImage(const char* file, int count) override;
  // Passed to the labels, the spin boxes and the entry.
  void SetTextColor(Color colour) override;

  // The current colour (COLORREF).
  COLORREF GetSelectColor() const { return m_colour; }
  // Shows `colour` in every part without a notification.
  void SetSelectColor(COLORREF colour);
  void SetThumbImage(const char* file);
  // Repaints the panel and its parts (`redraw` non-zero drops their cached pictures).
  void UpdateControlEx(int redraw);

  static constexpr UINT kPresetFirst = 631;
  static constexpr int kPresetCount = 8;
  static constexpr UINT kFieldId = 620;
  static constexpr UINT kCurrentId = 622;
  static constexpr UINT kLabelFirst = 650;
  static constexpr UINT kSpinFirst = 654;
  static constexpr UINT kHexId = 657;

 private:
  // Takes a colour chosen through one part: shows it in the others and reports it.
  void Take(COLORREF colour, UINT from);
  void Show(COLORREF colour, UINT from);

  COLORREF m_colour = 0x00E1FF;
  MPalette* m_field = nullptr;
  CColorButton* m_current = nullptr;
  MSpinButton* m_spins[3] = {};
  MEdit* m_hex = nullptr;
  bool m_syncing = false;
};

}  // namespace LumoUI
