// The window-system side of one toolkit window: implemented by the GTK and headless backends.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>

#include "TextEditor.h"
#include "lumoui/Types.h"

namespace LumoUI {

class WindowHandle;

// A native one-line text entry laid over part of a window's client area, so that text typed in
// place goes through the window system's input methods (accents, dead keys, compose).
class NativeEntry {
 public:
  // Called on the window thread: each change of the text, Enter or the loss of the keyboard focus
  // (commit), Escape (cancel).
  struct Events {
    std::function<void()> changed;
    std::function<void()> commit;
    std::function<void()> cancel;
  };
  struct Look {
    CString family;
    int sizePx = 14;
    COLORREF background = 0;
    COLORREF text = 0xFFFFFF;
    int maxChars = 0;  // 0: no limit
  };
  virtual ~NativeEntry() = default;
  // Places the entry over `client`, fills it with `text`, puts the caret at the end with nothing
  // selected and gives it the keyboard focus.
  virtual void Show(CRect client, const CString& text, const Look& look) = 0;
  virtual void Hide() = 0;
  virtual CString GetText() = 0;
};

// All calls run on the window thread.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual void Show(int cmdShow) = 0;
  virtual void Hide() = 0;
  // Position and size in screen pixels.
  virtual void SetBounds(CRect screenRect) = 0;
  virtual void SetTitle(const CString& title) = 0;
  virtual void SetOwner(NativeWindow* owner) = 0;
  // Requests a paint of part of the client area; the backend calls WindowHandle::PaintNow later.
  virtual void Invalidate(CRect client) = 0;
  // Puts the rendered back buffer on screen (during PaintNow).
  virtual void Present(cairo_surface_t* buffer, CRect area) = 0;
  // Starts a pointer-driven move; false when the backend wants the handle to emulate it.
  virtual bool BeginMoveDrag(int button, CPoint screen, uint32_t timeMs) = 0;
  virtual void SetCursor(int cursorId) = 0;
  virtual void ShowTooltip(const CString& text, CPoint screen) = 0;
  virtual void HideTooltip() = 0;
  virtual bool IsComposited() = 0;
  // Device pixels per logical pixel of the window (the desktop's scale factor); 1 by default.
  virtual int ScaleFactor() { return 1; }
  virtual void Raise() = 0;
  virtual void Iconify() = 0;
  virtual void SetOpacity(double opacity) = 0;
  virtual void GrabFocus() = 0;
  // The window's icon (null: none).
  virtual void SetIcon(cairo_surface_t* icon) = 0;
  // Cuts the window to the pixels of `buffer` whose alpha is not 0 (used without a compositor so
  // that transparent corners of a layered window really are transparent).
  virtual void SetShapeFromAlpha(cairo_surface_t* buffer) = 0;
  // A text entry over the client area, owned by the caller and destroyed before the window; null
  // when the backend has none (headless), in which case the control keeps the text itself.
  virtual std::unique_ptr<NativeEntry> CreateEntry(NativeEntry::Events) { return nullptr; }
  // A text entry of the window system laid over the client area for an edit control; null when
  // the backend has none (the control then keeps its own text model).
  virtual std::unique_ptr<TextEditor> CreateTextEditor(bool /*multiLine*/, TextEditor::Events /*events*/) {
    return nullptr;
  }
  // A pop-up takes the process's input again (after a pop-up opened from it went away).
  virtual void RetakeInput() = 0;
  // Lets pointer input pass through the window to what is below it.
  virtual void SetInputTransparent() = 0;
  // Size limits of a resizable window (0 = no limit in that direction).
  virtual void SetSizeHints(CSize minSize, CSize maxSize) = 0;
};

// Creates the native side of a window for the current backend.
std::unique_ptr<NativeWindow> CreateNativeWindow(WindowHandle* handle);
// Screen work area used for centring.
CRect ScreenWorkArea();

}  // namespace LumoUI
