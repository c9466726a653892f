// LoadingWnd: a small window with an animation, a logo, a text and a close button, shown while work runs.
#pragma once

#include <memory>

#include "lumoui/MImage.h"
#include "lumoui/MWindow.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

// A topmost window that never takes the focus. It plays its animation (a GIF, or a strip of
// frames side by side) and closes itself when its close button is clicked. Without images it
// draws a spinner and a cross. Window thread only.
class LoadingWnd : public MWindow {
 public:
  LoadingWnd();
  ~LoadingWnd() override;

  // Makes and shows the window "Loading Window" at `rect` (screen), owned by `owner`. Loads the
  // skin's "loading/loading.gif", "logo/logo_loading.png" and "img_sys_close.png" when present.
  // Returns 1, or 0 when no window can be made.
  int CreateDlg(HWND owner, CRect rect);
  int LoadBKImage(const CString& file);
  // A strip of `count` frames side by side; 0 when it cannot be loaded or count < 1.
  int LoadAnimateImage(const CString& file, int count);
  int LoadGifImage(const CString& file);
  void SetBackMode(enumBackMode mode, int corner);
  void SetText(const CString& text);
  int GetFrame() const { return m_frame; }
  // The close button, client coordinates.
  CRect GetCloseRect() const;

  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  static constexpr UINT kAnimationTimer = 1;

 private:
  void Draw(cairo_t* cr, int width, int height);
  int FrameCount() const;
  void Restart();

  std::unique_ptr<MImage> m_back;
  std::unique_ptr<MImage> m_animation;
  std::unique_ptr<MImage> m_logo;
  std::unique_ptr<MImage> m_close;
  int m_stripCount = 0;  // 0: the animation is a GIF (time frames)
  int m_frame = 0;
  bool m_closeHot = false;
  enumBackMode m_backMode = BACK_MODE_FRAME;
  int m_corner = 8;
  CString m_face = "Arial";
  CString m_text = "Loading...";
};

}  // namespace LumoUI
