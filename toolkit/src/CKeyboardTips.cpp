// CKeyboardTips: placement and drawing of the key tip.
#include "lumoui/CKeyboardTips.h"

#include "TipPaint.h"
#include "lumoui/MRender.h"
#include "lumoui/Manager.h"

namespace LumoUI {

CKeyboardTips::CKeyboardTips() {
  m_windowKind = WINDOW_KIND_TIP;
  m_back = MImage::FromFile(Manager::SkinPath("img_tip_bk.png"));
}

CKeyboardTips::~CKeyboardTips() {
  if (m_hWnd) DestroyWindow();
}

int CKeyboardTips::Create(HWND owner) {
  return MWindow::Create(owner, "KeyboardTip Window", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED,
                         CRect(0, 0, kWidth, kHeight))
             ? 1
             : 0;
}

int CKeyboardTips::LoadBKImage(const CString& file) {
  auto img = MImage::FromFile(Manager::SkinPath(file));
  if (!img) return 0;
  m_back = std::move(img);
  InvalidateRect(nullptr, 0);
  return 1;
}

void CKeyboardTips::ShowTips(const CString& line1, const CString& line2, const CString& line3, CPoint anchor) {
  m_lines[0] = line1;
  m_lines[1] = line2;
  m_lines[2] = line3;
  m_anchor = anchor;
  SetWindowPos(nullptr, anchor.x - kWidth / 2, anchor.y - kHeight, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNOACTIVATE);
  InvalidateRect(nullptr, 0);
}

void CKeyboardTips::HideTips() { ShowWindow(SW_HIDE); }

LRESULT CKeyboardTips::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PaintSelfDrawn(m_hWnd, [this](cairo_t* cr, int w, int h) { Draw(cr, w, h); });
    return 0;
  }
  return MWindow::OnWindowMessage(msg, wParam, lParam);
}

void CKeyboardTips::Draw(cairo_t* cr, int w, int h) {
  // The window is cut to a rounded rectangle of corner 3; the background fills it.
  cairo_save(cr);
  RoundedPath(cr, CRect(0, 0, w, h), 3);
  cairo_clip(cr);
  DrawTipBackground(cr, m_back.get(), CRect(0, 0, w, h), m_back ? 6 : 3, Color(0xF0262626), Color(0xFF4A4A4A));
  cairo_restore(cr);
  struct Line {
    int y;
    int size;
    Color colour;
  };
  const Line lines[3] = {{8, 14, Color(0xFFC8C8C8)}, {35, 14, Color(0xFFFFFFFF)}, {63, 18, Color(0xFFFFFFFF)}};
  TextFormat format;
  format.hAlign = ALIGN_CENTER;
  format.vAlign = VALIGN_TOP;
  CString face = TipFontFamily();
  for (int i = 0; i < 3; ++i) {
    if (m_lines[i].empty()) continue;
    CRect box(10, lines[i].y, w - 10, std::min(h, lines[i].y + lines[i].size + 12));
    MRender::DrawString(cr, m_lines[i], FontSpec{face, lines[i].size, FontStyleRegular}, lines[i].colour, box, format);
  }
}

}  // namespace LumoUI
