// MTabCtrl: a strip of tabs that shows one page at a time.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "lumoui/MControlFont.h"

namespace LumoUI {

enum TAB_TYPE { TAB_TYPE_HORIZONTAL = 0, TAB_TYPE_VERTICAL = 1 };

// One tab, as the program reads and writes it through GetItemInfo.
struct TabItemInfo {
  int visible = 1;
  MImage* image = nullptr;  // the tab's state strip, owned by the tab control
  int frameWidth = 0;       // strip width / state count
  int imageHeight = 0;
  int stateCount = 3;
  CRect rect;  // window coordinates, set by the layout
  CString text;
  UINT id = 0;
  CRect buttonRect;  // relative to the control; only with a tab-button image
  int buttonState = 0;
  int reserved = 0;
  MControl* page = nullptr;  // shown while this tab is selected
  int width = 0;             // the width given at insertion (the frame width when 0)
};

// The strip lies along the top (horizontal) or the left (vertical) of the control; the rest of the
// control is the page area. Pages are any controls; those made by CreatePanel are children of the
// tab control (drawn, fed input and deleted by it). A release on a tab selects it. Reports to its
// parent: NOTIFY_CLICK (wParam = the new tab) on every selection change, before the pages switch;
// NOTIFY_ITEMDOWN (wParam = the tab) on a press on a tab's button; and, unchanged, every
// notification of its child pages.
//
// Threads: window thread. The item lock guards the tabs against the painter.
class MTabCtrl : public MControlFont {
 public:
  MTabCtrl(const char* title, int visible, int enabled);
  ~MTabCtrl() override;

  // Appends a tab with a state strip of `count` frames (-1 means 3) loaded from the skin folder (a
  // missing image leaves the tab without one) and lays out. `width` 0 takes the frame width. 1.
  int InsertItem(UINT id, const char* text, const char* image, MControl* page, int count, int width);
  // Removes a tab; a page made by CreatePanel goes with it. Nothing for an index out of range.
  void DeleteItem(int index);
  int GetItemCount();
  // The record of a tab, or null for an index out of range.
  TabItemInfo* GetItemInfo(int index);
  // The tab's id, 0 for an index out of range.
  int GetItemID(int index);
  // Stores a caption (no repaint); 0 for an index out of range.
  int SetItemText(int index, const CString& text);
  // Shows or hides a tab by position and lays out; an index out of range is ignored.
  void SetItemVisible(int index, int visible);
  // 0 for an index out of range.
  int GetItemVisible(int index);
  // Selects a tab: reports NOTIFY_CLICK, then shows its page and hides the others. Nothing for the
  // current tab or an index out of range. Returns the tab selected before.
  int SetSelectItem(int index);
  int GetSelectItem() const { return m_selected; }
  int GetHoverItem() const { return m_hover; }
  void SetTabCtrlWidth(int width) { m_stripWidth = width; }
  void SetTabCtrlHeight(int height) { m_stripHeight = height; }
  int GetCtrlWidth() const { return m_stripWidth; }
  int GetCtrlHeight() const { return m_stripHeight; }
  // Item size from a preferred and a minimum value and the room the strip has; lays out when it
  // changed and `relayout` is 1.
  void SetItemWidth(int preferred, int minimum, int relayout);
  void SetItemHeight(int preferred, int minimum, int relayout);
  int GetItemWidth() const { return m_itemWidth; }
  int GetItemHeight() const { return m_itemHeight; }
  void SetLeftRightPading(int left, int right) {
    m_padLeft = left;
    m_padRight = right;
  }
  void SetTopBottomPading(int top, int bottom) {
    m_padTop = top;
    m_padBottom = bottom;
  }
  // Lays the tabs out now.
  void RefreshItems();
  void SetTabType(TAB_TYPE type) { m_tabType = type; }
  // With 1, a change between two pages made by CreatePanel slides the new page in over ten ticks of
  // 30 ms (along the strip's direction).
  void EnableAnimateChangeTab(int enable) { m_animate = enable; }
  bool IsAnimating() const { return m_animating; }
  void SetUpdataRect(CRect rect) { m_updateRect = rect; }
  // Creates a child page; only "MTabLayout" is accepted (null otherwise).
  MControl* CreatePanel(const char* cls, UINT id, CRect rect);
  // Whether the point lies in the tab's button rectangle (relative to the control).
  int PtInTabButton(CPoint point, TabItemInfo& info);
  void SetTabTooltip(int index, const CString& text);
  void ClearTabTooltip() {}
  // The tab-button strip (3 frames: normal, hover, pressed), loaded from the skin folder; 0 when it
  // cannot be loaded.
  int SetTabButtonImage(const char* file);

  // Overrides.
  void DrawControl(MCanvas& dc, CRect clip) override;
  void DrawSubControls(MCanvas& dc, CRect clip) override;
  int OnControlTimer() override;
  int OnCheckMouseResponse(UINT flags, CPoint point) override;
  void SetControlRect(CRect rect) override;
  void SetControlVisible(int visible) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlScroll(int amount, UINT direction, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  // Raw window messages (typed characters, ...) are offered to the child pages.
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnControlUpdate(CRect rect, int redraw, MControl* control) override;

  // Public as the program sets it directly.
  TAB_TYPE m_tabType = TAB_TYPE_HORIZONTAL;

 protected:
  struct Tab {
    TabItemInfo info;
    std::unique_ptr<MImage> image;
    bool ownsPage = false;  // made by CreatePanel: a child of this control
  };
  // The strip: the control's rectangle cut to the strip height (or width for a vertical strip).
  CRect StripRect() const;
  int TabAt(CPoint point);
  void ShowPages();
  bool IsChild(MControl* control);
  void DrawHorizontal(cairo_t* cr);
  void StopAnimation();
  // The page of a tab when the tab control made it, else null.
  MControl* OwnPage(int index);
  void DrawVertical(cairo_t* cr);

  std::vector<std::unique_ptr<Tab>> m_tabs;
  std::recursive_mutex m_itemLock;
  std::vector<CRect> m_separators;
  std::unique_ptr<MImage> m_separatorImage;
  CSize m_separatorSize;
  std::unique_ptr<MImage> m_buttonImage;
  CSize m_buttonSize;
  int m_stripWidth = 0;
  int m_stripHeight = 0;
  int m_itemWidthPreferred = 0;
  int m_itemWidthMinimum = 0;
  int m_itemWidth = 0;
  int m_itemHeightPreferred = 0;
  int m_itemHeightMinimum = 0;
  int m_itemHeight = 0;
  int m_tooltipIndex = -1;
  int m_hover = -1;
  int m_selected = -1;
  int m_previous = -1;
  int m_animate = 0;
  int m_animateSteps = 10;
  int m_animateX = 0;
  int m_animateY = 0;
  int m_padLeft = 0;
  int m_padRight = 0;
  int m_padTop = 0;
  int m_padBottom = 0;
  // Where a tab's button sits: this far from the tab's right and top edges.
  int m_buttonRight = 4;
  int m_buttonTop = 4;
  CRect m_updateRect;
  int m_pressed = 0;
  bool m_animating = false;
  static constexpr UINT kAnimateTimer = 100;
  static constexpr UINT kAnimatePeriodMs = 30;
};

}  // namespace LumoUI
