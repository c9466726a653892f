// MenuItem: states, check marks and notifications of one menu entry, and its drawing.
#include "lumoui/MenuItem.h"

#include <cmath>

#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MenuItem, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MenuItem(a.title, a.visible, a.enabled); })

MenuItem::MenuItem(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? MENUITEM_NORMAL : MENUITEM_DISABLED;
  m_hAlign = ALIGN_LEFT;
  m_vAlign = VALIGN_CENTER;
  m_imageCount = 3;
}

const char* MenuItem::GetClassNameW() const { return "MenuItem"; }

int MenuItem::RestingState() const {
  bool checked = m_checkable && m_check;
  if (!m_enabled) return checked ? MENUITEM_CHECKED_DISABLED : MENUITEM_DISABLED;
  return checked ? MENUITEM_PRESSED : MENUITEM_NORMAL;
}

int MenuItem::HotState() const { return m_checkable && m_check ? MENUITEM_CHECKED_HOVER : MENUITEM_HOVER; }

void MenuItem::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(1, 0);
}

void MenuItem::SetCheck(int check) {
  m_check = check ? 1 : 0;
  bool hot = IsHot();
  m_state = -1;  // force the repaint below
  SetState(hot && m_enabled ? HotState() : RestingState());
}

void MenuItem::SetCheckable(int checkable) {
  m_checkable = checkable ? 1 : 0;
  SetCheck(m_check);
}

void MenuItem::SetSeparator(int separator) {
  m_separator = separator ? 1 : 0;
  m_imageCount = 1;
  UpdateControl(1, 0);
}

void MenuItem::SetTextIndent(int indent) {
  m_textIndent = std::max(0, indent);
  UpdateControl(1, 0);
}

void MenuItem::SetFrameWidth(int width) {
  m_frameWidth = std::max(0, width);
  UpdateControl(1, 0);
}

void MenuItem::SetGroup(const CString& name, int value) {
  m_groupName = name;
  m_groupValue = value;
}

void MenuItem::SetHoverColor(Color colour) {
  m_hoverColor = colour;
  UpdateControl(1, 0);
}

int MenuItem::SetHoverImage(const char* file) {
  m_hoverImage = m_manager && file && *file ? m_manager->AddImgResInfo(file, 1) : nullptr;
  UpdateControl(1, 0);
  return m_hoverImage ? 1 : 0;
}

int MenuItem::SetCheckImage(const char* file) {
  m_checkImage = m_manager && file && *file ? m_manager->AddImgResInfo(file, 1) : nullptr;
  UpdateControl(1, 0);
  return m_checkImage ? 1 : 0;
}

int MenuItem::SetIcon(const char* file) {
  m_icon = m_manager && file && *file ? m_manager->AddImgResInfo(file, 4) : nullptr;
  UpdateControl(1, 0);
  return m_icon ? 1 : 0;
}

int MenuItem::SetIcon(UINT resourceId) {
  m_icon = m_manager ? m_manager->AddImgResInfo(resourceId, "PNG", 4, 1) : nullptr;
  UpdateControl(1, 0);
  return m_icon ? 1 : 0;
}

void MenuItem::SetControlEnabled(int enabled) {
  m_enabled = enabled ? 1 : 0;
  m_pressed = 0;
  SetState(RestingState());
}

void MenuItem::SetHot(int hot) {
  if (!m_enabled || m_separator) return;
  SetState(hot ? HotState() : RestingState());
}

void MenuItem::FlipCheck() {
  // A radio item of a group cannot be unchecked by clicking it again.
  if (m_check && !m_groupName.empty() && m_groupValue) return;
  m_check = m_check ? 0 : 1;
}

int MenuItem::Activate() {
  if (!m_enabled || !m_visible || m_separator) return 0;
  if (m_checkable) {
    SendMessageW(NOTIFY_CHECKKEY, static_cast<WPARAM>(m_check), 1);
    FlipCheck();
    SetState(HotState());
    UpdateControl(1, 0);
    return 1;
  }
  SetState(MENUITEM_HOVER);
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

int MenuItem::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled || m_separator) return 0;
  bool inside = m_rect.PtInRect(point);
  if (!m_pressed) SetState(inside ? HotState() : RestingState());
  return inside ? 1 : 0;
}

int MenuItem::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || m_separator || !m_rect.PtInRect(point)) return 0;
  m_pressed = 1;
  if (m_checkable) {
    SetState(HotState());
    SendMessageW(NOTIFY_CHECKKEY, static_cast<WPARAM>(m_check), 1);
  } else {
    SetState(MENUITEM_PRESSED);
  }
  return 1;
}

int MenuItem::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled || m_separator) return 0;
  bool wasPressed = m_pressed != 0;
  m_pressed = 0;
  if (!m_rect.PtInRect(point)) {
    SetState(RestingState());
    return 1;
  }
  if (m_checkable) {
    if (wasPressed) FlipCheck();
    m_state = -1;
    SetState(HotState());
    return 1;
  }
  SetState(MENUITEM_HOVER);
  if (wasPressed) SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

namespace {

// A tick drawn when no check image is set.
void DrawTick(cairo_t* cr, CRect column, Color colour) {
  double cx = column.left + column.Width() / 2.0, cy = column.top + column.Height() / 2.0;
  cairo_save(cr);
  cairo_set_source_rgba(cr, colour.GetR() / 255.0, colour.GetG() / 255.0, colour.GetB() / 255.0, colour.GetA() / 255.0);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx - 5, cy);
  cairo_line_to(cr, cx - 1.5, cy + 4);
  cairo_line_to(cr, cx + 5.5, cy - 4.5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Draws frame `frame` of a strip unscaled, centred in `box`.
void DrawCentred(cairo_t* cr, const ImgResInfo* info, int frame, CRect box) {
  if (!info || !info->image || info->frameWidth <= 0) return;
  if (frame >= info->count) frame = 0;
  int x = box.left + (box.Width() - info->frameWidth) / 2;
  int y = box.top + (box.Height() - info->height) / 2;
  MRender::DrawImage(cr, info->image.get(), CRect(x, y, x + info->frameWidth, y + info->height),
                     frame * info->frameWidth, 0, info->frameWidth, info->height);
}

}  // namespace

void MenuItem::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    if (m_separator) {
      if (m_image && m_image->image) {
        // The one-frame image tiled across the item, vertically centred.
        int y = (h - m_image->height) / 2;
        cairo_save(cr);
        cairo_set_source_surface(cr, m_image->image->GetSurface(), 0, y);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
        cairo_rectangle(cr, 0, y, w, m_image->height);
        cairo_fill(cr);
        cairo_restore(cr);
      } else {
        MRender::DrawColor(cr, CRect(0, (h - 1) / 2, w, (h - 1) / 2 + 1), Color(0xFF5A5A5A));
      }
    } else {
      bool highlighted = m_state == MENUITEM_HOVER || m_state == MENUITEM_CHECKED_HOVER ||
                         (m_state == MENUITEM_PRESSED && !m_checkable);
      CRect hover(m_frameWidth, 0, w - m_frameWidth, h);
      if (highlighted && hover.Width() > 0) {
        if (m_hoverImage && m_hoverImage->image) {
          MRender::DrawImage(cr, m_hoverImage->image.get(), hover, 0, 0, m_hoverImage->image->GetWidth(),
                             m_hoverImage->height);
        } else {
          MRender::DrawColor(cr, hover, m_hoverColor);
        }
      }
      bool disabled = m_state == MENUITEM_DISABLED || m_state == MENUITEM_CHECKED_DISABLED;
      Color text = disabled ? Color(0xFE808080) : Color(0xFFFFFFFF);
      CRect column(0, 0, m_textIndent, h);
      int frame = disabled ? 3 : highlighted ? (m_state == MENUITEM_PRESSED ? 2 : 1) : 0;
      if (m_checkable && m_check) {
        if (m_checkImage) {
          DrawCentred(cr, m_checkImage, 0, column);
        } else if (column.Width() >= 12) {
          DrawTick(cr, column, text);
        }
      } else {
        DrawCentred(cr, m_icon, frame, column);
      }
      CString title = GetControlTitle();
      if (!title.empty() && w > m_textIndent) {
        TextFormat format;
        format.hAlign = ALIGN_LEFT;
        format.vAlign = m_vAlign;
        MRender::DrawString(cr, title, GetFontSpec(), text, CRect(m_textIndent, 0, w, h), format);
      }
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
