// The gallery of every control in a real window under an X server: what the screen shows matches the toolkit's own
// render of the same window, apart from the animated controls; both pictures are saved for a person to look at.
#include <gtest/gtest.h>
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <cstdlib>
#include <string>

#include "DemoDialog.h"
#include "DemoSkin.h"
#include "ScreenCompare.h"
#include "TestPaths.h"

using namespace LumoUI;

TEST(GalleryDisplay, ScreenMatchesTheRenderOfEveryControl) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_TRUE(Manager::SetBackend(BackendKind::Gtk)) << "GTK cannot open " << display;
  std::string root = LumoDemo::MakeTempFolder("lumoui-gallery");
  ASSERT_TRUE(LumoDemo::WriteDemoSkin(root));
  Manager::SetResourcePath(root);
  Manager::InitGdiplus();

  LumoDemo::DemoDialog dlg(0, true);
  const int w = LumoDemo::kGalleryWidth, h = LumoDemo::kGalleryHeight;
  HWND hwnd = dlg.Create(nullptr, "LumoUI gallery", 0x96000000, 0, CRect(20, 20, 20 + w, 20 + h));
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(Headless::PumpUntil([&] { return Headless::PaintCount(hwnd) > 0; }, 5000)) << "never painted";
  Headless::PumpFor(300);

  const int differing = toolkit_test::CompareScreenWithRender(dlg, KELTRANE_SCREENSHOT_DIR, "gallery");
  ASSERT_GE(differing, 0) << "the screen cannot be read";
  // The GIF, the countdown, the progress bar and the sliding picture move between the two
  // pictures; they cover well under 2 % of the window.
  EXPECT_LE(differing, w * h / 50) << differing << " of " << w * h << " pixels differ";
  dlg.DestroyWindow();
}
