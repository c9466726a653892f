// Tooltip: the tip of the control under the pointer, waiting for the hover time or on screen.
#pragma once

#include "lumoui/Types.h"

namespace LumoUI {

class WindowHandle;

class Tooltip {
 public:
  // Window thread. `pointer` is the last pointer position in client pixels.
  // Shows `text` at once when a tip is already on screen (moving between tipped controls),
  // else arms the hover timer. Empty text clears.
  void Set(WindowHandle* window, const CString& text, CPoint pointer);
  // Drops the pending tip and hides the one on screen.
  void Clear(WindowHandle* window);
  // The hover time passed: shows the pending tip, if any.
  void OnHoverTimer(WindowHandle& window, CPoint pointer);

  // Id of the control the tip belongs to, 0 for none.
  UINT Owner() const { return m_owner; }
  void SetOwner(UINT id) { m_owner = id; }
  const CString& Text() const { return m_text; }
  bool IsShown() const { return m_shown; }

 private:
  UINT m_owner = 0;
  CString m_text;     // on screen
  CString m_pending;  // waiting for the hover time
  bool m_shown = false;
};

}  // namespace LumoUI
