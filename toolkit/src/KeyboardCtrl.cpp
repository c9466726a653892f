// KeyboardCtrl: key items over the keyboard picture, the display modes, selection, the rubber band and the light
// preview animation.
#include "lumoui/KeyboardCtrl.h"

#include <algorithm>

#include "lumoui/CKeyboardTips.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/Manager.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(KeyboardCtrl, FACTORY_WINDOW | FACTORY_PANEL, [](const ControlArgs& a) -> MControl* {
  auto* c = new KeyboardCtrl(a.visible);
  c->SetControlTitle(a.title);
  c->SetEnabled(a.enabled);
  return c;
})

namespace {

constexpr Color kPlainKeyFill{0xFF007ACC};
constexpr Color kSelectOutline{0xFFFF0000};
constexpr Color kBandPen{0xFF4CFF29};
constexpr Color kLabelColour{0xFFFFFFFF};
constexpr Color kLabelShadow{0xFF505050};
constexpr double kOutlineDivisor = 12;
constexpr int kBandSlack = 20;   // pointer moves within this distance leave the band as it is
constexpr int kBandMinimum = 6;  // a narrower or lower band selects nothing
constexpr int kIconBand = 20;    // the strip at the bottom of a key that holds its icon
constexpr COLORREF kMusicColour = 0xFFFF00;

Color Opaque(COLORREF c) { return Color::FromCOLORREF(c); }

}  // namespace

std::vector<CString> KeyTipLines(const KEY_INFO& key, const CString& title) {
  if (key.tip1.empty() && key.tip2.empty()) return {key.description, title, key.description};
  return {key.description, key.tip1, key.tip2};
}

int TicksPerLightFrame(int speed) {
  switch (speed) {
    case 0:
      return 5;
    case 1:
      return 4;
    case 2:
      return 3;
    case 3:
      return 2;
    default:
      return 1;
  }
}

KeyboardCtrl::KeyboardCtrl(int visible) : MPanel(visible) { SetEnableScroll(0); }

KeyboardCtrl::~KeyboardCtrl() {
  if (m_tips) {
    m_tips->DestroyWindow();
    delete m_tips;
  }
  ClearItem();
}

int KeyboardCtrl::AddKeyItem(const char* label, const char* description, DWORD keyValue, CRect rect,
                             const CString& iconFile) {
  auto* key = new KEY_INFO;
  key->keyValue = keyValue;
  key->label = label ? label : "";
  key->description = description ? description : "";
  key->rect = rect;
  if (!iconFile.empty()) {
    key->icon = MImage::FromFile(Manager::SkinPath(iconFile));
    if (key->icon) {
      key->iconWidth = key->icon->GetWidth();
      key->iconHeight = key->icon->GetHeight();
    }
  }
  std::lock_guard lock(m_itemLock);
  key->index = static_cast<int>(m_keys.size());
  m_keys.push_back(key);
  return static_cast<int>(m_keys.size()) - 1;
}

void KeyboardCtrl::ClearItem() {
  std::lock_guard lock(m_itemLock);
  for (KEY_INFO* key : m_keys) delete key;
  m_keys.clear();
  m_hover = m_selected = -1;
  // Light data is per key: frames of another key count no longer line up.
  m_lightFrames = m_lightFrame = 0;
}

std::vector<KEY_INFO*> KeyboardCtrl::GetKeyItems() {
  std::lock_guard lock(m_itemLock);
  return m_keys;
}

int KeyboardCtrl::SetKeyboardImage(const CString& file) {
  auto picture = MImage::FromFile(Manager::SkinPath(file));
  std::lock_guard lock(m_itemLock);
  m_picture = std::move(picture);
  Repaint();
  return m_picture ? 1 : 0;
}

void KeyboardCtrl::SetWidthAndHeight(int width, int height) {
  m_pictureWidth = width;
  m_pictureHeight = height;
  if (!m_rect.IsRectEmpty()) {
    m_textScale = 1.0;
    m_pictureY = 0;
    m_pictureX = (m_rect.Width() - width) / 2;
  }
  Repaint();
}

void KeyboardCtrl::SetControlRect(CRect rect) {
  MPanel::SetControlRect(rect);
  if (m_pictureWidth > 0 && !m_rect.IsRectEmpty()) m_pictureX = (m_rect.Width() - m_pictureWidth) / 2;
}

void KeyboardCtrl::SetKeyboardCtrlMode(int mode) {
  m_mode = mode;
  Repaint();
}

void KeyboardCtrl::SetLightSpeed(int speed) {
  std::lock_guard lock(m_itemLock);
  m_ticksPerFrame = TicksPerLightFrame(speed);
}

void KeyboardCtrl::SetLightModeColor(int colourful, COLORREF colour) {
  ResetAllItemsColor(colourful ? RGB(255, 255, 255) : colour);
}

KEY_INFO* KeyboardCtrl::FindKey(DWORD keyValue) {
  for (KEY_INFO* key : m_keys)
    if (key->keyValue == keyValue) return key;
  return nullptr;
}

void KeyboardCtrl::SetKeyColor(DWORD keyValue, COLORREF colour) {
  std::lock_guard lock(m_itemLock);
  if (KEY_INFO* key = FindKey(keyValue)) key->colour = colour;
}

COLORREF KeyboardCtrl::GetKeyColor(DWORD keyValue) {
  std::lock_guard lock(m_itemLock);
  KEY_INFO* key = FindKey(keyValue);
  return key ? key->colour : 0;
}

void KeyboardCtrl::ResetAllItemsColor(COLORREF colour) {
  {
    std::lock_guard lock(m_itemLock);
    for (KEY_INFO* key : m_keys) key->colour = colour;
  }
  Repaint();
}

void KeyboardCtrl::SetAllSelectColor(COLORREF colour) {
  {
    std::lock_guard lock(m_itemLock);
    for (KEY_INFO* key : m_keys)
      if (key->checked || key->index == m_selected) key->colour = colour;
  }
  Repaint();
}

void KeyboardCtrl::SetKeyCheck(DWORD keyValue, int checked) {
  std::lock_guard lock(m_itemLock);
  if (KEY_INFO* key = FindKey(keyValue)) key->checked = checked;
}

void KeyboardCtrl::ResetAllItemCheck(int value) {
  {
    std::lock_guard lock(m_itemLock);
    for (KEY_INFO* key : m_keys) key->checked = value;
    m_selected = -1;
  }
  Repaint();
}

int KeyboardCtrl::GetCheckItemCount() {
  std::lock_guard lock(m_itemLock);
  return static_cast<int>(std::count_if(m_keys.begin(), m_keys.end(), [](KEY_INFO* k) { return k->checked != 0; }));
}

void KeyboardCtrl::SetTipKey(DWORD keyValue, const CString& tip1, const CString& tip2) {
  std::lock_guard lock(m_itemLock);
  if (KEY_INFO* key = FindKey(keyValue)) {
    key->tip1 = tip1;
    key->tip2 = tip2;
  }
}

void KeyboardCtrl::ResetTipKey() {
  std::lock_guard lock(m_itemLock);
  for (KEY_INFO* key : m_keys) key->tip1.clear(), key->tip2.clear();
}

void KeyboardCtrl::SetKeyDesc(DWORD keyValue, const CString& text) {
  std::lock_guard lock(m_itemLock);
  if (KEY_INFO* key = FindKey(keyValue)) key->label = key->description = text;
}

void KeyboardCtrl::SetLightModeData(const BYTE* data, int length) {
  {
    std::lock_guard lock(m_itemLock);
    m_lightFrame = 0;
    m_tickCount = 0;
    if (!data || length <= 0) {
      m_lightData.clear();
      m_lightFrames = 0;
    } else {
      m_lightData.assign(data, data + length);
      m_lightFrames = m_keys.empty() ? 0 : length / static_cast<int>(m_keys.size());
    }
  }
  Repaint();
}

int KeyboardCtrl::GetLightFrameCount() {
  std::lock_guard lock(m_itemLock);
  return m_lightFrames;
}

int KeyboardCtrl::GetCurrentLightFrame() {
  std::lock_guard lock(m_itemLock);
  return m_lightFrame;
}

void KeyboardCtrl::SetMusicBrightness(int brightness) {
  if (brightness == m_musicBrightness) return;
  m_musicBrightness = brightness;
  ResetAllItemsColor(kMusicColour);
}

CRect KeyboardCtrl::KeyScreenRect(const KEY_INFO& key) const {
  CRect r = key.rect;
  r.OffsetRect(m_rect.left + m_pictureX, m_rect.top + m_pictureY);
  return r;
}

int KeyboardCtrl::KeyAt(CPoint point) {
  std::lock_guard lock(m_itemLock);
  for (KEY_INFO* key : m_keys)
    if (KeyScreenRect(*key).PtInRect(point)) return key->index;
  return -1;
}

void KeyboardCtrl::DrawTextAndIcon(cairo_t* cr, const KEY_INFO& key, CRect rect) {
  FontSpec font;
  font.family = PaintManager::ResolveDefaultFace();
  font.sizePx = std::max(1, static_cast<int>(m_textScale * 10));
  font.style = m_fontStyle;
  TextFormat centred;
  centred.hAlign = ALIGN_CENTER;
  centred.vAlign = VALIGN_CENTER;
  auto label = [&](CRect box) {
    CRect shadow = box;
    shadow.OffsetRect(1, 1);
    MRender::DrawString(cr, key.label, font, kLabelShadow, shadow, centred);
    MRender::DrawString(cr, key.label, font, kLabelColour, box, centred);
  };
  if (!key.icon) {
    label(rect);
    return;
  }
  int iconX = rect.left + (rect.Width() - key.iconWidth) / 2;
  if (key.label.empty()) {
    int iconY = rect.top + (rect.Height() - key.iconHeight) / 2;
    MRender::DrawImage(cr, key.icon.get(), CRect(iconX, iconY, iconX + key.iconWidth, iconY + key.iconHeight), 0, 0,
                       key.iconWidth, key.iconHeight);
    return;
  }
  CRect textBox = rect;
  textBox.bottom -= kIconBand;
  label(textBox);
  int iconY = rect.bottom - kIconBand;
  MRender::DrawImage(cr, key.icon.get(), CRect(iconX, iconY, iconX + key.iconWidth, iconY + key.iconHeight), 0, 0,
                     key.iconWidth, key.iconHeight);
}

// Draws the current mode into the cache, in control coordinates.
void KeyboardCtrl::Render(cairo_t* cr) {
  std::lock_guard lock(m_itemLock);
  if (m_mode < KEYBOARD_MODE_PLAIN || m_mode > KEYBOARD_MODE_MUSIC) return;
  auto local = [&](const KEY_INFO& key) {
    CRect r = key.rect;
    r.OffsetRect(m_pictureX, m_pictureY);
    return r;
  };
  if (m_mode == KEYBOARD_MODE_PLAIN) {
    for (KEY_INFO* key : m_keys) {
      CRect r = local(*key);
      r.DeflateRect(1, 1);
      MRender::DrawColor(cr, r, kPlainKeyFill);
      DrawTextAndIcon(cr, *key, r);
    }
    return;
  }
  // The other modes draw over the picture; without one they draw nothing.
  if (!m_picture) return;
  MRender::DrawImage(cr, m_picture.get(),
                     CRect(m_pictureX, m_pictureY, m_pictureX + m_pictureWidth, m_pictureY + m_pictureHeight), 0, 0,
                     m_pictureWidth, m_pictureHeight);
  const int keyCount = static_cast<int>(m_keys.size());
  for (KEY_INFO* key : m_keys) {
    CRect r = local(*key);
    Color pen;
    switch (m_mode) {
      case KEYBOARD_MODE_SELECT:
        if (!key->checked && key->index != m_hover && key->index != m_selected) continue;
        pen = kSelectOutline;
        break;
      case KEYBOARD_MODE_LIGHT: {
        unsigned alpha = 255;
        if (m_lightFrames > 0) {
          std::size_t at = static_cast<std::size_t>(m_lightFrame) * keyCount + key->index;
          if (at < m_lightData.size()) alpha = m_lightData[at];
        }
        pen = Color((alpha << 24) | 0x00FFFF);
        break;
      }
      default:
        pen = Opaque(key->colour);
        break;
    }
    MRender::DrawRoundRectange(cr, r.left, r.top, r.Width(), r.Height(), kOutlineDivisor, pen, 2, false, Color(0));
  }
}

void KeyboardCtrl::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    Render(cr);
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
  if (m_mode == KEYBOARD_MODE_SELECT && m_bandActive) {
    cairo_t* cr = dc.Cr();
    cairo_save(cr);
    CRect band(std::min(m_bandStart.x, m_bandCurrent.x), std::min(m_bandStart.y, m_bandCurrent.y),
               std::max(m_bandStart.x, m_bandCurrent.x), std::max(m_bandStart.y, m_bandCurrent.y));
    cairo_set_source_rgba(cr, kBandPen.GetR() / 255.0, kBandPen.GetG() / 255.0, kBandPen.GetB() / 255.0, 1.0);
    cairo_set_line_width(cr, 2);
    const double dots[] = {2.0, 2.0};
    cairo_set_dash(cr, dots, 2, 0);
    cairo_rectangle(cr, band.left, band.top, band.Width(), band.Height());
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

int KeyboardCtrl::OnControlTimer() {
  bool advance = false;
  {
    std::lock_guard lock(m_itemLock);
    m_ticked = true;
    if (m_mode == KEYBOARD_MODE_LIGHT && m_lightFrames > 0 && ++m_tickCount >= m_ticksPerFrame) {
      m_tickCount = 0;
      m_lightFrame = (m_lightFrame + 1) % m_lightFrames;
      advance = true;
    }
  }
  if (advance) Repaint();
  return advance ? 1 : 0;
}

void KeyboardCtrl::CalFrameSelect() {
  CRect band(std::min(m_bandStart.x, m_bandCurrent.x), std::min(m_bandStart.y, m_bandCurrent.y),
             std::max(m_bandStart.x, m_bandCurrent.x), std::max(m_bandStart.y, m_bandCurrent.y));
  bool empty = band.Width() < kBandMinimum || band.Height() < kBandMinimum;
  std::lock_guard lock(m_itemLock);
  for (KEY_INFO* key : m_keys) {
    CRect meet;
    key->checked = !empty && meet.IntersectRect(KeyScreenRect(*key), band) ? 1 : 0;
  }
}

int KeyboardCtrl::OnControlMouseMove(UINT flags, CPoint point) {
  if (!m_enabled) return 0;
  const bool inside = m_rect.PtInRect(point);
  const bool buttonHeld = (flags & (MK_LBUTTON | MK_RBUTTON)) != 0;
  if (m_bandEnabled && buttonHeld && inside) {
    if (std::abs(point.x - m_bandCurrent.x) <= kBandSlack && std::abs(point.y - m_bandCurrent.y) <= kBandSlack)
      return 1;
    m_bandCurrent = point;
    m_bandActive = 1;
    CalFrameSelect();
    Repaint();
    return 1;
  }
  const int before = m_hover;
  if (inside) {
    KEY_INFO* hovered = nullptr;
    {
      std::lock_guard lock(m_itemLock);
      if (m_hover >= 0 && m_hover < static_cast<int>(m_keys.size()) && KeyScreenRect(*m_keys[m_hover]).PtInRect(point))
        hovered = m_keys[m_hover];
    }
    if (hovered) {
      if (m_tipsEnabled) SetTips(hovered, KeyScreenRect(*hovered), true);
      return 1;
    }
    m_hover = -1;
    SetTips(nullptr, {}, false);
    m_hover = KeyAt(point);
  } else {
    m_hover = -1;
    SetTips(nullptr, {}, false);
  }
  if (m_hover != before && !m_ticked) Repaint();
  return inside ? 1 : 0;
}

int KeyboardCtrl::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return 0;
  if (m_bandActive) {
    m_bandActive = 0;
    Repaint();
  }
  const int before = m_selected;
  if (m_rect.PtInRect(point)) {
    m_bandStart = m_bandCurrent = point;
    m_selected = m_hover;
  } else {
    m_bandStart = m_bandCurrent = CPoint();
  }
  if (m_selected != before && !m_ticked) Repaint();
  return m_rect.PtInRect(point) ? 1 : 0;
}

int KeyboardCtrl::OnControlLButtonUp(UINT, CPoint point) {
  if (m_bandActive) {
    m_bandActive = 0;
    Repaint();
  }
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  m_currentKeyValue = 0;
  DWORD value = 0;
  int index = -1;
  {
    std::lock_guard lock(m_itemLock);
    if (m_selected >= 0 && m_selected < static_cast<int>(m_keys.size())) {
      KEY_INFO* key = m_keys[m_selected];
      if (m_mode == KEYBOARD_MODE_KEYCOLOR) key->colour = key->colour ? 0 : m_customColour;
      index = m_selected;
      value = key->keyValue;
    }
  }
  if (index >= 0) {
    if (m_mode == KEYBOARD_MODE_KEYCOLOR) Repaint();
    m_currentKeyValue = value;
  }
  SendMessageW(NOTIFY_CLICK, static_cast<WPARAM>(static_cast<intptr_t>(index)), static_cast<LPARAM>(value));
  return 1;
}

int KeyboardCtrl::OnControlRButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_bandEnabled) return 0;
  if (m_rect.PtInRect(point)) {
    m_bandStart = m_bandCurrent = point;
    return 1;
  }
  m_bandStart = m_bandCurrent = CPoint();
  m_bandActive = 0;
  return 0;
}

int KeyboardCtrl::OnControlRButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  if (m_bandActive) {
    m_bandActive = 0;
    Repaint();
    SendMessageW(NOTIFY_FRAMESELECT, 0, 0);
    return 1;
  }
  if (!m_rect.PtInRect(point)) return 0;
  const int before = m_selected;
  m_selected = m_hover;
  DWORD value = 0;
  {
    std::lock_guard lock(m_itemLock);
    if (m_selected >= 0 && m_selected < static_cast<int>(m_keys.size())) value = m_keys[m_selected]->keyValue;
  }
  m_currentKeyValue = value;
  if (m_selected != before) Repaint();
  SendMessageW(NOTIFY_RBUTTONUP, static_cast<WPARAM>(static_cast<intptr_t>(m_selected)), static_cast<LPARAM>(value));
  return 1;
}

void KeyboardCtrl::SetTips(KEY_INFO* key, CRect keyRect, bool show) {
  if (!show || !key) {
    m_tipLines.clear();
    if (m_tips) m_tips->HideTips();
    return;
  }
  m_tipLines = KeyTipLines(*key, GetControlTitle());
  m_tipAnchor = CPoint((keyRect.left + keyRect.right) / 2, keyRect.top);
  // The tip window is made the first time a key is hovered with tips on.
  if (!m_tips && m_manager) {
    auto tips = std::make_unique<CKeyboardTips>();
    if (tips->Create(m_manager->GetPaintWnd())) {
      tips->LoadBKImage("img_tip_bk.png");
      m_tips = tips.release();
    }
  }
  if (!m_tips || !m_manager) return;
  CPoint screen = m_tipAnchor;
  if (MWindow* window = GetWindowObject(m_manager->GetPaintWnd())) window->ClientToScreen(&screen);
  m_tips->ShowTips(m_tipLines[0], m_tipLines[1], m_tipLines[2], screen);
}

}  // namespace LumoUI
