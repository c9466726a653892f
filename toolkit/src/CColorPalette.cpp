// CColorPalette: builds its parts and keeps presets, field, current colour, spin boxes and hex entry in step.
#include "lumoui/CColorPalette.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "lumoui/CColorButton.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/MEdit.h"
#include "lumoui/MPalette.h"
#include "lumoui/MSpinButton.h"
#include "lumoui/MText.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CColorPalette, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CColorPalette(a.visible); })

namespace {

constexpr COLORREF kPalettePresets[CColorPalette::kPresetCount] = {0x001B55, 0x23A2F9, 0x31FEFE, 0x29FF4C,
                                                                   0xFEFF50, 0xFC1517, 0x7F007C, 0xFC00F7};

CString HexOf(COLORREF c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

// Six hexadecimal digits (red, green, blue) as a COLORREF; false for anything else.
bool ParseHex(const CString& text, COLORREF& out) {
  if (text.size() != 6) return false;
  for (char ch : text) {
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
  }
  unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
  out = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  return true;
}

}  // namespace

CColorPalette::CColorPalette(int visible) : MPanel(visible) { SetEnableScroll(0); }

void CColorPalette::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  const CRect r = m_rect;
  for (int i = 0; i < kPresetCount; ++i) {
    int x = r.left + i * 25;
    auto* b = static_cast<CColorButton*>(
        CreateControl("CColorButton", kPresetFirst + i, CRect(x, r.top + 5, x + 20, r.top + 25), "", 1, 1));
    if (!b) continue;
    b->SetColor(kPalettePresets[i]);
    if (i == kPresetCount - 1) b->SetGroupName("clr_palette_group");
  }
  CRect field(r.left, r.top + 27, r.left + 233, r.bottom - 4);
  m_field = static_cast<MPalette*>(CreateControl("MPalette", kFieldId, field, "", 1, 1));
  if (m_field) {
    m_field->SetPalletHeight(field.Height());
    m_field->SetThumbImage("img_palette_thumb.png");
  }
  int x = field.right + 2;
  m_current = static_cast<CColorButton*>(
      CreateControl("CColorButton", kCurrentId, CRect(x, field.top, x + 50, field.top + 75), "", 1, 1));
  if (m_current) {
    m_current->SetColor(m_colour);
    m_current->SetGroupName("clr_sel_group");
    m_current->SetCheck(1);
  }
  x += 58;
  static const char* kLabels[4] = {"R", "G", "B", "#"};
  for (int i = 0; i < 4; ++i) {
    int y = field.top + i * 28;
    CreateControl("MText", kLabelFirst + i, CRect(x, y, x + 14, y + 22), kLabels[i], 1, 0);
    CRect box(x + 16, y, x + 16 + (i == 3 ? 70 : 52), y + 22);
    if (i < 3) {
      m_spins[i] = static_cast<MSpinButton*>(CreateControl("MSpinButton", kSpinFirst + i, box, "", 1, 1));
      if (m_spins[i]) m_spins[i]->SetRange(0, 255);
    } else {
      m_hex = static_cast<MEdit*>(CreateControl("MEdit", kHexId, box, "", 1, 1));
      if (m_hex) {
        m_hex->SetEditFont("", 12, false, false, false);
        m_hex->SetLimitText(6);
      }
    }
  }
  Show(m_colour, 0);
}

void CColorPalette::Show(COLORREF colour, UINT from) {
  m_syncing = true;
  m_colour = colour;
  if (m_field && from != kFieldId) m_field->SetSelectColor(colour);
  const int parts[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  for (int i = 0; i < 3; ++i) {
    if (m_spins[i] && from != kSpinFirst + i) m_spins[i]->SetCurValue(parts[i]);
  }
  if (m_hex && from != kHexId) m_hex->SetTitle(HexOf(colour).c_str());
  if (m_current && m_current->GetCheck()) m_current->SetColor(colour);
  m_syncing = false;
}

void CColorPalette::Take(COLORREF colour, UINT from) {
  Show(colour, from);
  MPanel::SendMessageW(NOTIFY_COLOR, 0, static_cast<LPARAM>(colour));
}

void CColorPalette::SetSelectColor(COLORREF colour) { Show(colour, 0); }

void CColorPalette::SetThumbImage(const char* file) {
  if (m_field) m_field->SetThumbImage(file);
}

int CColorPalette::SetImage(const char* file, int count) {
  int ok = 0;
  for (MSpinButton* s : m_spins) ok |= s ? s->SetImage(file, count) : 0;
  if (m_hex) ok |= m_hex->SetImage(file, count);
  return ok;
}

void CColorPalette::SetTextColor(Color colour) {
  MPanel::SetTextColor(colour);
  for (UINT i = 0; i < 4; ++i) {
    if (MControl* label = GetControl(kLabelFirst + i)) static_cast<MText*>(label)->SetTextColor(colour);
  }
  for (MSpinButton* s : m_spins) {
    if (s) s->SetTextColor(colour);
  }
  if (m_hex) m_hex->SetTextColor(colour);
  UpdateControlEx(1);
}

void CColorPalette::UpdateControlEx(int redraw) {
  for (MControl* c : GetControls()) c->UpdateControl(redraw, 0);
  UpdateControl(redraw, 0);
}

LRESULT CColorPalette::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (m_syncing) return 0;
  if (id == kFieldId && code == NOTIFY_COLOR && m_field) {
    Take(m_field->GetSelectColor(), id);
  } else if (id >= kSpinFirst && id < kSpinFirst + 3 && code == NOTIFY_SPIN) {
    int r = m_spins[0] ? m_spins[0]->GetCurValue() : 0;
    int g = m_spins[1] ? m_spins[1]->GetCurValue() : 0;
    int b = m_spins[2] ? m_spins[2]->GetCurValue() : 0;
    Take(RGB(r, g, b), id);
  } else if (id >= kPresetFirst && id < kPresetFirst + kPresetCount && code == NOTIFY_LBUTTONDOWN) {
    if (auto* b = static_cast<CColorButton*>(GetControl(id))) Take(b->GetColor(), id);
  } else if (id == kCurrentId && code == NOTIFY_LBUTTONDOWN && m_current) {
    Take(m_current->GetColor(), id);
  } else if (id == kHexId && (code == NOTIFY_TEXTCHANGE || code == NOTIFY_EDITEND) && m_hex) {
    COLORREF c;
    if (ParseHex(m_hex->GetTitle(), c)) {
      if (c != m_colour) Take(c, id);
    } else if (code == NOTIFY_EDITEND) {
      m_hex->SetTitle(HexOf(m_colour).c_str());  // an incomplete entry shows the colour again
    }
    return 0;
  }
  return MPanel::OnBaseMessage(id, code, wParam, lParam);
}

}  // namespace LumoUI
