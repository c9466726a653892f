// MEdit: a text entry control; while it has the focus the window system's own entry sits over its
// text area, and the text is read back into the control's title.
#pragma once

#include <functional>
#include <memory>

#include "lumoui/MControlFont.h"

namespace LumoUI {

class TextEditor;

class MEdit : public MControlFont {
 public:
  MEdit(int visible, int enabled);
  ~MEdit() override;

  // Overrides.
  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlFocus(int focus) override;
  void SetControlEnabled(int enabled) override;
  void SetControlRect(CRect rect) override;
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
  // Stores the text when it differs, copies it into an open entry and repaints.
  void SetControlTitle(const char* title) override;
  // Closes the entry first so that the returned text is the one typed.
  CString GetControlTitle() override;

  // The entry's live text while it is shown, else the title. Never the tip text.
  CString GetEditText();
  // Sets the title without repainting.
  void SetEditText(const char* text);
  CString GetTitleEx() { return StoredText(); }
  // Grey text shown while the title is empty.
  void SetTipInfo(const char* tip);
  CString GetTipInfo() const { return m_tip; }
  // The inner button: a strip of `count` frames read from the skin folder. Returns 0 (and leaves
  // the control without a button) when the file cannot be read or `count` is not positive.
  int SetIconImage(const char* file, int count);
  void SetTextRect(CRect rect);
  // The text area: the custom rectangle when one is set, else computed from the control's size,
  // font size, mode and inner button.
  CRect GetTextRect() const;
  CRect GetIconRect() const { return m_iconRect; }
  void SetEditFont();
  void SetEditFont(const char* face, int size, bool bold, bool italic, bool underline);
  // The font of the entry and of the drawn text.
  FontSpec GetDefaultFont();
  COLORREF GetEditTextColor() const { return m_textColor.ToCOLORREF(); }
  int IsEditFocused() const { return m_editFocused; }

  void EnablePassWord(int enable);
  int IsPassWordMode() const { return m_password; }
  void EnableMultLine(int enable);
  int IsMultLineMode() const { return m_multiLine; }
  void SetReadOnly(int readOnly);
  int IsReadOnly() const { return m_readOnly; }
  void SetNumberOnly(int numberOnly);
  int IsNumberOnly() const { return m_numberOnly; }
  void EnableCharMessage(int enable) { m_charMessages = enable; }
  int GetCharMessage() const { return m_charMessages; }
  // Longest text the user can type, in characters; text set by the program is not cut.
  void SetLimitText(int limit);
  int GetLimitText() const { return m_limit; }
  void SetPassWordChar(uint32_t ch);
  uint32_t GetPassWordChar() const { return m_passwordChar; }
  void SetEditBKColor(COLORREF colour);
  COLORREF GetEditBKColor() const { return m_editBack; }
  int GetState() const { return m_state; }
  int GetIconState() const { return m_iconState; }
  // Gives the entry's context menu the editing items with these actions (used by the rich edits;
  // null actions show their items disabled).
  void SetMenuActions(std::function<void()> undo, std::function<void()> redo, std::function<void()> clear);
  // What the control draws as its text: the title (masked in password mode) or, when the title
  // is empty, the tip text.
  CString GetDisplayText();

  // Opens the entry over the text area and sends NOTIFY_EDITBEGIN; nothing when disabled. A
  // read-only edit opens no entry but, while focused, still sends NOTIFY_EDITBEGIN once.
  void ShowEdit();
  // Reads the entry's text back into the title, hides the entry and sends NOTIFY_EDITEND (also
  // at the end of a read-only edit's session).
  void HideEdit();
  // True while the entry (or, without a window system entry, the control's own text model) is open.
  bool IsEditing() const { return m_editing; }

 private:
  // A rectangle of the control's coordinates where the window shows it (scrolled panels moved).
  CRect InWindow(CRect rect) const;
  CString StoredText();
  void StoreText(const CString& text, bool repaint);
  // Passes the settings to the entry (on the window thread).
  void ApplyStyle();
  void ApplyStyleNow();
  // Runs `fn` on the window thread, waiting for it when called from another thread.
  void OnWindowThread(const std::function<void()>& fn);
  void OnEditorChanged();
  // The headless text model: typing and erasing at the end of the text.
  void TypeChar(uint32_t ch);
  void EraseChar();

  CString m_tip;
  int m_password = 0;
  int m_multiLine = 0;
  int m_readOnly = 0;
  int m_numberOnly = 0;
  std::unique_ptr<TextEditor> m_editor;
  bool m_editorMultiLine = false;
  FontSpec m_editFont;
  bool m_editFontValid = false;
  int m_state = 0;  // 0 normal, 1 hover, 2 editing, 3 disabled
  int m_frameSize = 4;
  std::unique_ptr<MImage> m_icon;
  int m_iconWidth = 0;
  int m_iconHeight = 0;
  int m_iconCount = 0;
  CRect m_iconRect;
  CRect m_customTextRect;
  bool m_customText = false;
  int m_iconState = 0;  // 0 normal, 1 hover, 2 pressed
  int m_charMessages = 1;
  int m_limit = 120;
  uint32_t m_passwordChar = 0x25CF;  // a black circle
  COLORREF m_editBack = 0x351806;
  int m_editFocused = 0;
  bool m_editing = false;
  bool m_closing = false;
  bool m_readOnlySession = false;
  bool m_hasMenu = false;
  std::function<void()> m_menuUndo;
  std::function<void()> m_menuRedo;
  std::function<void()> m_menuClear;  // a read-only edit between gaining and losing the focus
};

}  // namespace LumoUI
