// TextEditor: the window system's own text entry that an edit control lays over its text area
// while the user types, so input methods, dead keys, selection, clipboard and undo behave as in
// any other program.
#pragma once

#include <functional>
#include <memory>

#include "lumoui/Types.h"

typedef struct _GtkWidget GtkWidget;

namespace LumoUI {

// How the entry looks and what it accepts.
struct TextEditorStyle {
  bool password = false;
  uint32_t passwordChar = 0x25CF;
  bool numberOnly = false;
  bool readOnly = false;
  int limit = 0;  // characters; 0 = no limit
  CString fontFamily;
  int fontSize = 14;
  int fontStyle = 0;  // FontStyle bits
  COLORREF textColour = 0xFFFFFF;
  COLORREF background = 0x351806;
  UINT hAlign = 0;  // ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT
};

class TextEditor {
 public:
  // Called on the window thread: the text changed by the user, Enter in a single-line entry, and
  // the entry losing the keyboard focus.
  struct Events {
    std::function<void()> changed;
    std::function<void()> activated;
    std::function<void()> focusLost;
  };

  // Actions of the entry's context menu that the control provides; cut, copy, paste and select
  // all are the entry's own. Without them the entry keeps its usual menu.
  struct MenuActions {
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<void()> clear;
  };

  virtual ~TextEditor() = default;
  // Replaces the context menu by "Undo(&U)", "Redo(&R)", "Cut(&X)", "Copy(&C)", "Paste(&V)",
  // "Clear(&L)" and "SelectAll(&A)".
  virtual void SetMenu(MenuActions actions) = 0;
  virtual void Apply(const TextEditorStyle& style) = 0;
  // Places the entry over `client` (window client coordinates).
  virtual void Place(CRect client) = 0;
  // Space above the first line of a several-line entry, so that its text starts where the control
  // drew it; ignored by one-line entries.
  virtual void SetTopMargin(int px) = 0;
  // Replaces the text without reporting a change.
  virtual void SetText(const CString& text) = 0;
  virtual CString GetText() = 0;
  // Shows the entry with the caret at the end of the text, nothing selected, and focuses it.
  virtual void Show() = 0;
  // Hides the entry and gives the keyboard back to the window.
  virtual void Hide() = 0;
  virtual bool IsShown() = 0;
};

// The GTK entry (GtkEntry, or GtkTextView for several lines) inside `layer`, a GtkFixed over the
// window; null when `layer` is null.
std::unique_ptr<TextEditor> CreateGtkTextEditor(GtkWidget* layer, bool multiLine, TextEditor::Events events);

}  // namespace LumoUI
