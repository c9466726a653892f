// MRichEdit: a panel holding a multi-line text with an undo history; its text is typed in the
// same window-system entry as MEdit's.
#pragma once

#include <vector>

#include "lumoui/MPanel.h"

namespace LumoUI {

class MEdit;

class MRichEdit : public MPanel {
 public:
  explicit MRichEdit(int visible, int enabled = 1);

  void InitControl(PaintManager* manager) override;
  void SetControlRect(CRect rect) override;
  void SetControlEnabled(int enabled) override;
  void DrawControl(MCanvas& dc, CRect clip) override;
  // The inner edit's reports go on under this control's id; a change is kept for Undo.
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  void SetControlTitle(const char* title) override;
  CString GetControlTitle() override;
  void SetTextColor(Color colour) override;

  void SetReadOnly(int readOnly);
  void SetLimitText(int limit);
  void SetTipInfo(const char* tip);
  // Fill behind the text (ARGB; alpha 0 draws nothing).
  void SetBackColor(Color colour);
  // Takes back the last change (1), or does nothing when there is none (0).
  int Undo();
  // Makes the last undone change again (1), or does nothing (0).
  int Redo();
  // Empties the text (a change that Undo takes back).
  void Clear();
  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  MEdit* GetEdit() const { return m_edit; }
  // The items of the editing menu, in order.
  static const std::vector<CString>& MenuItems();

  static constexpr UINT kEditId = 10;

 protected:
  // Where the inner edit lies: the control inset by 4 pixels.
  virtual CRect TextArea() const;
  // Draws the decoration over the background; nothing here.
  virtual void DrawFrame(cairo_t* cr, CRect rect);
  // Sets the text through the history (a change Undo can take back).
  void ChangeText(const CString& text);
  virtual void OnTextChanged() {}

  MEdit* m_edit = nullptr;  // child, owned through the controls list
  Color m_back{0xFF061835};
  std::vector<CString> m_undo;
  std::vector<CString> m_redo;
  CString m_last;
  bool m_multiLine = true;
  int m_hover = 0;
};

}  // namespace LumoUI
