// The keyboard view: hit-testing and notifications, the colour toggle, the display modes' drawing, the rubber
// band, the light preview animation and the tip texts.
#include <lumoui/KeyboardCtrl.h>

#include <string>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::Alpha;
using toolkit_test::Pixel;
using toolkit_test::RecordingDialog;

namespace {

constexpr UINT kId = 40;

// A 300 x 120 dark keyboard picture in the skin folder.
void WritePicture() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 120);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_paint(cr);
  cairo_destroy(cr);
  toolkit_test::SkinRoot();
  cairo_surface_write_to_png(s, Manager::SkinPath("kb_test.png").c_str());
  cairo_surface_destroy(s);
}

// A dialog of 400 x 200 with the control at (20, 20, 340, 160); the picture sits at
// offset (10, 10) inside it. Keys: A (0,0)-(40,40), B right beside it (40,0)-(80,40),
// C (100,60)-(160,100), D with A's value at (200,0)-(240,40).
class KeyboardCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePicture();
    hwnd = toolkit_test::CreateShown(dlg, 400, 200);
    ctrl = static_cast<KeyboardCtrl*>(dlg.CreateControl("KeyboardCtrl", kId, CRect(20, 20, 340, 160), "K7", 1, 1));
    ASSERT_NE(ctrl, nullptr);
    ctrl->AddKeyItem("A", "Key A", 0x41, CRect(0, 0, 40, 40), "");
    ctrl->AddKeyItem("B", "Key B", 0x42, CRect(40, 0, 80, 40), "");
    ctrl->AddKeyItem("C", "Key C", 0x43, CRect(100, 60, 160, 100), "");
    ctrl->AddKeyItem("D", "Key D", 0x41, CRect(200, 0, 240, 40), "");
    ASSERT_EQ(ctrl->SetKeyboardImage("kb_test.png"), 1);
    ctrl->SetWidthAndHeight(300, 120);  // centred: x offset (320 - 300) / 2 = 10, y offset 0
    Headless::Pump();
  }
  void TearDown() override { dlg.DestroyWindow(); }

  // Window client point of a picture point.
  static CPoint At(int x, int y) { return {20 + 10 + x, 20 + y}; }
  void Click(CPoint p) {
    Headless::MouseMove(hwnd, p.x, p.y);
    Headless::Click(hwnd, p.x, p.y);
    Headless::Pump();
  }
  uint32_t PixelAt(CPoint p) { return Pixel(Headless::Snapshot(hwnd), p.x, p.y); }

  RecordingDialog dlg;
  HWND hwnd = nullptr;
  KeyboardCtrl* ctrl = nullptr;
};

TEST_F(KeyboardCtrlTest, PictureIsCentredInTheControl) {
  EXPECT_EQ(ctrl->GetPictureOffset(), CPoint(10, 0));
  KeyboardCtrl wide;
  wide.SetControlRect(CRect(0, 0, 1000, 400));
  wide.SetWidthAndHeight(900, 300);
  EXPECT_EQ(wide.GetPictureOffset(), CPoint(50, 0));
}

TEST_F(KeyboardCtrlTest, ClickSelectsTheKeyUnderThePointerAndNotifiesIt) {
  struct Case {
    CPoint point;
    int index;
    DWORD value;
  };
  const Case cases[] = {
      {At(20, 20), 0, 0x41},  {At(39, 39), 0, 0x41}, {At(40, 20), 1, 0x42},  // the shared edge belongs to B
      {At(130, 80), 2, 0x43}, {At(220, 5), 3, 0x41},                         // D carries A's value
      {At(90, 50), -1, 0},    {At(299, 119), -1, 0},                         // on the picture between keys
  };
  for (const Case& c : cases) {
    dlg.notes.clear();
    Click(c.point);
    ASSERT_EQ(dlg.Count(kId, NOTIFY_CLICK), 1) << c.point.x << "," << c.point.y;
    EXPECT_EQ(static_cast<int>(dlg.notes.back().wParam), c.index) << c.point.x << "," << c.point.y;
    EXPECT_EQ(static_cast<DWORD>(dlg.notes.back().lParam), c.value);
    EXPECT_EQ(ctrl->GetCurrentKeyValue(), c.value);
  }
  dlg.notes.clear();
  Click(CPoint(380, 180));  // outside the control
  EXPECT_EQ(dlg.Count(kId, NOTIFY_CLICK), 0);
}

TEST_F(KeyboardCtrlTest, RightClickNotifiesTheKeyUnderThePointer) {
  Headless::MouseMove(hwnd, At(130, 80).x, At(130, 80).y);
  Headless::MouseDown(hwnd, Headless::kRight, At(130, 80).x, At(130, 80).y);
  Headless::MouseUp(hwnd, Headless::kRight, At(130, 80).x, At(130, 80).y);
  Headless::Pump();
  ASSERT_EQ(dlg.Count(kId, NOTIFY_RBUTTONUP), 1);
  EXPECT_EQ(static_cast<int>(dlg.notes.back().wParam), 2);
  EXPECT_EQ(static_cast<DWORD>(dlg.notes.back().lParam), 0x43u);
  EXPECT_EQ(ctrl->GetSelectItem(), 2);
}

TEST_F(KeyboardCtrlTest, KeyColourModeTogglesTheCustomColourAndOnlyTheFirstKeyOfAValueIsSet) {
  ctrl->SetKeyboardCtrlMode(KEYBOARD_MODE_KEYCOLOR);
  ctrl->ResetAllItemsColor(RGB(0, 255, 0));
  ctrl->SetCustomColor(RGB(0, 0, 255));
  Click(At(130, 80));
  EXPECT_EQ(ctrl->GetKeyColor(0x43), 0u);  // a colour becomes 0
  Click(At(130, 80));
  EXPECT_EQ(ctrl->GetKeyColor(0x43), RGB(0, 0, 255));  // 0 becomes the custom colour

  ctrl->SetKeyColor(0x41, RGB(9, 9, 9));
  auto keys = ctrl->GetKeyItems();
  EXPECT_EQ(keys[0]->colour, RGB(9, 9, 9));
  EXPECT_EQ(keys[3]->colour, RGB(0, 255, 0));
  ctrl->SetKeyColor(0x99, RGB(1, 1, 1));  // no such key: nothing changes
  EXPECT_EQ(ctrl->GetKeyColor(0x99), 0u);
}

// Pixels of each mode: the middle of key C's left outline (x = 100 in the
// picture) and the inside of key C away from its label.
TEST_F(KeyboardCtrlTest, EachModeDrawsTheColoursItIsGiven) {
  const CPoint edge = At(100, 80), inside = At(104, 64);
  ctrl->SetKeyColor(0x43, RGB(255, 0, 0));

  ctrl->SetKeyboardCtrlMode(KEYBOARD_MODE_PLAIN);
  EXPECT_EQ(PixelAt(inside), 0xFF007ACCu);

  ctrl->SetKeyboardCtrlMode(KEYBOARD_MODE_KEYCOLOR);
  EXPECT_EQ(PixelAt(edge) & 0xFFFFFF, 0xFF0000u);    // red, drawn opaque
  EXPECT_NE(PixelAt(inside) & 0xFFFFFF, 0xFF0000u);  // an outline, not a fill

  ctrl->SetKeyboardCtrlMode(KEYBOARD_MODE_MUSIC);
  ctrl->SetKeyColor(0x43, RGB(0, 0, 255));
  ctrl->UpdateControl(1, 0);
  EXPECT_EQ(PixelAt(edge) & 0xFFFFFF, 0x0000FFu);

  ctrl->SetKeyboardCtrlMode(KEYBOARD_MODE_SELECT);
  uint32_t picture = PixelAt(edge);
  EXPECT_EQ(picture & 0xFFFFFF, 0x191919u);  // not selected: only the picture
  ctrl->SetKeyCheck(0x43, 1);
  ctrl->UpdateControl(1, 0);
  EXPECT_EQ(PixelAt(edge) & 0xFFFFFF, 0xFF0000u);

  // Light preview: cyan with the frame's alpha over the dark picture.
  const BYTE frames[] = {255, 255, 255, 255, 0, 0, 0, 0};
  ctrl->SetLightModeData(frames, sizeof frames);
  ctrl->SetKeyboardCtrlMode(KEYBOARD_MODE_LIGHT);
  EXPECT_EQ(PixelAt(edge) & 0xFFFFFF, 0x00FFFFu);
  ctrl->SetRunTimer(1);
  ctrl->OnTimer();
  EXPECT_EQ(PixelAt(edge) & 0xFFFFFF, 0x191919u);  // frame 1: alpha 0

  ctrl->SetKeyboardCtrlMode(7);  // an unknown mode draws nothing of its own
  EXPECT_EQ(Alpha(PixelAt(edge)), 0xFF);
  EXPECT_NE(PixelAt(edge) & 0xFFFFFF, 0x191919u);
}

TEST_F(KeyboardCtrlTest, LightFramesAdvanceWithTheTicksOfTheSpeedAndOnlyInTheLightMode) {
  std::vector<BYTE> data(300, 0);  // 4 keys: 75 frames
  ctrl->SetLightModeData(data.data(), static_cast<int>(data.size()));
  EXPECT_EQ(ctrl->GetLightFrameCount(), 75);
  ctrl->SetKeyboardCtrlMode(KEYBOARD_MODE_LIGHT);
  struct Case {
    int speed, ticksPerFrame;
  };
  for (Case c : {Case{0, 5}, Case{1, 4}, Case{2, 3}, Case{3, 2}, Case{4, 1}, Case{7, 1}, Case{-1, 1}}) {
    ctrl->SetLightModeData(data.data(), static_cast<int>(data.size()));
    ctrl->SetLightSpeed(c.speed);
    for (int i = 1; i < c.ticksPerFrame; ++i) ctrl->OnControlTimer();
    EXPECT_EQ(ctrl->GetCurrentLightFrame(), 0) << "speed " << c.speed;
    ctrl->OnControlTimer();
    EXPECT_EQ(ctrl->GetCurrentLightFrame(), 1) << "speed " << c.speed;
  }
  ctrl->SetLightSpeed(4);
  for (int i = 0; i < 74; ++i) ctrl->OnControlTimer();
  EXPECT_EQ(ctrl->GetCurrentLightFrame(), 0);  // wrapped after the last frame

  ctrl->SetKeyboardCtrlMode(KEYBOARD_MODE_KEYCOLOR);
  ctrl->OnControlTimer();
  EXPECT_EQ(ctrl->GetCurrentLightFrame(), 0);

  ctrl->SetLightModeData(nullptr, 0);
  EXPECT_EQ(ctrl->GetLightFrameCount(), 0);
  std::vector<BYTE> few(3, 1);  // fewer bytes than keys: no whole frame
  ctrl->SetLightModeData(few.data(), 3);
  EXPECT_EQ(ctrl->GetLightFrameCount(), 0);
}

TEST_F(KeyboardCtrlTest, RubberBandChecksTheKeysItMeetsAndNotifiesOnRelease) {
  ctrl->SetKeyboardCtrlMode(KEYBOARD_MODE_SELECT);
  ctrl->EnableFrameSelect(1);
  auto drag = [&](CPoint from, std::vector<CPoint> path) {
    Headless::MouseMove(hwnd, from.x, from.y);
    Headless::MouseDown(hwnd, Headless::kRight, from.x, from.y);
    for (CPoint p : path) Headless::MouseMove(hwnd, p.x, p.y);
    Headless::MouseUp(hwnd, Headless::kRight, path.back().x, path.back().y);
    Headless::Pump();
  };
  drag(At(10, 10), {At(60, 50)});  // meets A and B
  EXPECT_EQ(dlg.Count(kId, NOTIFY_FRAMESELECT), 1);
  EXPECT_EQ(ctrl->GetCheckItemCount(), 2);
  EXPECT_EQ(dlg.Count(kId, NOTIFY_RBUTTONUP), 0);

  drag(At(120, 70), {At(145, 95), At(124, 74)});  // ends 4 px wide: an empty band
  EXPECT_EQ(ctrl->GetCheckItemCount(), 0);

  // Within 20 px of the band's corner the band stays; at 21 it follows.
  drag(At(0, 0), {At(25, 25), At(45, 45), At(66, 46)});
  auto keys = ctrl->GetKeyItems();
  EXPECT_EQ(keys[1]->checked, 1) << "the move to (66, 46) is 21 px from (45, 45)";
  drag(At(0, 0), {At(25, 25), At(45, 45), At(65, 45)});
  keys = ctrl->GetKeyItems();
  EXPECT_EQ(keys[1]->checked, 1) << "(65, 45) is within 20 px: the band from (45, 45) already met B";
  drag(At(0, 0), {At(25, 25), At(36, 36)});
  keys = ctrl->GetKeyItems();
  EXPECT_EQ(keys[1]->checked, 0);
  EXPECT_EQ(keys[0]->checked, 1);

  ctrl->ResetAllItemCheck();
  EXPECT_EQ(ctrl->GetCheckItemCount(), 0);
  EXPECT_EQ(ctrl->GetSelectItem(), -1);
}

TEST_F(KeyboardCtrlTest, TipsShowTheKeysTextsOrItsDescriptionAndTheTitle) {
  ctrl->EnableKBTips(true);
  ctrl->SetTipKey(0x42, "Macro", "Run: build");
  Headless::MouseMove(hwnd, At(60, 20).x, At(60, 20).y);
  Headless::MouseMove(hwnd, At(61, 21).x, At(61, 21).y);
  EXPECT_EQ(ctrl->GetTipLines(), (std::vector<CString>{"Key B", "Macro", "Run: build"}));
  EXPECT_EQ(ctrl->GetTipAnchor(), CPoint(At(60, 0).x, At(60, 0).y));
  ASSERT_NE(ctrl->GetTipWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(ctrl->GetTipWindow()->GetSafeHwnd()));
  EXPECT_EQ(ctrl->GetTipWindow()->GetLine(2), "Run: build");
  Headless::MouseMove(hwnd, At(130, 80).x, At(130, 80).y);
  Headless::MouseMove(hwnd, At(131, 80).x, At(131, 80).y);
  EXPECT_EQ(ctrl->GetTipLines(), (std::vector<CString>{"Key C", "K7", "Key C"}));
  Headless::MouseMove(hwnd, At(90, 50).x, At(90, 50).y);
  EXPECT_TRUE(ctrl->GetTipLines().empty());
  EXPECT_FALSE(IsWindowVisible(ctrl->GetTipWindow()->GetSafeHwnd()));
  ctrl->ResetTipKey();
  EXPECT_TRUE(ctrl->GetKeyItems()[1]->tip1.empty());
}

TEST_F(KeyboardCtrlTest, ClearItemForgetsKeysAndTheirLightFrames) {
  std::vector<BYTE> data(8, 255);
  ctrl->SetLightModeData(data.data(), 8);
  EXPECT_EQ(ctrl->GetLightFrameCount(), 2);
  ctrl->ClearItem();
  EXPECT_TRUE(ctrl->GetKeyItems().empty());
  EXPECT_EQ(ctrl->GetLightFrameCount(), 0);
  ctrl->SetKeyboardCtrlMode(KEYBOARD_MODE_LIGHT);
  ctrl->OnControlTimer();  // nothing to animate, nothing to index
  Click(At(20, 20));
  EXPECT_EQ(static_cast<int>(dlg.notes.back().wParam), -1);
  EXPECT_EQ(ctrl->AddKeyItem("E", "Key E", 0x45, CRect(0, 0, 10, 10), "missing-icon.png"), 0);
  EXPECT_EQ(ctrl->GetKeyItems()[0]->icon, nullptr);
}

}  // namespace
