// MShadow: the soft drop shadow a window casts: a click-through window that follows its parent.
#pragma once

#include <memory>

#include "lumoui/MImage.h"
#include "lumoui/MWindow.h"

namespace LumoUI {

class PaintManager;

// The shadow window sits around its parent window, clear where the parent is and letting clicks
// through, moved, sized, shown and hidden with it by the parent's paint manager. Its picture is computed from the
// parent's rectangle with the size (how far it spreads, -35 … 35), sharpness (softness of the edge, 0 … 35), darkness
// (alpha, 0 … 255), offset (-35 … 35 each) and colour, or drawn from a nine-grid image. Setters
// return 1 when they took the value and 0 (changing nothing) when it is out of range.
// Window thread only.
class MShadow : public MWindow {
 public:
  MShadow();
  ~MShadow() override;

  // Attaches to the window of `manager` (which then moves the shadow with it) and makes the hidden
  // shadow window. Returns 1, or 0 without a manager window.
  int Create(PaintManager* manager);
  // Shows the shadow (when not disabled, and only where a compositor blends it) or hides it.
  void ShowShadow(int show);
  int IsShowShadow() const { return m_shown; }
  void DisableShadow(int disable);
  int IsDisableShadow() const { return m_disabled; }
  int SetSize(int size);
  int SetSharpness(int sharpness);
  int SetDarkness(int darkness);
  int SetPosition(int x, int y);
  void SetColor(COLORREF colour);
  // A nine-grid image drawn instead of the computed shadow, with `corner` its frame margins.
  int SetImage(const CString& file);
  int SetImage(UINT resourceId, const CString& type);
  void SetShadowCorner(CRect corner);
  // Copies every setting (not the window) from `other`.
  void CopyShadow(const MShadow& other);
  int GetSize() const { return m_size; }
  int GetSharpness() const { return m_sharpness; }
  int GetDarkness() const { return m_darkness; }
  CPoint GetOffset() const { return {m_offsetX, m_offsetY}; }
  // The screen rectangle the shadow takes for a parent at `parent`.
  CRect ShadowRect(CRect parent) const;
  // The parent moved, resized, showed or hid: follow it.
  void Follow();

  const char* GetWindowClassName() const override;
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Draw(cairo_t* cr, int width, int height);
  void DrawComputed(cairo_t* cr, int width, int height);
  void Redraw();

  HWND m_parentWnd = nullptr;
  int m_darkness = 150;
  int m_sharpness = 5;
  int m_size = 0;
  int m_offsetX = 5;
  int m_offsetY = 5;
  COLORREF m_colour = 0;
  std::unique_ptr<MImage> m_image;
  CRect m_corner;
  int m_shown = 0;
  int m_disabled = 0;
};

}  // namespace LumoUI
