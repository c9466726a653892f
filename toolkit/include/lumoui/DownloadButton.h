// DownloadButton: a button that fills with the progress of a download.
#pragma once

#include <memory>

#include "lumoui/MControlFont.h"
#include "lumoui/MImage.h"

namespace LumoUI {

class DownloadButton : public MControlFont {
 public:
  explicit DownloadButton(const char* title = "", int visible = 1, int enabled = 1);

  // Progress in percent, clamped to 0..100; repaints when it changed.
  void SetDownloadProcess(int percent);
  int GetDownloadProcess() const { return m_percent; }
  // An icon from the skin folder drawn left of the text; empty removes it.
  void SetIconImage(const CString& file);
  void SetFrameSize(int corner) { m_corner = corner; }
  void SetTextRect(CRect rect) { m_textRect = rect; }

  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

 private:
  int m_percent = 0;
  int m_corner = 8;
  CRect m_textRect;
  std::unique_ptr<MImage> m_icon;
  bool m_pressed = false;
};

}  // namespace LumoUI
