// DemoPopups: the context menu, balloon, key tips and loading window of the demo gallery.
#include "DemoPopups.h"

#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace LumoDemo {

using namespace LumoUI;

namespace {

UINT g_firstId = kIdPopupsFirst;

// The demo menu shows the last choice in the section's status line besides posting its owner.
class DemoMenu : public MenuWnd {
 public:
  DemoMenu(DemoDialog& dlg) : m_dlg(dlg) {}
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    if (auto* status = static_cast<MText*>(m_dlg.GetControl(g_firstId + kPopupsStatus))) {
      auto* item = static_cast<MenuItem*>(GetControl(id));
      std::string text = "Menu: " + (item ? item->GetTitle() : std::string("?"));
      if (code == NOTIFY_CHECKKEY) text += wParam ? " (was checked)" : " (was unchecked)";
      status->SetTitle(text.c_str());
    }
    return MenuWnd::OnMessage(id, code, wParam, lParam);
  }

 private:
  DemoDialog& m_dlg;
};

// The key tips and loading window of each demo dialog, made on first use.
struct SectionWindows {
  std::unique_ptr<CKeyboardTips> tips;
  std::unique_ptr<LoadingWnd> loading;
};
std::map<HWND, SectionWindows>& Windows() {
  static std::map<HWND, SectionWindows> windows;
  return windows;
}

SectionWindows& WindowsOf(DemoDialog& dlg) {
  // Drop what belonged to dialogs that are gone.
  auto& all = Windows();
  for (auto it = all.begin(); it != all.end();) {
    it = IsWindow(it->first) ? std::next(it) : all.erase(it);
  }
  return all[dlg.GetSafeHwnd()];
}

bool g_gridChecked = true;

}  // namespace

void AddPopupsSection(DemoDialog& dlg, CRect region, UINT firstId) {
  g_firstId = firstId;
  if (auto* caption = static_cast<MText*>(dlg.CreateControl(
          "MText", firstId + kPopupsCaption, CRect(region.left, region.top, region.right, region.top + 28),
          "Menus, pop-ups and tips", 1, 1))) {
    caption->m_fontSize = 16;
    caption->m_fontStyle = FontStyleBold;
  }
  struct ButtonSpec {
    UINT offset;
    const char* text;
  };
  const ButtonSpec buttons[] = {{kPopupsMenuButton, "Context menu"},
                                {kPopupsBalloonButton, "Balloon tip"},
                                {kPopupsKeyTipsButton, "Key tips"},
                                {kPopupsLoadingButton, "Loading window"}};
  int x = region.left;
  const int y = region.top + 40;
  for (const ButtonSpec& b : buttons) {
    auto* button = static_cast<MButton*>(
        dlg.CreateControl("MButton", firstId + b.offset, CRect(x, y, x + 140, y + 32), b.text, 1, 1));
    if (button) {
      button->SetImage("btn_demo.png", 4);
      button->SetFrameSize(6);
      button->SetTabStop(1);
    }
    x += 152;
  }
  dlg.CreateControl("MText", firstId + kPopupsStatus, CRect(region.left, y + 48, region.right, y + 76),
                    "Menu: nothing chosen yet", 1, 1);
}

HWND OpenPopupsMenu(DemoDialog& dlg, CPoint screen) {
  auto* menu = new DemoMenu(dlg);  // deletes itself when it closes
  if (!menu->Create(dlg.GetSafeHwnd(), screen, kMsgPopupsMenu)) {
    delete menu;
    return nullptr;
  }
  menu->SetTextIndent(30);
  menu->GetPaintManager().SetBackColor(RGB(0x2B, 0x2B, 0x2B), RGB(0x4A, 0x4A, 0x4A));
  menu->SetHoverColor(Color(0xFF10A9FD));
  menu->AddMenu("Copy profile", kMenuCopy);
  menu->AddMenu("Paste profile", kMenuPaste);
  menu->AddSeparator(6);
  menu->AddMenu("Show grid", kMenuGrid);
  menu->SetItemCheck(kMenuGrid, g_gridChecked ? 1 : 0);
  menu->AddMenu("Delete profile", kMenuDelete);
  menu->SetItemEnable(kMenuDelete, 0);
  menu->AddMenu("Rename...", kMenuRename);
  menu->ShowWindow(SW_SHOW);
  return menu->GetSafeHwnd();
}

bool OnPopupsMessage(DemoDialog& dlg, UINT id, UINT code) {
  if (id < g_firstId || id > g_firstId + kPopupsCaption) return false;
  if (code != NOTIFY_CLICK) return true;
  MControl* button = dlg.GetControl(id);
  if (!button) return true;
  CRect r = button->GetRect();
  CPoint below(r.left, r.bottom + 2);
  dlg.ClientToScreen(&below);
  switch (id - g_firstId) {
    case kPopupsMenuButton:
      OpenPopupsMenu(dlg, below);
      break;
    case kPopupsBalloonButton:
      dlg.SetAirBladderMsg("Profile saved.\nThe keyboard uses it now.", dlg.GetAirBladderPoint(button, 1),
                           AIRBLADDER_CENTER);
      break;
    case kPopupsKeyTipsButton: {
      SectionWindows& w = WindowsOf(dlg);
      if (!w.tips || !IsWindow(w.tips->GetSafeHwnd())) {
        w.tips = std::make_unique<CKeyboardTips>();
        w.tips->Create(dlg.GetSafeHwnd());
      }
      if (w.tips->IsWindowVisible()) {
        w.tips->HideTips();
      } else {
        CPoint top(r.CenterPoint().x, r.top - 4);
        dlg.ClientToScreen(&top);
        w.tips->ShowTips("Key: F5", "Macro", "Open profile 2", top);
      }
      break;
    }
    case kPopupsLoadingButton: {
      SectionWindows& w = WindowsOf(dlg);
      if (!w.loading || !IsWindow(w.loading->GetSafeHwnd())) {
        w.loading = std::make_unique<LoadingWnd>();
        CRect wr;
        dlg.GetWindowRect(&wr);
        CPoint c = wr.CenterPoint();
        w.loading->CreateDlg(dlg.GetSafeHwnd(), CRect(c.x - 120, c.y - 80, c.x + 120, c.y + 80));
      }
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace LumoDemo
