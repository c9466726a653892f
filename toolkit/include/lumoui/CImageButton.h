// CImageButton: a push button drawn from unscaled state frames with a centred icon and a balloon tip.
#pragma once

#include "lumoui/MAirBladder.h"
#include "lumoui/MButton.h"

namespace LumoUI {

class CImageButton : public MButton {
 public:
  CImageButton(const char* title, int visible, int enabled);

  int OnControlMouseMove(UINT flags, CPoint point) override;

  // Loads the icon drawn over every state (frame 0 of a `count`-frame strip) from the skin folder.
  // Returns 0 without a manager or when the file cannot be decoded (the icon is then dropped).
  int SetIconImage(const char* file, int count);
  // With a mode and a title, hovering shows the title as a tip beside the button.
  void SetAlrBladderMode(AIRBLADDER_MODE mode) { m_balloonMode = mode; }
  AIRBLADDER_MODE GetAlrBladderMode() const { return m_balloonMode; }
  // True while the balloon tip of this button is up.
  bool IsBalloonShown() const { return m_balloonShown; }

 protected:
  void RenderStates(cairo_t* cr, int frameW, int frameH) override;
  void ShowBalloon(bool show);

  AIRBLADDER_MODE m_balloonMode = AIRBLADDER_MODE_NONE;
  const ImgResInfo* m_icon = nullptr;  // owned by the manager's image cache
  bool m_balloonShown = false;
};

}  // namespace LumoUI
