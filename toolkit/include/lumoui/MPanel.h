// MPanel: a container control with its own child factory, two scroll bars and a content extent.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CScrollVertical;
class CScrollHorizontal;

class MPanel : public MControlFont {
 public:
  explicit MPanel(int visible = 1);
  ~MPanel() override;

  // Virtual operations appended to MControlFont's, in table order.
  // Creates a child area by class name (panel factory); null for an unknown name.
  virtual MControl* CreateArea(const char* cls, UINT id, CRect rect, const char* title, int visible, int enabled);
  // The factory itself: kind 0 area, 1 control, with `parent` receiving the notifications.
  virtual MControl* CreateControl(UINT kind, MObject* parent, const char* cls, UINT id, CRect rect, const char* title,
                                  int visible, int enabled);
  virtual MControl* CreateControl(const char* cls, UINT id, CRect rect, const char* title, int visible, int enabled);
  virtual int OnControlKeyUp(UINT vk, UINT repeat, UINT modifiers);

  // Overrides.
  void InitControl(PaintManager* manager) override;
  void DrawControl(MCanvas& dc, CRect clip) override;
  void DrawSubControls(MCanvas& dc, CRect clip) override;
  int OnMousePointChange(CPoint& point) override;
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void SetControlRect(CRect rect) override;
  void SetControlEnabled(int enabled) override;
  int OnControlScroll(int amount, UINT direction, CPoint point) override;
  // Children's notifications go on unchanged to the panel's parent.
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnControlUpdate(CRect rect, int redraw, MControl* control) override;

  void SetEnableScroll(int enable) { m_enableScroll = enable; }
  int GetEnableScroll() const { return m_enableScroll; }
  void SetVirtualHeight(int h);
  void SetVirtualWidth(int w);
  int GetVirtualHeight() const { return m_virtualHeight; }
  int GetVirtualWidth() const { return m_virtualWidth; }
  CScrollVertical* GetScrollVertical() const { return m_vScroll; }
  CScrollHorizontal* GetScrollHorizontal() const { return m_hScroll; }
  // The current offset of the content (how far it is scrolled), 0 when it fits.
  CPoint GetScrollOffset();
  int IsInitialised() const { return m_initialised; }

  static constexpr int kScrollThickness = 7;

 protected:
  bool ContentFits() const;
  void UpdateScrollBars();

  int m_initialised = 0;
  int m_enableScroll = 1;
  int m_virtualHeight = 0;
  int m_virtualWidth = 0;
  CScrollVertical* m_vScroll = nullptr;    // child id 1, owned through the controls list
  CScrollHorizontal* m_hScroll = nullptr;  // child id 2
  int m_scrollThickness = kScrollThickness;
};

}  // namespace LumoUI
