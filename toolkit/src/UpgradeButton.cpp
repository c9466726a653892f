// UpgradeButton: the four pre-rendered state frames with the update badge, and push-button input.
#include "lumoui/UpgradeButton.h"

#include "PushInput.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/Messages.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(UpgradeButton, FACTORY_PANEL, [](const ControlArgs& a) -> MControl* {
  return new UpgradeButton(a.title, a.visible, a.enabled);
})

namespace {
constexpr Color kBadge{0xFFFF0000};
constexpr Color kDisabledText{0xFF808080};
constexpr int kBadgeSize = 16;
}  // namespace

UpgradeButton::UpgradeButton(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
  m_hAlign = ALIGN_CENTER;
}

void UpgradeButton::SetUpgradeStatus(int status) {
  if (status == m_upgradeStatus) return;
  m_upgradeStatus = status;
  UpdateControl(1, 0);
}

void UpgradeButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);  // every state is in the cache
}

void UpgradeButton::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  m_state = enabled ? 0 : 3;
}

void UpgradeButton::DrawControl(MCanvas& dc, CRect) {
  const int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w * 4, h);
    cairo_t* cr = cairo_create(mem);
    TextFormat centred;
    centred.hAlign = ALIGN_CENTER;
    centred.vAlign = VALIGN_CENTER;
    FontSpec font = GetFontSpec();
    FontSpec badgeFont = font;
    badgeFont.sizePx = 8;
    const CString title = GetControlTitle();
    for (int k = 0; k < 4; ++k) {
      CRect frame(k * w, 0, (k + 1) * w, h);
      if (m_image && m_image->image && m_image->frameWidth > 0) {
        const int fw = m_image->frameWidth, fh = m_image->height;
        if (fw == w && fh == h) {
          MRender::DrawImage(cr, m_image->image.get(), frame, k * fw, 0, fw, fh);
        } else {
          MRender::DrawImageFrame(cr, m_image->image.get(), frame, k * fw, 0, fw, fh, m_corner);
        }
      }
      CRect box = frame;
      if (k == 2) box.OffsetRect(1, 1);
      MRender::DrawString(cr, title, font, k == 3 ? kDisabledText : m_textColor, box, centred);
      if (m_upgradeStatus) {
        cairo_save(cr);
        cairo_set_source_rgba(cr, kBadge.GetR() / 255.0, kBadge.GetG() / 255.0, kBadge.GetB() / 255.0, 1.0);
        cairo_arc(cr, frame.right - kBadgeSize / 2.0, kBadgeSize / 2.0, kBadgeSize / 2.0, 0, 2 * 3.14159265358979);
        cairo_fill(cr);
        cairo_restore(cr);
        MRender::DrawString(cr, "1", badgeFont, Color(0xFFFFFFFF),
                            CRect(frame.right - 15, 1, frame.right - 15 + kBadgeSize, 1 + kBadgeSize), centred);
      }
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, m_state * w, 0);
}

int UpgradeButton::OnControlMouseMove(UINT, CPoint point) {
  return PushInput::Move(*this, m_state, point, [this](int s) { SetState(s); });
}

int UpgradeButton::OnControlLButtonDown(UINT, CPoint point) {
  if (m_enabled && m_rect.PtInRect(point) && m_manager) m_manager->SetCursor(IDC_HAND);
  return PushInput::Down(*this, point, [this](int s) { SetState(s); });
}

int UpgradeButton::OnControlLButtonUp(UINT, CPoint point) {
  return PushInput::Up(*this, m_state, point, [this](int s) { SetState(s); });
}

}  // namespace LumoUI
