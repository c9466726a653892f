// MPopupWnd: a skinned pop-up window that holds controls and closes as soon as it loses the input.
#pragma once

#include "lumoui/MDialog.h"

namespace LumoUI {

// A dialog shown as a pop-up: no caption or frame, a tool window, and while shown it takes the
// pointer and keys of the process. A press outside it, Escape or the loss of the activation close
// it (WM_CLOSE is posted). Subclasses build their controls in InitUI and receive notifications in
// OnMessage; SendMessageToParent reports to the parent object. Window thread only.
class MPopupWnd : public MDialog {
 public:
  MPopupWnd();
  ~MPopupWnd() override;

  // MDialog hooks.
  int OnInitDialog() override;
  LRESULT OnCreate(void* createStruct) override;
  LRESULT OnNcActivate(int active) override;
  LRESULT OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  const char* GetClassNameW() const override;

  // The object notified by SendMessageToParent (null: none).
  void SetParent(MObject* parent) { m_parentObject = parent; }
  MObject* GetParent() const { return m_parentObject; }
  // Calls the parent object's OnBaseMessage with id 0; returns its answer, 0 without a parent.
  LRESULT SendMessageToParent(UINT code, WPARAM wParam, LPARAM lParam);
  // Translucency: a whole-window alpha below 255 wins; otherwise a key colour other than 0xFFFFFF
  // makes the pixels of that colour transparent. Applied at once when the window exists.
  void SetBackTranslucent(COLORREF key, int alpha);
  void SetupBackTranslucent();
  COLORREF GetColorKey() const { return m_colourKey; }
  int GetWindowAlpha() const { return m_windowAlpha; }

 protected:
  MObject* m_parentObject = nullptr;
};

}  // namespace LumoUI
