// Passive controls: picture modes, GIF animation, photo frames, sliding pictures, text alignment
// and marks, and the text area.
#include <functional>
#include <string>
#include <vector>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::Pixel;
using toolkit_test::RecordingDialog;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Writes a 20 x 10 picture, red on the left half and blue on the right, into the test skin.
void WriteTwoColourPicture(const char* name) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 10);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, 10, 10);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 10, 0, 10, 10);
  cairo_fill(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(s, (toolkit_test::SkinRoot() + "skins/theme1/" + name).c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

class PictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WriteTwoColourPicture("t_two.png");
    ASSERT_TRUE(LumoDemo::WriteSolidGif(toolkit_test::SkinRoot() + "skins/theme1/t_anim.gif", 8, 8,
                                        {0xFF0000, 0x00FF00, 0x0000FF}));
  }
  void SetUp() override { hwnd = toolkit_test::CreateShown(dlg, 400, 300); }
  void TearDown() override { dlg.DestroyWindow(); }
  uint32_t Background() { return Pixel(Headless::Snapshot(hwnd), 390, 290); }
  // Rows of `r` that hold any pixel differing from the background.
  std::vector<int> InkRows(CRect r) {
    uint32_t bg = Background();
    cairo_surface_t* shot = Headless::Snapshot(hwnd);
    std::vector<int> rows;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (Pixel(shot, x, y) != bg) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  }

  RecordingDialog dlg;
  HWND hwnd = nullptr;
};

}  // namespace

TEST_F(PictureTest, ShowModesPlaceTileStretchOrCutThePicture) {
  const CRect r(20, 20, 60, 60);
  struct Case {
    const char* name;
    enumShowMode mode;
    CRect custom;
    CPoint at;
    uint32_t colour;  // 0: the window background
  } cases[] = {
      {"placed bottom-right: right half", SHOW_MODE_NORMAL, {}, {55, 55}, kBlue},
      {"placed bottom-right: left half", SHOW_MODE_NORMAL, {}, {45, 55}, kRed},
      {"placed bottom-right: nothing at the top", SHOW_MODE_NORMAL, {}, {25, 25}, 0},
      {"tiled: second tile across", SHOW_MODE_TILE, {}, {45, 35}, kRed},
      {"tiled: its right half", SHOW_MODE_TILE, {}, {55, 35}, kBlue},
      {"stretched: left", SHOW_MODE_STRETCH, {}, {25, 25}, kRed},
      {"stretched: right", SHOW_MODE_STRETCH, {}, {55, 55}, kBlue},
      {"custom part: the blue half", SHOW_MODE_CUSTOM, {10, 0, 20, 10}, {25, 25}, kBlue},
      {"custom part reaching outside is cut", SHOW_MODE_CUSTOM, {15, 0, 400, 10}, {25, 25}, kBlue},
      {"custom part wholly outside draws nothing", SHOW_MODE_CUSTOM, {100, 100, 200, 200}, {40, 40}, 0},
  };
  const uint32_t bg = Background();
  UINT id = 10;
  for (const Case& c : cases) {
    auto* pic = static_cast<MPicture*>(dlg.CreateControl("MPicture", ++id, r, "", 1, 1));
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->SetImage("t_two.png", 1), 1);
    pic->SetAlignment(ALIGN_RIGHT, VALIGN_BOTTOM);
    pic->SetShowMode(c.mode);
    pic->SetCustomRect(c.custom);
    EXPECT_EQ(Pixel(Headless::Snapshot(hwnd), c.at.x, c.at.y), c.colour ? c.colour : bg) << c.name;
    dlg.GetPaintManager().RemoveControl(pic);
  }
}

TEST_F(PictureTest, SettingTheCurrentShowModeChangesNothing) {
  auto* pic = static_cast<MPicture*>(dlg.CreateControl("MPicture", 1, CRect(20, 20, 60, 60), "", 1, 1));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->SetShowMode(SHOW_MODE_NORMAL), 0);
  EXPECT_EQ(pic->SetShowMode(SHOW_MODE_FRAME, 4), 1);
  EXPECT_EQ(pic->SetShowMode(SHOW_MODE_FRAME, 4), 0);
  EXPECT_EQ(pic->SetShowMode(SHOW_MODE_FRAME, 6), 1) << "a new corner is a change";
  pic->SetShowModeMID(2, 2, 2, 2);
  EXPECT_EQ(pic->GetShowMode(), SHOW_MODE_MID);
}

TEST_F(PictureTest, GifFramesAdvanceEveryFifthTickAndWrap) {
  auto* gif = static_cast<CGifPicture*>(dlg.CreateControl("CGifPicture", 1, CRect(20, 20, 52, 52), "", 1, 1));
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(gif->SetImage("t_anim.gif", 1), 1);
  ASSERT_EQ(gif->GetFrameCount(), 3);
  const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  EXPECT_EQ(gif->SetRunState(1, 0), 1);
  std::vector<int> frames;
  for (int tick = 1; tick <= 16; ++tick) {
    gif->OnTimer();
    if (tick % 5 == 4 || tick % 5 == 0) frames.push_back(gif->GetCurrentFrame());
  }
  // Before and after every fifth tick: 0→1, 1→2, 2→0 (wrapped).
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 0}));
  EXPECT_EQ(Pixel(Headless::Snapshot(hwnd), 36, 36), colours[gif->GetCurrentFrame()]);
  // Stopped on a chosen frame, ticks change nothing; a frame out of range wraps into it.
  EXPECT_EQ(gif->SetRunState(0, 2), 1);
  for (int i = 0; i < 10; ++i) gif->OnTimer();
  EXPECT_EQ(gif->GetCurrentFrame(), 2);
  EXPECT_EQ(Pixel(Headless::Snapshot(hwnd), 36, 36), colours[2]);
  EXPECT_EQ(gif->SetRunState(0, 4), 1);
  EXPECT_EQ(gif->GetCurrentFrame(), 1);
}

TEST_F(PictureTest, GifPictureWithoutFramesRefusesToRun) {
  struct Case {
    const char* file;
    int loads;
    int frames;
  } cases[] = {{"pic_demo.png", 1, 1}, {"no_such.gif", 0, 0}};
  UINT id = 10;
  for (const Case& c : cases) {
    auto* gif = static_cast<CGifPicture*>(dlg.CreateControl("CGifPicture", ++id, CRect(20, 20, 52, 52), "", 1, 1));
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->SetImage(c.file, 1), c.loads) << c.file;
    EXPECT_EQ(gif->GetFrameCount(), c.frames) << c.file;
    EXPECT_EQ(gif->SetRunState(1, 0), 0) << c.file;
    EXPECT_EQ(gif->GetRun(), 0) << c.file;
    EXPECT_EQ(gif->OnTimer(), 0) << c.file;
    EXPECT_NE(Headless::Snapshot(hwnd), nullptr) << c.file;
    dlg.GetPaintManager().RemoveControl(gif);
  }
}

TEST_F(PictureTest, PointerStartsAndStopsAnActivatedGif) {
  auto* gif = static_cast<CGifPicture*>(dlg.CreateControl("CGifPicture", 1, CRect(20, 20, 52, 52), "", 1, 1));
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(gif->SetImage("t_anim.gif", 1), 1);
  gif->SetMouseMoveActive(true);
  Headless::MouseMove(hwnd, 30, 30);
  EXPECT_EQ(gif->GetRun(), 1);
  for (int i = 0; i < 5; ++i) gif->OnTimer();
  EXPECT_EQ(gif->GetCurrentFrame(), 1);
  Headless::MouseMove(hwnd, 300, 200);
  EXPECT_EQ(gif->GetRun(), 0);
  EXPECT_EQ(gif->GetCurrentFrame(), 0);
}

TEST_F(PictureTest, PhotoFrameLaysItsFrameOverThePictureAndReportsPresses) {
  auto* photo = static_cast<CPhotoFrame*>(dlg.CreateControl("CPhotoFrame", 1, CRect(20, 20, 80, 80), "", 1, 1));
  ASSERT_NE(photo, nullptr);
  ASSERT_EQ(photo->SetImage("t_two.png", 1), 1);
  photo->SetShowMode(SHOW_MODE_STRETCH);
  ASSERT_EQ(photo->SetPhotoFrame("frame_demo.png", 1), 1);
  EXPECT_EQ(photo->SetPhotoFrame("missing.png", 1), 0);
  ASSERT_EQ(photo->SetPhotoFrame("frame_demo.png", 1), 1);
  cairo_surface_t* shot = Headless::Snapshot(hwnd);
  EXPECT_EQ(Pixel(shot, 30, 50), kRed) << "the picture shows inside the frame";
  EXPECT_NE(Pixel(shot, 22, 50), kRed) << "the frame covers the picture's edge";
  Headless::Click(hwnd, 40, 40);
  EXPECT_EQ(dlg.Count(1, NOTIFY_LBUTTONDOWN), 1);
}

TEST_F(PictureTest, SlidingPictureWrapsAfterItsWidth) {
  auto* slide = static_cast<CSliderPicture*>(dlg.CreateControl("CSliderPicture", 1, CRect(20, 20, 60, 30), "", 1, 1));
  ASSERT_NE(slide, nullptr);
  ASSERT_EQ(slide->SetImage("t_two.png", 1), 1);
  slide->SetShowMode(SHOW_MODE_STRETCH);
  slide->SetRun(1, SLIDER_LEFT);
  for (int i = 0; i < 20; ++i) slide->OnTimer();
  EXPECT_EQ(slide->GetOffset(), 20);
  // Half way: the blue half has moved to where the red one was, and the red one follows it.
  cairo_surface_t* shot = Headless::Snapshot(hwnd);
  EXPECT_EQ(Pixel(shot, 25, 25), kBlue);
  EXPECT_EQ(Pixel(shot, 55, 25), kRed);
  for (int i = 0; i < 20; ++i) slide->OnTimer();
  EXPECT_EQ(slide->GetOffset(), 0);
  slide->SetRun(0, SLIDER_LEFT);
  EXPECT_EQ(slide->OnTimer(), 0);
}

TEST_F(PictureTest, TextSitsWhereItsVerticalAlignmentSays) {
  const CRect r(20, 100, 220, 190);
  struct Case {
    UINT vAlign;
    int firstRowAtLeast;
    int lastRowBelow;
  } cases[] = {
      {VALIGN_TOP, r.top, r.top + 30},
      {VALIGN_CENTER, r.top + 30, r.bottom - 30},
      {VALIGN_BOTTOM, r.bottom - 30, r.bottom},
  };
  UINT id = 10;
  for (const Case& c : cases) {
    auto* text = static_cast<MText*>(dlg.CreateControl("MText", ++id, r, "Hg", 1, 1));
    ASSERT_NE(text, nullptr);
    text->SetFont(nullptr, 20, FontStyleRegular);
    text->SetVAlignment(c.vAlign);
    std::vector<int> rows = InkRows(r);
    ASSERT_FALSE(rows.empty()) << "alignment " << c.vAlign;
    EXPECT_GE(rows.front(), c.firstRowAtLeast) << "alignment " << c.vAlign;
    EXPECT_LT(rows.back(), c.lastRowBelow) << "alignment " << c.vAlign;
    dlg.GetPaintManager().RemoveControl(text);
  }
}

TEST_F(PictureTest, MarkedWordIsDrawnInTheMarkColourAfterTheTextBeforeIt) {
  const CRect r(20, 100, 380, 140);
  const uint32_t markColour = 0xFFED801B;
  struct Case {
    const char* name;
    const char* mark;
    int searchStart;
    bool marked;
  } cases[] = {
      {"mark found", "WWW", 0, true},
      {"mark not in the title", "QQQ", 0, false},
      {"mark before the search start", "WWW", 10, false},
      {"search start past the end", "WWW", 500, false},
      {"empty mark", "", 0, false},
  };
  UINT id = 10;
  for (const Case& c : cases) {
    auto* text = static_cast<MText*>(dlg.CreateControl("MText", ++id, r, "", 1, 1));
    ASSERT_NE(text, nullptr);
    text->SetFont(nullptr, 24, FontStyleBold);
    text->SetTitleMarkText("MMM WWW MMM", c.mark);
    text->SetMarkText(c.mark, c.searchStart);
    cairo_surface_t* shot = Headless::Snapshot(hwnd);
    int markPixels = 0, firstMarkX = r.right;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (Pixel(shot, x, y) == markColour) {
          ++markPixels;
          firstMarkX = std::min(firstMarkX, x);
        }
      }
    }
    EXPECT_EQ(markPixels > 0, c.marked) << c.name;
    if (c.marked) {
      // "MMM " comes first, in the text colour.
      int beforeWidth = MRender::GetTextBounds(text->GetFontSpec(), "MMM").cx;
      EXPECT_GT(firstMarkX, r.left + beforeWidth) << c.name;
    }
    dlg.GetPaintManager().RemoveControl(text);
  }
}

TEST_F(PictureTest, TextAreaFillsLikeAnAreaAndDrawsItsTitle) {
  CTextArea area("Title", 1, 1);
  area.SetControlRect(CRect(0, 0, 120, 40));
  area.SetTransparent(0, 0, RGB(0, 0, 0x80));
  area.SetFont(nullptr, 20, FontStyleBold);
  cairo_surface_t* target = MRender::CreateARGB32Bitmap(120, 40, nullptr);
  ASSERT_NE(target, nullptr);
  {
    MCanvas dc(target);
    area.Draw(dc, CRect(0, 0, 120, 40));
  }
  EXPECT_EQ(Pixel(target, 2, 2), 0xFF000080u);
  int white = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) white += Pixel(target, x, y) == 0xFFFFFFFF;
  }
  EXPECT_GT(white, 10);
  area.SetFrame(1, Color(0xFFFF0000));
  area.SetUpdate(0);  // without a parent nobody drops the cached picture
  {
    MCanvas dc(target);
    area.Draw(dc, CRect(0, 0, 120, 40));
  }
  EXPECT_EQ(Pixel(target, 0, 0), kRed);
  EXPECT_EQ(Pixel(target, 2, 2), 0xFF000080u);
  cairo_surface_destroy(target);
}

TEST_F(PictureTest, AnimationTimerSleepsOnceEveryAnimatedControlStops) {
  PaintManager& pm = dlg.GetPaintManager();
  dlg.SetMTimer(10);
  auto* gif = static_cast<CGifPicture*>(dlg.CreateControl("CGifPicture", 1, CRect(20, 20, 52, 52), "", 1, 1));
  auto* bar = static_cast<MProgress*>(dlg.CreateControl("MProgress", 2, CRect(20, 60, 120, 70), "", 1, 1));
  auto* slide = static_cast<CSliderPicture*>(dlg.CreateControl("CSliderPicture", 3, CRect(20, 80, 60, 90), "", 1, 1));
  auto* timer = static_cast<CTimerButton*>(dlg.CreateControl("CTimerButton", 4, CRect(20, 100, 120, 130), "T", 1, 1));
  ASSERT_TRUE(gif && bar && slide && timer);
  ASSERT_EQ(gif->SetImage("t_anim.gif", 1), 1);
  EXPECT_TRUE(Headless::PumpUntil([&] { return pm.IsMTimerParked(); }, 1000)) << "a loaded GIF that does not run";
  struct Step {
    const char* name;
    std::function<void(int)> run;
  } steps[] = {
      {"GIF", [&](int on) { gif->SetRunState(on, 0); }},
      {"progress", [&](int on) { bar->SetRun(on, 0); }},
      {"sliding picture", [&](int on) { slide->SetRun(on, SLIDER_LEFT); }},
      {"countdown", [&](int on) { timer->SetRun(on); }},
  };
  for (const Step& s : steps) {
    s.run(1);
    EXPECT_FALSE(pm.IsMTimerParked()) << s.name;
    s.run(0);
    EXPECT_TRUE(Headless::PumpUntil([&] { return pm.IsMTimerParked(); }, 1000)) << s.name;
  }
  // Running on real ticks: the GIF steps on by itself.
  gif->SetRunState(1, 0);
  EXPECT_TRUE(Headless::PumpUntil([&] { return gif->GetCurrentFrame() == 2; }, 3000));
}
