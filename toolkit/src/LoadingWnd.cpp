// LoadingWnd: the animation timer, the close button and the drawing of the loading window.
#include "lumoui/LoadingWnd.h"

#include <glib.h>

#include <cmath>

#include "TipPaint.h"
#include "lumoui/MRender.h"
#include "lumoui/Manager.h"

namespace LumoUI {

namespace {

constexpr int kCloseSize = 20;
constexpr UINT kSpinnerMs = 80;

}  // namespace

LoadingWnd::LoadingWnd() { m_windowKind = WINDOW_KIND_TIP; }

LoadingWnd::~LoadingWnd() {
  if (m_hWnd) DestroyWindow();
}

int LoadingWnd::CreateDlg(HWND owner, CRect rect) {
  if (!m_animation) LoadGifImage("loading/loading.gif");
  if (!m_logo) m_logo = LoadTipSkin("logo/logo_loading.png");
  if (!m_close) m_close = LoadTipSkin("img_sys_close.png");
  if (!MWindow::Create(owner, "Loading Window", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, rect)) {
    return 0;
  }
  Restart();
  return 1;
}

int LoadingWnd::LoadBKImage(const CString& file) {
  auto img = LoadTipSkin(file);
  if (!img) return 0;
  m_back = std::move(img);
  InvalidateRect(nullptr, 0);
  return 1;
}

int LoadingWnd::LoadAnimateImage(const CString& file, int count) {
  auto img = count >= 1 ? LoadTipSkin(file) : nullptr;
  if (!img) return 0;
  m_animation = std::move(img);
  m_stripCount = count;
  Restart();
  return 1;
}

int LoadingWnd::LoadGifImage(const CString& file) {
  auto img = LoadTipSkin(file);
  if (!img) return 0;
  m_animation = std::move(img);
  m_stripCount = 0;
  Restart();
  return 1;
}

void LoadingWnd::SetBackMode(enumBackMode mode, int corner) {
  m_backMode = mode;
  m_corner = corner;
  InvalidateRect(nullptr, 0);
}

void LoadingWnd::SetText(const CString& text) {
  m_text = text;
  InvalidateRect(nullptr, 0);
}

int LoadingWnd::FrameCount() const {
  if (!m_animation) return 12;  // the drawn spinner has 12 spokes
  return m_stripCount > 0 ? m_stripCount : std::max(1, m_animation->GetFrameCount());
}

void LoadingWnd::Restart() {
  m_frame = 0;
  if (!m_hWnd) return;
  UINT delay = kSpinnerMs;
  if (m_animation && m_stripCount == 0 && m_animation->GetFrameDelay(0) > 0) {
    delay = static_cast<UINT>(m_animation->GetFrameDelay(0));
  }
  if (FrameCount() > 1) {
    SetTimer(kAnimationTimer, delay);
  } else {
    KillTimer(kAnimationTimer);
  }
  InvalidateRect(nullptr, 0);
}

CRect LoadingWnd::GetCloseRect() const {
  CRect client;
  GetClientRect(&client);
  return CRect(client.right - kCloseSize - 6, 6, client.right - 6, 6 + kCloseSize);
}

LRESULT LoadingWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (msg) {
    case WM_PAINT:
      PaintSelfDrawn(m_hWnd, [this](cairo_t* cr, int w, int h) { Draw(cr, w, h); });
      return 0;
    case WM_TIMER:
      if (wParam == kAnimationTimer) {
        m_frame = (m_frame + 1) % FrameCount();
        InvalidateRect(nullptr, 0);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (GetCloseRect().PtInRect(pt) != m_closeHot) {
        m_closeHot = !m_closeHot;
        InvalidateRect(nullptr, 0);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCloseRect().PtInRect(pt)) PostMessageW(WM_CLOSE, 0, 0);
      return 0;
    default:
      return MWindow::OnWindowMessage(msg, wParam, lParam);
  }
}

void LoadingWnd::Draw(cairo_t* cr, int w, int h) {
  CRect client(0, 0, w, h);
  if (m_back && m_backMode == BACK_MODE_NORMAL) {
    MRender::DrawImage(cr, m_back.get(), CRect(0, 0, m_back->GetWidth(), m_back->GetHeight()), 0, 0, m_back->GetWidth(),
                       m_back->GetHeight());
  } else {
    DrawTipBackground(cr, m_back.get(), client, m_corner, Color(0xFF202020), Color(0xFF3C3C3C));
  }
  int top = 12;
  if (m_logo) {
    int x = (w - m_logo->GetWidth()) / 2;
    MRender::DrawImage(cr, m_logo.get(), CRect(x, top, x + m_logo->GetWidth(), top + m_logo->GetHeight()), 0, 0,
                       m_logo->GetWidth(), m_logo->GetHeight());
    top += m_logo->GetHeight() + 8;
  }
  const int textH = 24;
  CPoint centre(w / 2, top + (h - top - textH) / 2);
  if (m_animation) {
    int fw = m_stripCount > 0 ? m_animation->GetWidth() / m_stripCount : m_animation->GetWidth();
    int fh = m_animation->GetHeight();
    CRect dest(centre.x - fw / 2, centre.y - fh / 2, centre.x - fw / 2 + fw, centre.y - fh / 2 + fh);
    if (m_stripCount > 0) {
      MRender::DrawImage(cr, m_animation.get(), dest, m_frame * fw, 0, fw, fh);
    } else {
      cairo_set_source_surface(cr, m_animation->GetSurface(m_frame), dest.left, dest.top);
      cairo_paint(cr);
    }
  } else {
    // Twelve spokes, the current one brightest.
    cairo_save(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
      double a = i * G_PI / 6 - G_PI / 2;
      int age = (m_frame - i + 12) % 12;
      cairo_set_source_rgba(cr, 0.06, 0.66, 0.99, 1.0 - age / 13.0);
      cairo_move_to(cr, centre.x + 8 * std::cos(a), centre.y + 8 * std::sin(a));
      cairo_line_to(cr, centre.x + 16 * std::cos(a), centre.y + 16 * std::sin(a));
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }
  TextFormat format;
  format.hAlign = ALIGN_CENTER;
  format.vAlign = VALIGN_CENTER;
  MRender::DrawString(cr, m_text, FontSpec{m_face, 14, FontStyleRegular}, Color(0xFFE0E0E0),
                      CRect(8, h - textH - 8, w - 8, h - 8), format);
  CRect close = GetCloseRect();
  if (m_close) {
    int fw = m_close->GetWidth() / 4 > 0 ? m_close->GetWidth() / 4 : m_close->GetWidth();
    MRender::DrawImage(cr, m_close.get(), close, m_closeHot ? fw : 0, 0, fw, m_close->GetHeight());
  } else {
    cairo_save(cr);
    cairo_set_line_width(cr, 2);
    double c = m_closeHot ? 1.0 : 0.7;
    cairo_set_source_rgb(cr, c, c, c);
    cairo_move_to(cr, close.left + 5, close.top + 5);
    cairo_line_to(cr, close.right - 5, close.bottom - 5);
    cairo_move_to(cr, close.right - 5, close.top + 5);
    cairo_line_to(cr, close.left + 5, close.bottom - 5);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

}  // namespace LumoUI
