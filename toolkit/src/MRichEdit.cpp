// MRichEdit: panel around a multi-line edit, with an undo history of the text.
#include "lumoui/MRichEdit.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/MEdit.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MRichEdit, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MRichEdit(a.visible, a.enabled); })

MRichEdit::MRichEdit(int visible, int enabled) : MPanel(visible) {
  m_enabled = enabled ? 1 : 0;
  SetEnableScroll(0);
}

const std::vector<CString>& MRichEdit::MenuItems() {
  static const std::vector<CString> items = {"Undo(&U)",  "Redo(&R)",  "Cut(&X)",      "Copy(&C)",
                                             "Paste(&V)", "Clear(&L)", "SelectAll(&A)"};
  return items;
}

void MRichEdit::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  m_edit = static_cast<MEdit*>(CreateControl("MEdit", kEditId, TextArea(), "", 1, m_enabled));
  if (m_edit) {
    m_edit->EnableMultLine(m_multiLine);
    m_edit->SetTextRect(TextArea());
    m_edit->SetLimitText(0);
    m_edit->SetMenuActions([this] { Undo(); }, [this] { Redo(); }, [this] { Clear(); });
  }
}

CRect MRichEdit::TextArea() const {
  CRect r = m_rect;
  r.DeflateRect(4, 4);
  return r;
}

void MRichEdit::SetControlRect(CRect rect) {
  MPanel::SetControlRect(rect);
  if (!m_edit) return;
  m_edit->SetControlRect(TextArea());
  m_edit->SetTextRect(TextArea());
}

void MRichEdit::SetControlEnabled(int enabled) {
  MPanel::SetControlEnabled(enabled);
  UpdateControl(1, 0);
}

void MRichEdit::SetTextColor(Color colour) {
  MPanel::SetTextColor(colour);
  if (m_edit) m_edit->SetTextColor(colour);
}

void MRichEdit::SetControlTitle(const char* title) {
  CString text = title ? title : "";
  m_last = text;
  if (m_edit) m_edit->SetTitle(text.c_str());
}

CString MRichEdit::GetControlTitle() { return m_edit ? m_edit->GetTitle() : m_last; }

void MRichEdit::SetReadOnly(int readOnly) {
  if (m_edit) m_edit->SetReadOnly(readOnly);
}

void MRichEdit::SetLimitText(int limit) {
  if (m_edit) m_edit->SetLimitText(limit);
}

void MRichEdit::SetTipInfo(const char* tip) {
  if (m_edit) m_edit->SetTipInfo(tip);
}

void MRichEdit::SetBackColor(Color colour) {
  m_back = colour;
  UpdateControl(1, 0);
}

void MRichEdit::ChangeText(const CString& text) {
  if (text == m_last) return;
  m_undo.push_back(m_last);
  m_redo.clear();
  m_last = text;
  if (m_edit && m_edit->GetTitle() != text) m_edit->SetTitle(text.c_str());
  OnTextChanged();
  MPanel::SendMessageW(NOTIFY_TEXTCHANGE, 0, 0);
}

int MRichEdit::Undo() {
  if (m_undo.empty()) return 0;
  m_redo.push_back(m_last);
  m_last = m_undo.back();
  m_undo.pop_back();
  if (m_edit) m_edit->SetTitle(m_last.c_str());
  OnTextChanged();
  MPanel::SendMessageW(NOTIFY_TEXTCHANGE, 0, 0);
  return 1;
}

int MRichEdit::Redo() {
  if (m_redo.empty()) return 0;
  m_undo.push_back(m_last);
  m_last = m_redo.back();
  m_redo.pop_back();
  if (m_edit) m_edit->SetTitle(m_last.c_str());
  OnTextChanged();
  MPanel::SendMessageW(NOTIFY_TEXTCHANGE, 0, 0);
  return 1;
}

void MRichEdit::Clear() { ChangeText(""); }

LRESULT MRichEdit::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (id != kEditId || !m_edit) return MPanel::OnBaseMessage(id, code, wParam, lParam);
  if (code == NOTIFY_TEXTCHANGE) {
    ChangeText(m_edit->GetTitle());
    return 0;
  }
  return MPanel::SendMessageW(code, wParam, lParam);
}

void MRichEdit::DrawFrame(cairo_t*, CRect) {}

void MRichEdit::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    MRender::DrawColor(cr, CRect(0, 0, w, h), m_enabled ? m_back : Color(0xFF1A1C20));
    DrawFrame(cr, CRect(0, 0, w, h));
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
