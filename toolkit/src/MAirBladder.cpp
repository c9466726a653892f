// MAirBladder: fitting, placing, hiding and drawing of the balloon tip.
#include "lumoui/MAirBladder.h"

#include <algorithm>

#include "TipPaint.h"
#include "lumoui/MRender.h"
#include "lumoui/Manager.h"

namespace LumoUI {

namespace {

constexpr int kTextSize = 14;
constexpr int kPadX = 8;
constexpr int kPadY = 8;
constexpr int kDrawnArrow = 8;  // height of the arrow drawn without an image

}  // namespace

MAirBladder::MAirBladder() {
  m_windowKind = WINDOW_KIND_TIP;
  m_back = LoadTipSkin("img_tip_bk.png");
  m_arrowLeft = LoadTipSkin("img_tip_arrow_left.png");
  m_arrowRight = LoadTipSkin("img_tip_arrow_right.png");
  m_arrowTop = LoadTipSkin("img_tip_arrow_top.png");
}

MAirBladder::~MAirBladder() {
  if (m_hWnd) DestroyWindow();
}

int MAirBladder::Create(HWND owner) {
  return MWindow::Create(owner, "AirBladder Window", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED,
                         CRect(0, 0, 1, 1))
             ? 1
             : 0;
}

int MAirBladder::LoadBKImage(const CString& file) {
  auto img = LoadTipSkin(file);
  if (!img) return 0;
  m_back = std::move(img);
  InvalidateRect(nullptr, 0);
  return 1;
}

int MAirBladder::LoadArrowLImage(const CString& file) {
  auto img = LoadTipSkin(file);
  if (!img) return 0;
  m_arrowLeft = std::move(img);
  return 1;
}

int MAirBladder::LoadArrowRImage(const CString& file) {
  auto img = LoadTipSkin(file);
  if (!img) return 0;
  m_arrowRight = std::move(img);
  return 1;
}

int MAirBladder::LoadArrowTImage(const CString& file) {
  auto img = LoadTipSkin(file);
  if (!img) return 0;
  m_arrowTop = std::move(img);
  return 1;
}

void MAirBladder::SetBackMode(enumBackMode mode, int corner) {
  m_backMode = mode;
  m_corner = corner;
  InvalidateRect(nullptr, 0);
}

int MAirBladder::ArrowHeight() const {
  const MImage* arrow = m_type == AIRBLADDER_LEFT    ? m_arrowLeft.get()
                        : m_type == AIRBLADDER_RIGHT ? m_arrowRight.get()
                                                     : m_arrowTop.get();
  return arrow && m_type != AIRBLADDER_ABOVE ? arrow->GetHeight() : kDrawnArrow;
}

int MAirBladder::SetAirBladderMsg(const CString& text, CPoint point, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode) {
  if (!m_hWnd) return 0;
  if (text.empty()) {
    HideBalloon();
    return 1;
  }
  if (m_shown && text == m_text && point == m_point && type == m_type && mode == m_mode) return 0;
  m_text = text;
  m_point = point;
  m_type = type < AIRBLADDER_LEFT || type > AIRBLADDER_STAY ? AIRBLADDER_LEFT : type;
  m_mode = mode;
  m_lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  CSize size = MRender::GetTextBounds(FontSpec{TipFontFamily(), kTextSize, FontStyleRegular}, text);
  int w = std::max(40, size.cx + 2 * kPadX);
  int body = std::max(size.cy, m_lines * m_textHeight) + 2 * kPadY;
  int arrow = ArrowHeight();
  int h = body + arrow;
  int x;
  switch (m_type) {
    case AIRBLADDER_LEFT:
      x = point.x - 16;
      m_arrowX = 16;
      break;
    case AIRBLADDER_RIGHT:
      x = point.x - w + 16;
      m_arrowX = w - 16;
      break;
    default:
      x = point.x - w / 2;
      m_arrowX = w / 2;
      break;
  }
  int y = m_type == AIRBLADDER_ABOVE ? point.y - h : point.y;
  SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNOACTIVATE);
  m_shown = true;
  InvalidateRect(nullptr, 0);
  if (m_type == AIRBLADDER_STAY) {
    KillTimer(kHideTimer);
  } else {
    SetTimer(kHideTimer, m_hideDelayMs);
  }
  return 1;
}

void MAirBladder::HideBalloon() {
  KillTimer(kHideTimer);
  m_shown = false;
  ShowWindow(SW_HIDE);
}

LRESULT MAirBladder::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      PaintSelfDrawn(m_hWnd, [this](cairo_t* cr, int w, int h) { Draw(cr, w, h); });
      return 0;
    case WM_TIMER:
      if (wParam == kHideTimer) HideBalloon();
      return 0;
    default:
      return MWindow::OnWindowMessage(msg, wParam, lParam);
  }
}

void MAirBladder::Draw(cairo_t* cr, int w, int h) {
  const int arrow = ArrowHeight();
  const bool above = m_type == AIRBLADDER_ABOVE;
  CRect body = above ? CRect(0, 0, w, h - arrow) : CRect(0, arrow, w, h);
  const Color fill(0xFFF4F4F4), border(0xFFB4B4B4);
  DrawTipBackground(cr, m_backMode == BACK_MODE_FRAME ? m_back.get() : nullptr, body, m_corner, fill, border);
  if (m_back && m_backMode != BACK_MODE_FRAME) {
    MRender::DrawImage(cr, m_back.get(), body, 0, 0, m_back->GetWidth(), m_back->GetHeight());
  }
  const MImage* image = m_type == AIRBLADDER_LEFT    ? m_arrowLeft.get()
                        : m_type == AIRBLADDER_RIGHT ? m_arrowRight.get()
                                                     : m_arrowTop.get();
  if (image && !above) {
    int x = m_arrowX - image->GetWidth() / 2;
    MRender::DrawImage(cr, image, CRect(x, 0, x + image->GetWidth(), image->GetHeight()), 0, 0, image->GetWidth(),
                       image->GetHeight());
  } else {
    // A drawn arrow in the bubble's colour, pointing at the point.
    double tip = above ? h : 0, base = above ? h - arrow - 1 : arrow + 1;
    cairo_move_to(cr, m_arrowX - kDrawnArrow, base);
    cairo_line_to(cr, m_arrowX, tip);
    cairo_line_to(cr, m_arrowX + kDrawnArrow, base);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, fill.GetR() / 255.0, fill.GetG() / 255.0, fill.GetB() / 255.0, 1);
    cairo_fill(cr);
  }
  TextFormat format;
  format.hAlign = ALIGN_LEFT;
  format.vAlign = VALIGN_CENTER;
  format.flags = 0;
  CRect box(kPadX, body.top, w - kPadX, body.bottom);
  MRender::DrawString(cr, m_text, FontSpec{TipFontFamily(), kTextSize, FontStyleRegular}, Color(0xFE141414), box,
                      format);
}

}  // namespace LumoUI
