// Drawing at a scale factor of 2: the window's picture has twice the pixels in each direction, flat parts look as
// at scale 1, and text is drawn anew at the finer pixels rather than enlarged; a change of scale redraws the caches.
#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::Pixel;

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture Take(HWND hwnd) {
  cairo_surface_t* s = Headless::Snapshot(hwnd);
  Picture p;
  p.width = cairo_image_surface_get_width(s);
  p.height = cairo_image_surface_get_height(s);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(Pixel(s, x, y));
  return p;
}

// A dialog of 200 x 100 with a skinned button "Scaled text" at (20, 20, 180, 60).
Picture Render(int scale, MButton** made = nullptr, HWND* window = nullptr, MDialog* keep = nullptr) {
  Headless::SetScaleFactorForTesting(scale);
  MDialog local;
  MDialog& dlg = keep ? *keep : local;
  HWND hwnd = toolkit_test::CreateShown(dlg, 200, 100);
  auto* b = static_cast<MButton*>(dlg.CreateControl("MButton", 7, CRect(20, 20, 180, 60), "Scaled text", 1, 1));
  b->SetImage("btn_demo.png", 4);
  b->SetFrameSize(6);
  Picture p = Take(hwnd);
  if (made) *made = b;
  if (window) *window = hwnd;
  if (!keep) dlg.DestroyWindow();
  Headless::SetScaleFactorForTesting(1);
  return p;
}

TEST(Scale, PictureDoublesFlatPartsStayAndTextIsDrawnAtTheFinerPixels) {
  Picture one = Render(1), two = Render(2);
  ASSERT_EQ(one.width, 200);
  ASSERT_EQ(two.width, 400);
  ASSERT_EQ(two.height, 200);
  // Flat places: the dialog's fill and the inside of the button away from its text.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{5, 90}, {190, 5}, {24, 40}, {175, 40}})
    EXPECT_EQ(two.At(2 * x, 2 * y), one.At(x, y)) << x << "," << y;
  // The text: enlarging the scale-1 picture would make every 2 x 2 block one colour; a picture
  // drawn at scale 2 has blocks with different pixels inside the text.
  int mixed = 0;
  for (int y = 30; y < 50; ++y)
    for (int x = 40; x < 160; ++x) {
      uint32_t a = two.At(2 * x, 2 * y);
      mixed += a != two.At(2 * x + 1, 2 * y) || a != two.At(2 * x, 2 * y + 1) || a != two.At(2 * x + 1, 2 * y + 1);
    }
  EXPECT_GT(mixed, 50);
}

TEST(Scale, ChangingTheScaleRedrawsTheCachesAtTheNewOne) {
  MDialog dlg;
  MButton* button = nullptr;
  HWND hwnd = nullptr;
  Render(2, &button, &hwnd, &dlg);
  ASSERT_NE(button->GetMemBitmap(), nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(button->GetMemBitmap()), 2 * 4 * 160);
  Headless::SetScaleFactorForTesting(1);
  dlg.GetPaintManager().InvalidateRect(nullptr);
  Picture back = Take(hwnd);
  EXPECT_EQ(back.width, 200);
  EXPECT_EQ(cairo_image_surface_get_width(button->GetMemBitmap()), 4 * 160);
  dlg.DestroyWindow();
}

}  // namespace
