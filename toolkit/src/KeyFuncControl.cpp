// KeyFuncControl: the fixed function table, hover with tooltips for special functions, pressing and the state frames.
#include "lumoui/KeyFuncControl.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/Manager.h"
#include "lumoui/Messages.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(KeyFuncControl, FACTORY_PANEL, [](const ControlArgs& a) -> MControl* {
  auto* c = new KeyFuncControl(a.visible);
  c->SetControlTitle(a.title);
  c->SetEnabled(a.enabled);
  return c;
})

namespace {

constexpr int kIconSize = 20;
constexpr int kStretchWidth = 60;  // wider items are drawn as a nine-grid
constexpr int kNineGridCorner = 8;

// One keyboard row: items of 28 pixels from `top` (the tall keys give their own bottom).
struct RowKey {
  const char* label;
  int code;
  int left, right;
  int bottom = 0;  // 0: top + 28
};

void AddRow(std::vector<KeyFuncSpec>& table, int top, std::initializer_list<RowKey> keys) {
  for (const RowKey& k : keys)
    table.push_back({nullptr, k.label, k.code, CRect(k.left, top, k.right, k.bottom ? k.bottom : top + 28)});
}

std::vector<KeyFuncSpec> BuildTable() {
  std::vector<KeyFuncSpec> t;
  const std::pair<const char*, int> specials[] = {
      {"icon/icon_pc.png", 249},           {"icon/icon_cal.png", 242},       {"icon/icon_email.png", 240},
      {"icon/icon_multimedia.png", 232},   {"icon/icon_playpause.png", 238}, {"icon/icon_stop.png", 236},
      {"icon/icon_pre.png", 237},          {"icon/icon_next.png", 239},      {"icon/icon_vol_down.png", 233},
      {"icon/icon_vol_up.png", 234},       {"icon/icon_vol_mute.png", 235},  {"icon/icon_home.png", 241},
      {"icon/icon_web_refresh.png", 246},  {"icon/icon_web_stop.png", 245},  {"icon/icon_web_backward.png", 243},
      {"icon/icon_web_foreward.png", 244}, {"icon/icon_favorites.png", 248}, {"icon/icon_web_search.png", 247},
  };
  int x = 0;
  for (auto [icon, code] : specials) {
    t.push_back({icon, "", code, CRect(x, 0, x + 43, 28)});
    x += 50;
  }
  AddRow(t, 38,
         {{"Esc", 41, 0, 36},
          {"F1", 58, 78, 114},
          {"F2", 59, 117, 153},
          {"F3", 60, 156, 192},
          {"F4", 61, 195, 231},
          {"F5", 62, 260, 296},
          {"F6", 63, 299, 335},
          {"F7", 64, 338, 374},
          {"F8", 65, 377, 413},
          {"F9", 66, 442, 478},
          {"F10", 67, 481, 517},
          {"F11", 68, 520, 556},
          {"F12", 69, 559, 595},
          {"Print", 70, 616, 652},
          {"Scroll Lock", 71, 655, 691},
          {"Pause", 72, 694, 730}});
  AddRow(t, 76, {{"~", 53, 0, 36},       {"1", 30, 39, 75},         {"2", 31, 78, 114},    {"3", 32, 117, 153},
                 {"4", 33, 156, 192},    {"5", 34, 195, 231},       {"6", 35, 234, 270},   {"7", 36, 273, 309},
                 {"8", 37, 312, 348},    {"9", 38, 351, 387},       {"0", 39, 390, 426},   {"-", 45, 429, 465},
                 {"=", 46, 468, 504},    {"Back", 42, 507, 595},    {"Ins", 73, 616, 652}, {"Home", 74, 655, 691},
                 {"PgUp", 75, 694, 730}, {"NumLock", 83, 750, 786}, {"/", 84, 789, 825},   {"*", 85, 828, 864},
                 {"-", 86, 867, 903}});
  AddRow(t, 109, {{"Tab", 43, 0, 75},      {"Q", 20, 78, 114},   {"W", 26, 117, 153},   {"E", 8, 156, 192},
                  {"R", 21, 195, 231},     {"T", 23, 234, 270},  {"Y", 28, 273, 309},   {"U", 24, 312, 348},
                  {"I", 12, 351, 387},     {"O", 18, 390, 426},  {"P", 19, 429, 465},   {"[", 47, 468, 503},
                  {"]", 48, 507, 542},     {"\\", 49, 546, 595}, {"Del", 76, 616, 652}, {"End", 77, 655, 691},
                  {"PgDn", 78, 694, 730},  {"7", 95, 750, 786},  {"8", 96, 789, 825},   {"9", 97, 828, 864},
                  {"+", 87, 867, 903, 170}});
  AddRow(t, 142,
         {{"Caps", 57, 0, 85},
          {"A", 4, 88, 124},
          {"S", 22, 127, 163},
          {"D", 7, 166, 202},
          {"F", 9, 205, 241},
          {"G", 10, 244, 280},
          {"H", 11, 283, 319},
          {"J", 13, 322, 358},
          {"K", 14, 361, 397},
          {"L", 15, 400, 436},
          {";", 51, 439, 475},
          {"'", 52, 478, 514},
          {"Enter", 40, 517, 595},
          {"4", 92, 750, 786},
          {"5", 93, 789, 825},
          {"6", 94, 828, 864}});
  AddRow(t, 175,
         {{"Shift", 225, 0, 101},
          {"Z", 29, 104, 140},
          {"X", 27, 143, 179},
          {"C", 6, 182, 218},
          {"V", 25, 221, 257},
          {"B", 5, 260, 296},
          {"N", 17, 299, 335},
          {"M", 16, 338, 374},
          {",<", 54, 377, 413},
          {".>", 55, 416, 452},
          {"/?", 56, 455, 491},
          {"Shift", 229, 494, 595},
          {"Up", 82, 655, 691},
          {"1", 89, 750, 786},
          {"2", 90, 789, 825},
          {"3", 91, 828, 864},
          {"Enter", 88, 867, 903, 236}});
  AddRow(t, 208,
         {{"Ctrl", 224, 0, 50},
          {"Win", 227, 53, 103},
          {"Alt", 226, 106, 156},
          {"Space", 44, 159, 383},
          {"Alt", 230, 386, 436},
          {"Win", 231, 439, 489},
          {"App", 101, 492, 542},
          {"Ctrl", 228, 545, 595},
          {"Left", 80, 616, 652},
          {"Down", 81, 655, 691},
          {"Right", 79, 694, 730},
          {"0", 98, 750, 786},
          {".", 99, 789, 864}});
  return t;
}

}  // namespace

const std::vector<KeyFuncSpec>& KeyFuncTable() {
  static const std::vector<KeyFuncSpec> table = BuildTable();
  return table;
}

KeyFuncControl::KeyFuncControl(int visible) : MPanel(visible) {}

KeyFuncControl::~KeyFuncControl() { ClearItems(); }

void KeyFuncControl::InitItemInfo() {
  ClearItems();
  std::vector<KeyFuncItem*> items;
  for (const KeyFuncSpec& spec : KeyFuncTable()) {
    auto* item = new KeyFuncItem;
    item->text = spec.label ? spec.label : "";
    item->itemData = spec.code;
    item->rect = spec.rect;
    if (spec.icon) item->icon = MImage::FromFile(Manager::SkinPath(spec.icon));
    items.push_back(item);
  }
  std::lock_guard lock(m_itemLock);
  m_items = std::move(items);
}

void KeyFuncControl::ClearItems() {
  std::lock_guard lock(m_itemLock);
  for (KeyFuncItem* item : m_items) delete item;
  m_items.clear();
  m_hover = m_selected = m_checked = m_tooltipIndex = -1;
}

int KeyFuncControl::GetItemCount() {
  std::lock_guard lock(m_itemLock);
  return static_cast<int>(m_items.size());
}

void KeyFuncControl::SetItemDesc(int code, const CString& text) {
  std::lock_guard lock(m_itemLock);
  for (KeyFuncItem* item : m_items) {
    if (item->itemData == code) {
      item->text = text;
      return;
    }
  }
}

void KeyFuncControl::SetItemCheckByItemData(int code, int value1, int value2) {
  {
    std::lock_guard lock(m_itemLock);
    m_checked = -1;
    if (code != 0) {
      for (std::size_t i = 0; i < m_items.size(); ++i) {
        const KeyFuncItem& item = *m_items[i];
        if (item.itemData == code && item.value1 == value1 && item.value2 == value2) {
          m_checked = static_cast<int>(i);
          break;
        }
      }
    }
    m_selected = -1;
  }
  UpdateControl(1, 0);
}

bool KeyFuncControl::GetCurItemData(int&, int& code, int& value1, int& value2, CString& text) {
  std::lock_guard lock(m_itemLock);
  if (m_selected < 0 || m_selected >= static_cast<int>(m_items.size())) return false;
  const KeyFuncItem& item = *m_items[m_selected];
  code = item.itemData;
  value1 = item.value1;
  value2 = item.value2;
  text = item.text;
  return true;
}

int KeyFuncControl::ItemState(int index) const {
  if (index < 0) return 0;
  if (index == m_checked || index == m_selected) return 2;
  return index == m_hover ? 1 : 0;
}

CRect KeyFuncControl::ScreenRect(const KeyFuncItem& item) {
  CRect r = item.rect;
  r.OffsetRect(m_rect.left, m_rect.top - GetScrollOffset().y);
  return r;
}

CRect KeyFuncControl::ItemScreenRect(int index) {
  std::lock_guard lock(m_itemLock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return {};
  return ScreenRect(*m_items[index]);
}

int KeyFuncControl::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const int before = m_hover;
  const bool inside = m_rect.PtInRect(point);
  if (inside) {
    std::lock_guard lock(m_itemLock);
    if (m_hover >= 0 && m_hover < static_cast<int>(m_items.size())) {
      const KeyFuncItem& item = *m_items[m_hover];
      CRect r = ScreenRect(item);
      if (r.PtInRect(point)) {
        if (m_manager) m_manager->SetCursor(IDC_HAND);
        if (item.itemData > kLastKeyboardFuncCode && !item.text.empty() && m_tooltipIndex != m_hover && m_manager) {
          m_manager->SetTooltip(item.text, r);
          m_manager->SetTooltipOwner(m_id);
          m_tooltipIndex = m_hover;
        }
        return 1;
      }
    }
    m_hover = -1;
    m_tooltipIndex = -1;
    if (m_manager) {
      m_manager->SetCursor(IDC_ARROW);
      m_manager->ClearTooltip();
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      if (ScreenRect(*m_items[i]).PtInRect(point)) {
        m_hover = static_cast<int>(i);
        break;
      }
    }
  } else {
    if (m_manager) {
      m_manager->SetCursor(IDC_ARROW);
      if (m_manager->GetTooltipOwner() == m_id) {
        m_manager->ClearTooltip();
        m_tooltipIndex = -1;
      }
    }
    m_hover = -1;
  }
  if (m_hover != before && m_visible) UpdateControl(1, 0);
  return inside ? 1 : 0;
}

int KeyFuncControl::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const bool inside = m_rect.PtInRect(point);
  if (inside) {
    m_selected = m_hover;
    SendMessageW(NOTIFY_LBUTTONDOWN, static_cast<WPARAM>(static_cast<intptr_t>(m_hover)), 0);
  }
  UpdateControl(1, 0);
  return inside ? 1 : 0;
}

int KeyFuncControl::OnControlScroll(int amount, UINT direction, CPoint point) {
  MPanel::OnControlScroll(amount, direction, point);
  return 1;  // the wheel never reaches what lies below
}

void KeyFuncControl::Render(cairo_t* cr) {
  FontSpec font;
  font.family = PaintManager::ResolveDefaultFace();
  font.sizePx = m_fontSize;
  TextFormat centred;
  centred.hAlign = ALIGN_CENTER;
  centred.vAlign = VALIGN_CENTER;
  const CPoint scroll = GetScrollOffset();
  std::lock_guard lock(m_itemLock);
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const KeyFuncItem& item = *m_items[i];
    CRect r = item.rect;
    r.OffsetRect(0, -scroll.y);
    const int state = ItemState(static_cast<int>(i));
    if (m_image && m_image->image && m_image->frameWidth > 0) {
      CRect src(state * m_image->frameWidth, 0, (state + 1) * m_image->frameWidth, m_image->height);
      if (r.Width() <= kStretchWidth) {
        MRender::DrawImage(cr, m_image->image.get(), r, src.left, 0, src.Width(), src.Height());
      } else {
        MRender::DrawImageFrame(cr, m_image->image.get(), r, src.left, 0, src.Width(), src.Height(), kNineGridCorner);
      }
    }
    if (item.icon) {
      int x = r.left + (r.Width() - kIconSize) / 2, y = r.top + (r.Height() - kIconSize) / 2;
      MRender::DrawImage(cr, item.icon.get(), CRect(x, y, x + kIconSize, y + kIconSize), 0, 0, item.icon->GetWidth(),
                         item.icon->GetHeight());
    } else if (!item.text.empty()) {
      MRender::DrawString(cr, item.text, font, m_textColor, r, centred);
    }
  }
}

void KeyFuncControl::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    Render(cr);
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
