// MTabCtrl: tab layout, selection and page switching, hover and tooltips, and drawing of the strip.
#include "lumoui/MTabCtrl.h"

#include <cstring>

#include "lumoui/ControlFactory.h"
#include "lumoui/Manager.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MTabCtrl, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MTabCtrl(a.title, a.visible, a.enabled); })

namespace {

// Sizes used while the program has not set them.
constexpr int kDefaultTabWidth = 80;
constexpr int kDefaultStripHeight = 30;
constexpr Color kCaptionNormal{0xFFFFFFFF};
constexpr Color kCaptionActive{0xFFFF0000};

}  // namespace

MTabCtrl::MTabCtrl(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
}

MTabCtrl::~MTabCtrl() { StopAnimation(); }

bool MTabCtrl::IsChild(MControl* control) {
  if (!control) return false;
  for (MControl* c : GetControls()) {
    if (c == control) return true;
  }
  return false;
}

int MTabCtrl::InsertItem(UINT id, const char* text, const char* image, MControl* page, int count, int width) {
  auto tab = std::make_unique<Tab>();
  TabItemInfo& info = tab->info;
  info.visible = 1;
  info.id = id;
  info.text = text ? text : "";
  info.stateCount = count == -1 || count <= 0 ? 3 : count;
  if (image && *image) tab->image = MImage::FromFile(Manager::SkinPath(image));
  if (tab->image) {
    info.image = tab->image.get();
    info.frameWidth = tab->image->GetWidth() / info.stateCount;
    info.imageHeight = tab->image->GetHeight();
  }
  info.width = width > 0 ? width : info.frameWidth;
  info.page = page;
  tab->ownsPage = IsChild(page);
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    m_tabs.push_back(std::move(tab));
  }
  RefreshItems();
  return 1;
}

void MTabCtrl::DeleteItem(int index) {
  std::unique_ptr<Tab> gone;
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_tabs.size())) return;
    gone = std::move(m_tabs[index]);
    m_tabs.erase(m_tabs.begin() + index);
    // The selected tab stays selected when a tab before it goes.
    if (index < m_selected) --m_selected;
    if (index < m_previous) --m_previous;
    m_hover = -1;
    m_tooltipIndex = -1;
  }
  StopAnimation();
  if (gone->ownsPage) RemoveControl(gone->info.page);
  RefreshItems();
}

int MTabCtrl::GetItemCount() {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  return static_cast<int>(m_tabs.size());
}

TabItemInfo* MTabCtrl::GetItemInfo(int index) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  return index >= 0 && index < static_cast<int>(m_tabs.size()) ? &m_tabs[index]->info : nullptr;
}

int MTabCtrl::GetItemID(int index) {
  TabItemInfo* info = GetItemInfo(index);
  return info ? static_cast<int>(info->id) : 0;
}

int MTabCtrl::SetItemText(int index, const CString& text) {
  TabItemInfo* info = GetItemInfo(index);
  if (!info) return 0;
  info->text = text;
  return 1;
}

void MTabCtrl::SetItemVisible(int index, int visible) {
  TabItemInfo* info = GetItemInfo(index);
  if (!info) return;
  info->visible = visible ? 1 : 0;
  RefreshItems();
}

int MTabCtrl::GetItemVisible(int index) {
  TabItemInfo* info = GetItemInfo(index);
  return info ? info->visible : 0;
}

void MTabCtrl::ShowPages() {
  std::vector<MControl*> hide;
  MControl* show = nullptr;
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
      MControl* page = m_tabs[i]->info.page;
      if (!page) continue;
      if (i == m_selected) {
        show = page;
      } else {
        hide.push_back(page);
      }
    }
  }
  // Hidden first, so that a page shared by two tabs ends up shown.
  for (MControl* page : hide) page->SetVisible(0);
  if (show) show->SetVisible(m_visible);
}

int MTabCtrl::SetSelectItem(int index) {
  int previous = m_selected;
  if (index == m_selected || index < 0 || index >= GetItemCount()) return previous;
  m_previous = m_selected;
  m_selected = index;
  m_hover = -1;
  // Reported before the pages switch: the parent still sees the old page.
  SendMessageW(NOTIFY_CLICK, static_cast<WPARAM>(index), 0);
  ShowPages();
  StopAnimation();
  if (m_animate && m_manager && OwnPage(m_previous) && OwnPage(m_selected)) {
    m_animateX = m_animateY = 0;
    SetRunTimer(1);
    m_animating = m_manager->SetTimer(this, kAnimateTimer, kAnimatePeriodMs) != 0;
  }
  UpdateControl(1, 0);
  return previous;
}

MControl* MTabCtrl::OwnPage(int index) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  if (index < 0 || index >= static_cast<int>(m_tabs.size()) || !m_tabs[index]->ownsPage) return nullptr;
  return m_tabs[index]->info.page;
}

void MTabCtrl::StopAnimation() {
  if (!m_animating) return;
  m_animating = false;
  if (m_manager) m_manager->KillTimer(this, kAnimateTimer);
}

int MTabCtrl::OnControlTimer() {
  if (!m_animating) return 0;
  bool vertical = m_tabType == TAB_TYPE_VERTICAL;
  int extent = vertical ? m_rect.Height() : m_rect.Width();
  int step = std::max(1, extent / std::max(1, m_animateSteps));
  int& offset = vertical ? m_animateY : m_animateX;
  offset = std::min(extent, offset + step);
  if (offset >= extent) StopAnimation();
  if (m_updateRect.IsRectEmpty()) {
    UpdateControl(1, 0);
  } else {
    UpdateControl(m_updateRect, 1, 0);
  }
  return 1;
}

void MTabCtrl::DrawSubControls(MCanvas& dc, CRect clip) {
  MControl* oldPage = m_animating ? OwnPage(m_previous) : nullptr;
  MControl* newPage = m_animating ? OwnPage(m_selected) : nullptr;
  if (!oldPage || !newPage || oldPage == newPage) {
    MControlFont::DrawSubControls(dc, clip);
    return;
  }
  for (MControl* c : GetControls()) {
    if (c != oldPage && c != newPage && c->IsVisible()) c->Draw(dc, clip);
  }
  // The old page slides out and the new one in, side by side, inside the page area.
  bool vertical = m_tabType == TAB_TYPE_VERTICAL;
  bool forward = m_selected > m_previous;
  int extent = vertical ? m_rect.Height() : m_rect.Width();
  int offset = vertical ? m_animateY : m_animateX;
  int oldShift = forward ? -offset : offset;
  int newShift = forward ? extent - offset : offset - extent;
  CRect strip = StripRect(), area = m_rect;
  if (vertical) {
    area.left = strip.right;
  } else {
    area.top = strip.bottom;
  }
  cairo_t* cr = dc.Cr();
  for (auto [page, shift] : {std::pair{oldPage, oldShift}, std::pair{newPage, newShift}}) {
    int dx = vertical ? 0 : shift, dy = vertical ? shift : 0;
    CRect shifted = clip;
    shifted.OffsetRect(-dx, -dy);
    cairo_save(cr);
    cairo_rectangle(cr, area.left, area.top, area.Width(), area.Height());
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    // The old page is hidden already; it is drawn as it was for the length of the slide.
    int visible = page->IsVisible();
    page->SetControlVisible(1);
    page->Draw(dc, shifted);
    page->SetControlVisible(visible);
    cairo_restore(cr);
  }
}

void MTabCtrl::SetItemWidth(int preferred, int minimum, int relayout) {
  m_itemWidthPreferred = preferred;
  m_itemWidthMinimum = minimum;
  int count = GetItemCount(), width = preferred;
  if (count > 0 && minimum > 0) {
    int available = (m_rect.Width() - m_padLeft - m_padRight) / count;
    width = available >= preferred ? preferred : available < minimum ? minimum : available;
  }
  if (width != m_itemWidth) {
    m_itemWidth = width;
    if (relayout == 1) RefreshItems();
  }
}

void MTabCtrl::SetItemHeight(int preferred, int minimum, int relayout) {
  m_itemHeightPreferred = preferred;
  m_itemHeightMinimum = minimum;
  int count = GetItemCount(), height = preferred;
  if (count > 0 && minimum > 0) {
    int available = (m_rect.Height() - m_padTop - m_padBottom) / count;
    height = available >= preferred ? preferred : available < minimum ? minimum : available;
  }
  if (height != m_itemHeight) {
    m_itemHeight = height;
    if (relayout == 1) RefreshItems();
  }
}

void MTabCtrl::RefreshItems() {
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    int x = m_rect.left + m_padLeft, y = m_rect.top + m_padTop;
    m_separators.assign(m_tabs.size(), CRect());
    int lastVisible = -1;
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
      TabItemInfo& info = m_tabs[i]->info;
      if (!info.visible) {
        info.rect = CRect();
        info.buttonRect = CRect();
        continue;
      }
      lastVisible = i;
      bool following = false;
      for (size_t j = i + 1; j < m_tabs.size(); ++j) following = following || m_tabs[j]->info.visible;
      if (m_tabType == TAB_TYPE_VERTICAL) {
        if (m_stripWidth == 0) m_stripWidth = info.width > 0 ? info.width : kDefaultTabWidth;
        int h = m_stripHeight > 0 ? m_stripHeight : m_itemHeight > 0 ? m_itemHeight : info.imageHeight;
        if (h <= 0) h = kDefaultStripHeight;
        info.rect = CRect(x, y, x + m_stripWidth, y + h);
        y += h + 1;
        if (m_separatorImage && following) {
          m_separators[i] = CRect(x, y, x + m_separatorSize.cx, y + m_separatorSize.cy);
          y += m_separatorSize.cy;
        }
      } else {
        int w = m_itemWidth > 0 ? m_itemWidth : info.width > 0 ? info.width : kDefaultTabWidth;
        int h = m_stripHeight > 0 ? m_stripHeight : std::max(info.imageHeight, kDefaultStripHeight);
        info.rect = CRect(x, y, x + w, y + h);
        x += w;
        if (m_separatorImage && following) {
          m_separators[i] = CRect(x, y, x + m_separatorSize.cx, y + m_separatorSize.cy);
          x += m_separatorSize.cx;
        }
      }
      if (m_buttonImage) {
        int right = info.rect.right - m_rect.left - m_buttonRight, top = info.rect.top - m_rect.top + m_buttonTop;
        info.buttonRect = CRect(right - m_buttonSize.cx, top, right, top + m_buttonSize.cy);
      }
    }
    if (m_selected >= static_cast<int>(m_tabs.size())) m_selected = lastVisible;
    if (m_hover >= static_cast<int>(m_tabs.size())) m_hover = -1;
  }
  ShowPages();
  UpdateControl(1, 0);
}

MControl* MTabCtrl::CreatePanel(const char* cls, UINT id, CRect rect) {
  if (!cls || std::strcmp(cls, "MTabLayout") != 0) return nullptr;
  MControl* page = ControlFactory::Create(FACTORY_PANEL, this, m_manager, cls, id, rect, "", 1, 1);
  if (page) AddControl(page);
  return page;
}

int MTabCtrl::PtInTabButton(CPoint point, TabItemInfo& info) {
  if (!m_buttonImage || info.buttonRect.IsRectEmpty()) return 0;
  return info.buttonRect.PtInRect(CPoint(point.x - m_rect.left, point.y - m_rect.top)) ? 1 : 0;
}

void MTabCtrl::SetTabTooltip(int index, const CString& text) {
  TabItemInfo* info = GetItemInfo(index);
  if (!info || !m_manager) return;
  m_manager->SetTooltip(text, info->rect);
  m_manager->SetTooltipOwner(m_id);
}

int MTabCtrl::SetTabButtonImage(const char* file) {
  if (!file) return 0;
  auto image = MImage::FromFile(Manager::SkinPath(file));
  if (!image) return 0;
  m_buttonSize = CSize(image->GetWidth() / 3, image->GetHeight());
  m_buttonImage = std::move(image);
  RefreshItems();
  return 1;
}

CRect MTabCtrl::StripRect() const {
  CRect strip = m_rect;
  if (m_tabType == TAB_TYPE_VERTICAL) {
    strip.right = std::min(m_rect.right, m_rect.left + m_padLeft + m_stripWidth);
  } else {
    int h = m_stripHeight;
    for (const auto& t : m_tabs) h = std::max(h, t->info.rect.Height());
    strip.bottom = std::min(m_rect.bottom, m_rect.top + m_padTop + h);
  }
  return strip;
}

int MTabCtrl::TabAt(CPoint point) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
    const TabItemInfo& info = m_tabs[i]->info;
    if (info.visible && info.rect.PtInRect(point)) return i;
  }
  return -1;
}

void MTabCtrl::SetControlRect(CRect rect) {
  m_rect = rect;
  RefreshItems();
}

void MTabCtrl::SetControlVisible(int visible) {
  m_visible = visible;
  // The pages follow the tab control: all hidden with it, the selected one shown with it.
  ShowPages();
}

int MTabCtrl::OnCheckMouseResponse(UINT, CPoint point) {
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  if (!StripRect().PtInRect(point)) return 1;
  return TabAt(point) >= 0 ? 1 : 0;
}

int MTabCtrl::OnControlMouseMove(UINT, CPoint point) {
  bool changed = false;
  bool inside = m_rect.PtInRect(point);
  std::lock_guard<std::recursive_mutex> l(m_itemLock);
  if (!inside) {
    changed = m_hover != -1;
    m_hover = -1;
    m_tooltipIndex = -1;
    if (m_manager && m_manager->GetTooltipOwner() == m_id) m_manager->ClearTooltip();
  } else if (m_hover >= 0 && m_hover < static_cast<int>(m_tabs.size()) && m_tabs[m_hover]->info.rect.PtInRect(point)) {
    if (m_tooltipIndex != m_hover) {
      m_tooltipIndex = m_hover;
      SetTabTooltip(m_hover, m_tabs[m_hover]->info.text);
    }
  } else {
    if (m_hover != -1) {
      m_hover = -1;
      m_tooltipIndex = -1;
      if (m_manager) m_manager->ClearTooltip();
      changed = true;
    }
    int tab = TabAt(point);
    if (tab != m_hover) {
      m_hover = tab;
      changed = true;
    }
  }
  if (m_buttonImage) {
    for (auto& t : m_tabs) {
      int state = inside && PtInTabButton(point, t->info) ? 1 : 0;
      if (t->info.buttonState != 2 && state != t->info.buttonState) {
        t->info.buttonState = state;
        changed = true;
      }
    }
  }
  if (changed) UpdateControl(1, 0);
  return inside && (m_hover >= 0 || !StripRect().PtInRect(point)) ? 1 : 0;
}

int MTabCtrl::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return 0;
  m_pressed = 1;
  if (!m_buttonImage) return 1;
  int pressedTab = -1;
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
      TabItemInfo& info = m_tabs[i]->info;
      if (info.visible && PtInTabButton(point, info)) {
        info.buttonState = 2;
        pressedTab = i;
        break;
      }
    }
  }
  if (pressedTab >= 0) {
    UpdateControl(1, 0);
    SendMessageW(NOTIFY_ITEMDOWN, static_cast<WPARAM>(pressedTab), 0);
  }
  return 1;
}

int MTabCtrl::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    for (auto& t : m_tabs) {
      if (t->info.buttonState == 2) t->info.buttonState = PtInTabButton(point, t->info) ? 1 : 0;
    }
  }
  if (point.x >= 0 && point.y >= 0 && m_hover >= 0 && TabAt(point) == m_hover) SetSelectItem(m_hover);
  m_pressed = 0;
  UpdateControl(1, 0);
  return 1;
}

int MTabCtrl::OnControlScroll(int amount, UINT direction, CPoint point) {
  TabItemInfo* info = GetItemInfo(m_selected);
  if (!info || !info->page || !info->rect.PtInRect(point)) return 0;
  return info->page->OnScroll(amount, direction, point);
}

int MTabCtrl::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  TabItemInfo* info = GetItemInfo(m_selected);
  if (info && info->page && info->page->OnKeyDown(vk, repeat, modifiers)) return 1;
  return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

LRESULT MTabCtrl::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

LRESULT MTabCtrl::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  for (MControl* c : GetControls()) {
    if (LRESULT r = c->OnWindowMessage(msg, wParam, lParam)) return r;
  }
  return 0;
}

LRESULT MTabCtrl::OnControlUpdate(CRect rect, int redraw, MControl* control) {
  if (redraw && control) control->SetUpdate(0);
  InvalidateRect(&rect, 0);
  return 1;
}

// Drawing.

void MTabCtrl::DrawVertical(cairo_t* cr) {
  FontSpec font = GetFontSpec();
  font.sizePx = 13;
  TextFormat format;
  format.hAlign = ALIGN_CENTER;
  format.vAlign = VALIGN_CENTER;
  for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
    const Tab& tab = *m_tabs[i];
    const TabItemInfo& info = tab.info;
    if (!info.visible || info.rect.IsRectEmpty()) continue;
    int frame = i == m_selected ? 2 : i == m_hover ? 1 : 0;
    int w = info.rect.Width(), h = info.rect.Height();
    if (tab.image) {
      int k = std::min(frame, info.stateCount - 1);
      int x = info.rect.left + (w - info.frameWidth) / 2, y = info.rect.top + (h - info.imageHeight - 25) / 2;
      MRender::DrawImage(cr, tab.image.get(), CRect(x, y, x + info.frameWidth, y + info.imageHeight),
                         k * info.frameWidth, 0, info.frameWidth, info.imageHeight);
    }
    if (!info.text.empty()) {
      int y = info.rect.top + info.imageHeight + (h - info.imageHeight - 20) / 2 + 3;
      MRender::DrawString(cr, info.text, font, frame == 0 ? kCaptionNormal : kCaptionActive,
                          CRect(info.rect.left, y, info.rect.right, y + 20), format);
    }
  }
}

void MTabCtrl::DrawHorizontal(cairo_t* cr) {
  FontSpec font = GetFontSpec();
  TextFormat format;
  format.hAlign = ALIGN_CENTER;
  format.vAlign = VALIGN_CENTER;
  for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
    const Tab& tab = *m_tabs[i];
    const TabItemInfo& info = tab.info;
    if (!info.visible || info.rect.IsRectEmpty()) continue;
    bool hover = i == m_hover && i != m_selected;
    if (tab.image) {
      int k = hover && info.stateCount > 1 ? 1 : 0;
      int x = info.rect.left + (info.rect.Width() - info.frameWidth) / 2, y = info.rect.top + 10;
      MRender::DrawImage(cr, tab.image.get(), CRect(x, y, x + info.frameWidth, y + info.imageHeight),
                         k * info.frameWidth, 0, info.frameWidth, info.imageHeight);
    } else if (!info.text.empty()) {
      // A tab without a picture shows its caption, with a bar under the selected one.
      bool active = i == m_selected || hover;
      MRender::DrawString(cr, info.text, font, active ? kCaptionActive : kCaptionNormal, info.rect, format);
      if (i == m_selected) {
        MRender::DrawColor(cr, CRect(info.rect.left + 6, info.rect.bottom - 3, info.rect.right - 6, info.rect.bottom),
                           kCaptionActive);
      }
    }
    if (m_buttonImage && !info.buttonRect.IsRectEmpty()) {
      CRect b = info.buttonRect;
      b.OffsetRect(m_rect.left, m_rect.top);
      int k = std::clamp(info.buttonState, 0, 2);
      MRender::DrawImage(cr, m_buttonImage.get(), b, k * m_buttonSize.cx, 0, m_buttonSize.cx, m_buttonSize.cy);
    }
  }
}

void MTabCtrl::DrawControl(MCanvas& dc, CRect) {
  m_update = 1;
  cairo_t* cr = dc.Cr();
  cairo_save(cr);
  cairo_rectangle(cr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
  cairo_clip(cr);
  {
    std::lock_guard<std::recursive_mutex> l(m_itemLock);
    if (m_tabType == TAB_TYPE_VERTICAL) {
      DrawVertical(cr);
    } else {
      DrawHorizontal(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace LumoUI
