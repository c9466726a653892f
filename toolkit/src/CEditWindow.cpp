// CEditWindow: the list controls' in-place editor over the window system's entry or a text model.
#include "lumoui/CEditWindow.h"

#include "TextEditor.h"
#include "TextModel.h"
#include "WindowHandle.h"
#include "lumoui/Messages.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

CEditWindow::CEditWindow(MControlFont* owner) : m_owner(owner) {}

CEditWindow::~CEditWindow() = default;

void CEditWindow::Show(CRect rect, const CString& text) {
  m_text = text;
  PaintManager* pm = m_owner ? m_owner->GetManager() : nullptr;
  if (!m_editor && pm) {
    auto handle = WindowHandle::Lookup(pm->GetPaintWnd());
    if (handle && handle->native) {
      TextEditor::Events events;
      events.changed = [this] { Changed(m_editor->GetText()); };
      events.activated = [this] { Enter(); };
      m_editor = handle->native->CreateTextEditor(false, std::move(events));
    }
  }
  if (m_editor) {
    TextEditorStyle style;
    style.password = m_passwordChar != 0;
    if (m_passwordChar) style.passwordChar = m_passwordChar;
    style.numberOnly = m_numberOnly;
    style.readOnly = m_readOnly;
    style.limit = m_limit;
    style.fontFamily = m_font.family;
    style.fontSize = m_font.sizePx;
    style.fontStyle = m_font.style;
    style.textColour = m_textColour;
    style.background = m_background;
    m_editor->Apply(style);
    m_editor->Place(rect);
    m_editor->SetText(text);
    m_editor->Show();
  }
  m_shown = true;
}

void CEditWindow::Hide() {
  if (!m_shown) return;
  if (m_editor) {
    m_text = m_editor->GetText();
    m_editor->Hide();
  }
  m_shown = false;
  if (m_owner) m_owner->UpdateControl(1, 0);
}

CString CEditWindow::GetText() { return m_editor && m_shown ? m_editor->GetText() : m_text; }

void CEditWindow::Changed(const CString& text) {
  m_text = text;
  if (!m_owner || m_owner->GetTitle() == text) return;
  m_owner->SetControlTitle(text.c_str());
  m_owner->SendMessageW(NOTIFY_TEXTCHANGE, 0, 0);
  m_owner->UpdateControl(1, 0);
}

void CEditWindow::Enter() {
  if (!m_owner) return;
  PaintManager* pm = m_owner->GetManager();
  if (pm && pm->GetFocusControl() == m_owner) {
    pm->SetFocusControl(nullptr);
  } else {
    m_owner->SetControlFocus(0);
  }
}

LRESULT CEditWindow::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM) {
  if (!m_shown || m_editor) return 0;
  if (msg == WM_CHAR) {
    CString text = m_text;
    if (!m_readOnly && TextModel::Type(text, static_cast<uint32_t>(wParam), m_numberOnly, m_limit)) Changed(text);
    return 1;
  }
  if (msg != WM_KEYDOWN) return 0;
  if (wParam == VK_BACK) {
    CString text = m_text;
    if (!m_readOnly && TextModel::Erase(text)) Changed(text);
    return 1;
  }
  if (wParam == VK_RETURN) {
    Enter();
    return 1;
  }
  return 0;
}

}  // namespace LumoUI
