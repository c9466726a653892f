// MTabLayout: a panel that runs its children's timers and answers the pointer only over them.
#include "lumoui/MTabLayout.h"

#include "lumoui/ControlFactory.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MTabLayout, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MTabLayout(a.visible); })

MTabLayout::MTabLayout(int visible) : MPanel(visible) { m_runTimer = 1; }

int MTabLayout::OnCheckMouseResponse(UINT, CPoint point) {
  CPoint p = point;
  OnMousePointChange(p);
  for (MControl* c : GetControls()) {
    CPoint cp = ChildPoint(c, point, p);
    if (c->PtInRect(cp) && c->GetRresponse()) return 1;
  }
  return 0;
}

int MTabLayout::PtInRect(CPoint point) { return MPanel::PtInRect(point) && OnCheckMouseResponse(0, point) ? 1 : 0; }

}  // namespace LumoUI
