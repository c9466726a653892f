// The keyboard view with a shipped layout, the key function grid, the macro record list and the device status
// controls in a real window under an X server: the screen matches the toolkit's render, and both are saved.
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <cstdlib>
#include <string>

#include "ScreenCompare.h"
#include "TestPaths.h"
#include "formats/KeyboardLayout.h"

using namespace LumoUI;

namespace {

class ViewsPanel : public MPanel {
 public:
  explicit ViewsPanel(int visible) : MPanel(visible) {}
};

const bool kPanelRegistered = ControlFactory::Register(
    "DeviceViewsPanel", FACTORY_WINDOW, [](const ControlArgs& a) -> MControl* { return new ViewsPanel(a.visible); });

}  // namespace

TEST(DeviceViewsDisplay, ScreenMatchesTheRenderOfTheDeviceControls) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(kPanelRegistered);
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk)) << "GTK cannot open " << display;
  const std::string data = std::string(KELTRANE_DATA_DIR) + "/";
  Manager::SetResourcePath(data);
  Manager::InitGdiplus();
  keltrane::KeyboardLayout layout;
  ASSERT_TRUE(layout.LoadFile(data + "layouts/k7pro.xml", nullptr));

  const int w = 1280, h = 760;
  MDialog dlg;
  HWND hwnd = dlg.Create(nullptr, "Device views", 0x96000000, 0, CRect(10, 10, 10 + w, 10 + h));
  ASSERT_NE(hwnd, nullptr);
  dlg.GetPaintManager().SetBackColor(RGB(0x1B, 0x1F, 0x27), RGB(0x1B, 0x1F, 0x27));
  auto* view = static_cast<KeyboardCtrl*>(dlg.CreateControl("KeyboardCtrl", 10, CRect(20, 10, 960, 310), "K7", 1, 1));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->SetKeyboardImage("keyboard/" + layout.KeyboardImage()), 1);
  view->SetWidthAndHeight(940, 300);
  for (const keltrane::LayoutKey& k : layout.Keys())
    view->AddKeyItem(k.name.c_str(), k.description.c_str(), k.code,
                     CRect(k.rect.left, k.rect.top, k.rect.right, k.rect.bottom), k.icon);
  view->SetKeyboardCtrlMode(KEYBOARD_MODE_KEYCOLOR);
  for (KEY_INFO* key : view->GetKeyItems())
    view->SetKeyColor(key->keyValue, RGB(key->index * 2, 200, 255 - key->index * 2));

  auto* panel = static_cast<MPanel*>(dlg.CreateControl("DeviceViewsPanel", 11, CRect(0, 320, w, h), "", 1, 1));
  ASSERT_NE(panel, nullptr);
  auto* grid =
      static_cast<KeyFuncControl*>(panel->CreateControl("KeyFuncControl", 12, CRect(20, 330, 930, 580), "", 1, 1));
  ASSERT_NE(grid, nullptr);
  grid->SetImage("img_customkey.png", 4);
  grid->m_fontSize = 10;
  grid->InitItemInfo();
  grid->SetItemCheckByItemData(44, 0, 0);
  auto* steps = static_cast<CRecordList*>(panel->CreateControl("CRecordList", 13, CRect(20, 590, 460, 750), "", 1, 1));
  ASSERT_NE(steps, nullptr);
  steps->m_fontSize = 14;
  for (int i = 0; i < 6; ++i) steps->AddString(i % 2 ? "A" : "Shift", i % 2 ? 3 : 2, 4, 30 + i * 10);
  auto* devices = static_cast<CDeviceCtrl*>(dlg.CreateControl("CDeviceCtrl", 14, CRect(980, 20, 1260, 200), "", 1, 1));
  ASSERT_NE(devices, nullptr);
  devices->SetImage("img_device_state.png", 2);
  devices->AddDevice("K7 Pro", 0, 0, 201, true);
  devices->AddDevice("K3 TKL", 0, 0, 150, true);
  devices->SetDeviceState(201, DEVICE_CONNECTED);
  auto* update = static_cast<UpgradeButton*>(
      panel->CreateControl("UpgradeButton", 15, CRect(980, 600, 1120, 636), "Update", 1, 1));
  ASSERT_NE(update, nullptr);
  update->SetImage("btn_apply.png", 4);
  update->SetUpgradeStatus(1);

  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000)) << "never painted";
  Headless::PumpFor(300);
  const int differing = toolkit_test::CompareScreenWithRender(dlg, KELTRANE_SCREENSHOT_DIR, "device_views");
  ASSERT_GE(differing, 0) << "the screen cannot be read";
  EXPECT_LE(differing, w * h / 200) << differing << " of " << w * h << " pixels differ";
  dlg.DestroyWindow();
}
