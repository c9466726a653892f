// Caret: state and drawing of an edit control's text cursor.
#include "Caret.h"

#include "lumoui/MRender.h"

namespace LumoUI {

void Caret::Create(MControl* owner, CRect rect, Color colour) {
  m_owner = owner;
  m_rect = rect;
  m_colour = colour;
  m_phase = true;
  m_shown = true;
}

CRect Caret::Move(CRect rect) {
  CRect old = m_rect;
  m_rect = rect;
  m_phase = true;
  return old;
}

CRect Caret::Destroy() {
  CRect old = m_rect;
  m_owner = nullptr;
  m_shown = false;
  m_rect.SetRectEmpty();
  return old;
}

void Caret::Draw(cairo_t* cr) const {
  if (m_shown && m_phase && !m_rect.IsRectEmpty()) MRender::DrawColor(cr, m_rect, m_colour);
}

}  // namespace LumoUI
