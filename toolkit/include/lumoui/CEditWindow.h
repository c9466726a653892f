// CEditWindow: the in-place text editor of list controls: the window system's entry laid over a
// row while the user renames it (or, without one, a text model of its own fed by the window's
// key messages).
#pragma once

#include <memory>

#include "lumoui/MControlFont.h"

namespace LumoUI {

class TextEditor;

// The owner is the list that opened the editor. While the user types, each change makes the
// owner's title equal to the editor text and sends NOTIFY_TEXTCHANGE in the owner's name; Enter
// takes the focus from the owner (its SetControlFocus(0), which commits). Window thread only.
class CEditWindow {
 public:
  explicit CEditWindow(MControlFont* owner);
  ~CEditWindow();
  CEditWindow(const CEditWindow&) = delete;
  CEditWindow& operator=(const CEditWindow&) = delete;

  // Most characters the user can type (0: no limit); text given to Show is not cut.
  void SetLimitText(int limit) { m_limit = limit > 0 ? limit : 0; }
  int GetLimitText() const { return m_limit; }
  // Masks the text with `ch`; 0 shows it.
  void SetPassWordChar(uint32_t ch) { m_passwordChar = ch; }
  void SetNumberOnly(bool numberOnly) { m_numberOnly = numberOnly; }
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  void SetBkColor(COLORREF colour) { m_background = colour; }
  void SetTextColor(COLORREF colour) { m_textColour = colour; }
  void SetFont(const FontSpec& font) { m_font = font; }

  // Opens the editor over `rect` (window client coordinates) holding `text`, with the caret at
  // the end and nothing selected, and gives it the keyboard.
  void Show(CRect rect, const CString& text);
  // Hides the editor; its text stays readable with GetText.
  void Hide();
  bool IsShown() const { return m_shown; }
  CString GetText();
  // Without a window system entry the owner passes its window messages here while the editor is
  // shown: characters, Backspace and Enter are taken (non-zero), Tab and the rest are not.
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  void Changed(const CString& text);
  void Enter();

  MControlFont* m_owner;
  std::unique_ptr<TextEditor> m_editor;
  bool m_shown = false;
  CString m_text;  // the text model when there is no window system entry
  int m_limit = 10;
  uint32_t m_passwordChar = 0;
  bool m_numberOnly = false;
  bool m_readOnly = false;
  COLORREF m_background = 255;
  COLORREF m_textColour = 0xFFFFFF;
  FontSpec m_font;
};

}  // namespace LumoUI
