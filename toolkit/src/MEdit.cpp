// MEdit: text area layout, drawing of title or tip, the window system's entry laid over the text
// area while the control has the focus, and a text model of its own where there is no such entry.
#include "lumoui/MEdit.h"

#include <glib.h>

#include "TextEditor.h"
#include "TextModel.h"
#include "WindowHandle.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/MPanel.h"
#include "lumoui/Manager.h"
#include "lumoui/Messages.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MEdit, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MEdit(a.visible, a.enabled); })

using TextModel::CharCount;
using TextModel::Utf8;

MEdit::MEdit(int visible, int enabled) : MControlFont("") {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
  m_fontSize = 14;
  m_tabStop = 1;
  m_vAlign = VALIGN_CENTER;
}

MEdit::~MEdit() = default;

CString MEdit::StoredText() { return MControlFont::GetControlTitle(); }

void MEdit::StoreText(const CString& text, bool repaint) {
  MControlFont::SetControlTitle(text.c_str());
  if (repaint) UpdateControl(1, 0);
}

void MEdit::OnWindowThread(const std::function<void()>& fn) {
  HWND hwnd = m_manager ? m_manager->GetPaintWnd() : nullptr;
  auto handle = WindowHandle::Lookup(hwnd);
  if (!handle || handle->OnWindowThread()) {
    fn();
    return;
  }
  WindowHandle::RunOnThread(hwnd, [&fn]() -> LRESULT {
    fn();
    return 0;
  });
}

void MEdit::SetControlTitle(const char* title) {
  CString text = title ? title : "";
  if (text == StoredText()) return;
  MControlFont::SetControlTitle(text.c_str());
  // The program may set the text from its worker: the open entry is only touched on the window thread.
  if (m_editor) {
    OnWindowThread([this, &text] {
      if (m_editor && m_editing) m_editor->SetText(text);
    });
  }
  UpdateControl(1, 0);
}

// The title is copied from the entry on every change, so it is current without closing the entry
// (which, besides, only the window thread may do, while this may be called from any thread).
CString MEdit::GetControlTitle() { return StoredText(); }

CString MEdit::GetEditText() {
  if (m_editor && m_editing && m_editor->IsShown()) return m_editor->GetText();
  return StoredText();
}

void MEdit::SetEditText(const char* text) { MControlFont::SetControlTitle(text); }

void MEdit::SetTipInfo(const char* tip) {
  m_tip = tip ? tip : "";
  UpdateControl(1, 0);
}

int MEdit::SetIconImage(const char* file, int count) {
  if (!file || count <= 0) return 0;
  std::unique_ptr<MImage> image = MImage::FromFile(Manager::GetSkinFolder() + file);
  if (!image || image->GetWidth() / count <= 0) return 0;
  m_icon = std::move(image);
  m_iconCount = count;
  m_iconWidth = m_icon->GetWidth() / count;
  m_iconHeight = m_icon->GetHeight();
  SetControlRect(m_rect);
  return 1;
}

void MEdit::SetTextRect(CRect rect) {
  m_customTextRect = rect;
  m_customText = true;
  UpdateControl(1, 0);
}

CRect MEdit::GetTextRect() const {
  if (m_customText) return m_customTextRect;
  CRect r = m_rect;
  if (m_multiLine) {
    r.DeflateRect(6, 5);
  } else {
    int band = m_fontSize == 10 ? 14 : m_fontSize == 12 ? 18 : m_fontSize;
    r.left = m_rect.left + 8;
    r.right = m_rect.right - 8;
    r.top = m_rect.top + (m_rect.Height() - band) / 2;
    r.bottom = r.top + band;
  }
  if (m_icon) r.right = m_iconRect.left - 6;
  return r;
}

void MEdit::SetEditFont() {
  m_editFontValid = false;
  ApplyStyle();
  UpdateControl(1, 0);
}

void MEdit::SetEditFont(const char* face, int size, bool bold, bool italic, bool underline) {
  m_fontName = face ? face : "";
  if (size > 0) m_fontSize = size;
  m_fontStyle = (bold ? FontStyleBold : 0) | (italic ? FontStyleItalic : 0) | (underline ? FontStyleUnderline : 0);
  ClearGDIFont();
  SetEditFont();
}

FontSpec MEdit::GetDefaultFont() {
  if (!m_editFontValid) {
    m_editFont = GetFontSpec();
    m_editFontValid = true;
  }
  return m_editFont;
}

void MEdit::EnablePassWord(int enable) {
  m_password = enable ? 1 : 0;
  ApplyStyle();
  UpdateControl(1, 0);
}

void MEdit::EnableMultLine(int enable) {
  if ((enable ? 1 : 0) == m_multiLine) return;
  if (m_editing) OnWindowThread([this] { HideEdit(); });
  m_multiLine = enable ? 1 : 0;
  UpdateControl(1, 0);
}

void MEdit::SetReadOnly(int readOnly) {
  m_readOnly = readOnly ? 1 : 0;
  if (m_readOnly && m_editing) OnWindowThread([this] { HideEdit(); });
  ApplyStyle();
}

void MEdit::SetNumberOnly(int numberOnly) {
  m_numberOnly = numberOnly ? 1 : 0;
  ApplyStyle();
}

void MEdit::SetLimitText(int limit) {
  m_limit = limit > 0 ? limit : 0;
  ApplyStyle();
}

void MEdit::SetPassWordChar(uint32_t ch) {
  if (ch == 0 || !g_unichar_validate(ch)) return;
  m_passwordChar = ch;
  ApplyStyle();
  UpdateControl(1, 0);
}

void MEdit::SetEditBKColor(COLORREF colour) {
  m_editBack = colour;
  ApplyStyle();
}

void MEdit::SetMenuActions(std::function<void()> undo, std::function<void()> redo, std::function<void()> clear) {
  m_menuUndo = std::move(undo);
  m_menuRedo = std::move(redo);
  m_menuClear = std::move(clear);
  m_hasMenu = true;
}

void MEdit::ApplyStyle() {
  if (!m_editor) return;
  OnWindowThread([this] { ApplyStyleNow(); });
}

void MEdit::ApplyStyleNow() {
  if (!m_editor) return;
  TextEditorStyle s;
  FontSpec f = GetDefaultFont();
  s.password = m_password;
  s.passwordChar = m_passwordChar;
  s.numberOnly = m_numberOnly;
  s.readOnly = m_readOnly;
  s.limit = m_limit;
  s.fontFamily = f.family;
  s.fontSize = f.sizePx;
  s.fontStyle = f.style;
  s.textColour = m_textColor.ToCOLORREF();
  s.background = m_editBack;
  s.hAlign = m_hAlign;
  m_editor->Apply(s);
}

CString MEdit::GetDisplayText() {
  CString title = StoredText();
  if (title.empty()) return m_tip;
  if (!m_password) return title;
  CString mask;
  CString one = Utf8(m_passwordChar);
  for (long i = CharCount(title); i > 0; --i) mask += one;
  return mask;
}

void MEdit::OnEditorChanged() {
  if (!m_editor) return;
  CString text = m_editor->GetText();
  if (text == StoredText()) return;
  StoreText(text, true);
  SendMessageW(NOTIFY_TEXTCHANGE, 0, 0);
}

CRect MEdit::InWindow(CRect rect) const {
  // Panels that scroll draw their children shifted by their scroll offset.
  for (MObject* p = m_parent; p; p = static_cast<MControl*>(p)->GetParantObject()) {
    auto* panel = dynamic_cast<MPanel*>(p);
    if (!panel) break;
    CPoint off = panel->GetScrollOffset();
    rect.OffsetRect(-off.x, -off.y);
  }
  return rect;
}

void MEdit::ShowEdit() {
  if (!m_enabled) return;
  if (m_readOnly) {
    // No entry opens, but the focus still begins and ends an editing session: the program shows
    // text of its own in a read-only edit while the session lasts (a captured key name).
    m_editFocused = 1;
    if (m_focused && !m_readOnlySession) {
      m_readOnlySession = true;
      SendMessageW(NOTIFY_EDITBEGIN, 0, 0);
    }
    return;
  }
  if (!m_editor || m_editorMultiLine != static_cast<bool>(m_multiLine)) {
    m_editor.reset();
    auto handle = m_manager ? WindowHandle::Lookup(m_manager->GetPaintWnd()) : nullptr;
    if (handle && handle->native) {
      TextEditor::Events events;
      events.changed = [this] { OnEditorChanged(); };
      events.activated = [this] {
        if (m_multiLine) return;
        if (m_manager && m_manager->GetFocusControl() == this) {
          m_manager->SetFocusControl(nullptr);
        } else {
          HideEdit();
        }
      };
      events.focusLost = [this] {
        if (m_editing && !m_closing) SendMessageW(NOTIFY_EDITEND, 0, 0);
      };
      m_editor = handle->native->CreateTextEditor(m_multiLine, std::move(events));
      m_editorMultiLine = m_multiLine;
      if (m_editor && m_hasMenu) m_editor->SetMenu({m_menuUndo, m_menuRedo, m_menuClear});
    }
  }
  m_editFocused = 1;
  if (m_editing) return;
  m_editing = true;
  if (m_editor) {
    ApplyStyleNow();
    CRect r = GetTextRect();
    if (r.IsRectEmpty()) {
      r = m_rect;
      r.DeflateRect(6, 0);
      if (m_multiLine) {
        r.DeflateRect(0, 6);
      } else {
        r.top = m_rect.top + (m_rect.Height() - (m_fontSize + 2)) / 2 + 1;
        r.bottom = r.top + m_fontSize + 2;
      }
    }
    m_editor->Place(InWindow(r));
    if (m_multiLine) {
      // The control draws several lines centred in the box: the entry starts its text there too.
      CSize size = MRender::GetTextBounds(GetDefaultFont(), StoredText(), r.Width());
      m_editor->SetTopMargin(StoredText().empty() ? 0 : (r.Height() - size.cy) / 2);
    }
    m_editor->SetText(StoredText());
    m_editor->Show();
  }
  SendMessageW(NOTIFY_EDITBEGIN, 0, 0);
}

void MEdit::HideEdit() {
  m_editFocused = 0;
  if (m_readOnlySession) {
    m_readOnlySession = false;
    SendMessageW(NOTIFY_EDITEND, 0, 0);
  }
  if (!m_editing || m_closing) return;
  m_closing = true;
  if (m_editor && m_editor->IsShown()) {
    CString text = m_editor->GetText();
    if (text != StoredText()) StoreText(text, true);
    m_editor->Hide();
  }
  m_editing = false;
  m_closing = false;
  UpdateControl(1, 0);
  SendMessageW(NOTIFY_EDITEND, 0, 0);
}

void MEdit::TypeChar(uint32_t ch) {
  CString text = StoredText();
  if (!TextModel::Type(text, ch, m_numberOnly, m_limit)) return;
  StoreText(text, true);
  SendMessageW(NOTIFY_TEXTCHANGE, 0, 0);
}

void MEdit::EraseChar() {
  CString text = StoredText();
  if (!TextModel::Erase(text)) return;
  StoreText(text, true);
  SendMessageW(NOTIFY_TEXTCHANGE, 0, 0);
}

LRESULT MEdit::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM) {
  // Only the control's own text model listens: a window system entry gets its keys directly.
  if (!m_editing || m_editor) return 0;
  if (msg == WM_CHAR) {
    uint32_t ch = static_cast<uint32_t>(wParam);
    if (m_charMessages) TypeChar(ch);
    return 1;
  }
  if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) return 0;
  switch (wParam) {
    case VK_TAB:
      return 0;  // the window moves the focus on
    case VK_BACK:
      EraseChar();
      return 1;
    case VK_RETURN:
      if (m_multiLine) {
        TypeChar('\n');
      } else if (m_manager && m_manager->GetFocusControl() == this) {
        m_manager->SetFocusControl(nullptr);
      } else {
        HideEdit();
      }
      return 1;
    default:
      return 1;  // an open entry takes every other key
  }
}

void MEdit::SetControlFocus(int focus) {
  MControlFont::SetControlFocus(focus);
  if (focus) {
    if (m_enabled) m_state = 2;
    ShowEdit();
  } else {
    if (m_enabled) m_state = 0;
    HideEdit();
  }
  UpdateControl(0, 0);
}

void MEdit::SetControlEnabled(int enabled) {
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
  if (!m_enabled && m_editing) OnWindowThread([this] { HideEdit(); });
}

void MEdit::SetControlRect(CRect rect) {
  m_rect = rect;
  if (m_icon) {
    int right = rect.right - 9;
    int top = rect.top + (rect.Height() - m_iconHeight) / 2;
    m_iconRect = CRect(right - m_iconWidth, top, right, top + m_iconHeight);
  } else {
    m_iconRect = CRect();
  }
  if (m_editor && m_editing) m_editor->Place(InWindow(GetTextRect()));
  UpdateControl(1, 0);
}

int MEdit::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool inside = m_rect.PtInRect(point);
  if (m_editing) return inside ? 1 : 0;
  int state = inside ? 1 : 0;
  int icon = inside && m_icon && m_iconRect.PtInRect(point) ? 1 : 0;
  if (state != m_state || icon != m_iconState) {
    m_state = state;
    m_iconState = icon;
    UpdateControl(0, 0);
  }
  return inside ? 1 : 0;
}

int MEdit::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  if (m_icon && m_iconRect.PtInRect(point)) {
    m_iconState = 2;
    HideEdit();
    UpdateControl(0, 0);
    SendMessageW(NOTIFY_ITEMDOWN, 0, 0);
    return 1;
  }
  m_state = 2;
  ShowEdit();
  UpdateControl(0, 0);
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  return 1;
}

int MEdit::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  if (!m_rect.PtInRect(point)) {
    m_state = m_iconState = 0;
    UpdateControl(0, 0);
    return 1;
  }
  bool wasPressed = m_state == 2;
  bool onIcon = m_icon && m_iconRect.PtInRect(point);
  if (onIcon) {
    m_iconState = 1;
    HideEdit();
  } else {
    m_iconState = 0;
  }
  m_state = 1;
  UpdateControl(0, 0);
  if (onIcon) SendMessageW(NOTIFY_EDITBUTTON, 0, 0);
  if (!onIcon && wasPressed) SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

int MEdit::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  if (vk == VK_SPACE && modifiers == 0 && m_focused) {
    SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
    SendMessageW(NOTIFY_CLICK, 0, 0);
    return 1;
  }
  return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

void MEdit::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w * 4, h);
    cairo_t* cr = cairo_create(mem);
    CString title = StoredText();
    CString shown = GetDisplayText();
    FontSpec font = GetDefaultFont();
    TextFormat format;
    format.hAlign = m_hAlign;
    format.vAlign = VALIGN_CENTER;
    if (m_multiLine) {
      format.flags = STRINGFORMAT_MEASURE_TRAILING_SPACES;
    } else {
      format.ellipsis = true;
    }
    CRect text = GetTextRect();
    text.OffsetRect(-m_rect.left, -m_rect.top);
    for (int k = 0; k < 4; ++k) {
      CRect frame(k * w, 0, (k + 1) * w, h);
      if (m_image && m_image->image && m_manager) {
        CRect src(k * m_image->frameWidth, 0, (k + 1) * m_image->frameWidth, m_image->height);
        if (cairo_surface_t* bg =
                m_manager->NineGridSurface(m_image, src, m_frameSize, m_frameSize, m_frameSize, m_frameSize, w, h)) {
          cairo_set_source_surface(cr, bg, frame.left, frame.top);
          cairo_rectangle(cr, frame.left, frame.top, w, h);
          cairo_fill(cr);
        }
      }
      if (shown.empty()) continue;
      Color colour = title.empty() || k == 3 ? Color(0xFF808080) : m_textColor;
      CRect box = text;
      box.OffsetRect(k * w, 0);
      MRender::DrawString(cr, shown, font, colour, box, format);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, m_state * w, 0);
  if (m_icon && m_iconCount > 0) {
    int frame = std::min(m_iconState, m_iconCount - 1);
    MRender::DrawImage(dc.Cr(), m_icon.get(), m_iconRect, frame * m_iconWidth, 0, m_iconWidth, m_iconHeight);
  }
}

}  // namespace LumoUI
