// Rendering, image cache, compiled-in resources, fonts and colour conventions of LumoUI.
#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <cmath>
#include <cstring>

#include "ToolkitFixture.h"

using namespace LumoUI;
using toolkit_test::Alpha;
using toolkit_test::Pixel;

namespace {

struct ScopedSurface {
  explicit ScopedSurface(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
  ~ScopedSurface() { cairo_surface_destroy(s); }
  cairo_surface_t* s;
};

class ToolkitRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { hwnd = toolkit_test::CreateShown(dlg, 400, 300); }
  toolkit_test::RecordingDialog dlg;
  HWND hwnd = nullptr;
};

}  // namespace

TEST_F(ToolkitRenderTest, FirstRequestFixesTheFrameCount) {
  PaintManager& pm = dlg.GetPaintManager();
  ImgResInfo* first = pm.AddImgResInfo("btn_demo.png", 4);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->frameWidth, 40);
  EXPECT_EQ(first->count, 4);
  ImgResInfo* second = pm.AddImgResInfo("btn_demo.png", 2);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->frameWidth, 40);
  size_t cached = pm.GetImageCacheSize();
  EXPECT_EQ(pm.AddImgResInfo("no_such_image.png", 4), nullptr);
  EXPECT_EQ(pm.GetImageCacheSize(), cached) << "a failed load caches nothing";
}

TEST_F(ToolkitRenderTest, ImageNamesWithSubFoldersAreFound) {
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"icon/dot.png", true}, {"icon\\dot.png", true}, {"icon//dot.png", true}, {"nosuch/dot.png", false}};
  for (const Case& c : cases) {
    ImgResInfo* info = dlg.GetPaintManager().AddImgResInfo(c.name, 1);
    EXPECT_EQ(info != nullptr, c.found) << c.name;
    if (info) {
      EXPECT_EQ(info->image->GetWidth(), 12) << c.name;
    }
  }
}

TEST_F(ToolkitRenderTest, StripOf130PixelsShowsFourFramesOf32AndNeverTheLastColumns) {
  auto* button = static_cast<MButton*>(dlg.CreateControl("MButton", 7, CRect(20, 20, 52, 40), "", 1, 1));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->SetImage("strip130.png", 4), 1);
  button->SetFrameSize(0);
  EXPECT_EQ(button->GetImageSize().cx, 32);
  // Each state shows its own frame colour over the whole button, and never the magenta columns.
  struct State {
    const char* name;
    uint32_t colour;
  };
  auto check = [&](const State& st) {
    cairo_surface_t* shot = Headless::Snapshot(hwnd);
    ASSERT_NE(shot, nullptr);
    for (int y = 20; y < 40; ++y) {
      for (int x = 20; x < 52; ++x) {
        uint32_t p = Pixel(shot, x, y);
        ASSERT_NE(p, 0xFFFF00FFu) << st.name << " at " << x << "," << y;
        ASSERT_EQ(p, st.colour) << st.name << " at " << x << "," << y;
      }
    }
  };
  check({"normal", 0xFFFF0000});
  Headless::MouseMove(hwnd, 30, 30);
  check({"hover", 0xFF00FF00});
  Headless::MouseDown(hwnd, Headless::kLeft, 30, 30);
  check({"pressed", 0xFF0000FF});
  Headless::MouseUp(hwnd, Headless::kLeft, 30, 30);
  button->SetEnabled(0);
  check({"disabled", 0xFFFFFFFF});
}

TEST(ToolkitRenderRoundRect, FifthArgumentDividesTheSize) {
  struct Case {
    double w, h, divisor, rx, ry;
  } cases[] = {
      {40, 40, 12, 40.0 / 12 * 0.5, 40.0 / 12 * 0.5},
      {30, 20, 2, 7.5, 5},  // halves differ by 2.5: kept
      {200, 20, 2, 5, 5},   // differ by 45: both become the smaller
  };
  for (const Case& c : cases) {
    double rx, ry;
    MRender::RoundRectRadii(c.w, c.h, c.divisor, rx, ry);
    EXPECT_NEAR(rx, c.rx, 1e-9) << c.w << "x" << c.h << "/" << c.divisor;
    EXPECT_NEAR(ry, c.ry, 1e-9) << c.w << "x" << c.h << "/" << c.divisor;
  }
  // Drawn: with divisor 12 the left edge is straight from 2 pixels below the top (a radius of 12
  // would leave (10, 12) empty).
  ScopedSurface s(64, 64);
  cairo_t* cr = cairo_create(s.s);
  MRender::DrawRoundRectange(cr, 10, 10, 40, 40, 12, Color(0xFFFFFFFF), 2.0f, false, Color(0));
  cairo_destroy(cr);
  EXPECT_GT(Alpha(Pixel(s.s, 9, 14)), 128);
  EXPECT_EQ(Alpha(Pixel(s.s, 30, 30)), 0) << "no fill";
}

TEST(ToolkitRenderFade, AlphaRunsFromTheStartToTheEndPercentage) {
  struct Case {
    int rows, from, to, firstAlpha, lastAlpha;
  } cases[] = {{51, 0, 100, 255, 5}, {10, 0, 0, 255, 255}, {10, 50, 50, 127, 127}, {4, 100, 0, 0, 191}};
  for (const Case& c : cases) {
    ScopedSurface src(8, c.rows), dst(8, c.rows);
    cairo_t* cr = cairo_create(src.s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    MCanvas canvas(dst.s);
    CRect r(0, 0, 8, c.rows);
    int last = MRender::DrawVerticalTransition(canvas, src.s, r, r, c.from, c.to);
    EXPECT_EQ(last, c.lastAlpha) << c.rows << " rows " << c.from << "->" << c.to;
    EXPECT_EQ(Alpha(Pixel(dst.s, 3, 0)), c.firstAlpha);
    EXPECT_EQ(Alpha(Pixel(dst.s, 3, c.rows - 1)), c.lastAlpha);
  }
}

TEST(ToolkitRenderNineGrid, CornersStayUnscaledAndTheCentreStretches) {
  auto img = MImage::FromFile(toolkit_test::SkinRoot() + "skins/theme1/btn_demo.png");
  ASSERT_NE(img, nullptr);
  ScopedSurface s(200, 100);
  cairo_t* cr = cairo_create(s.s);
  MRender::DrawImageFrame(cr, img.get(), CRect(0, 0, 200, 100), 0, 0, 40, 32, 6);
  cairo_destroy(cr);
  cairo_surface_t* src = img->GetSurface();
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(Pixel(s.s, x, y), Pixel(src, x, y)) << "top-left corner " << x << "," << y;
      EXPECT_EQ(Pixel(s.s, 194 + x, 94 + y), Pixel(src, 34 + x, 26 + y)) << "bottom-right corner";
    }
  }
  EXPECT_EQ(Pixel(s.s, 100, 50), LumoDemo::kButtonFrameColors[0]);
}

TEST(ToolkitRenderColours, ConventionsBetweenColorrefAndArgb) {
  EXPECT_EQ(Color::FromCOLORREF(RGB(1, 2, 3)).GetValue(), 0xFF010203u);
  EXPECT_EQ(Color::FromCOLORREF(0x00E1FF).GetValue(), 0xFFFFE100u) << "COLORREF 0x00BBGGRR";
  EXPECT_EQ(Color(0xFFFFE100).ToCOLORREF(), 0x00E1FFu);
  struct Case {
    COLORREF in, out;
  } cases[] = {{0x000000, 0x000001}, {0xFF000000, 0xFF000001}, {0x010000, 0x010000}, {0x000100, 0x000100}};
  for (const Case& c : cases) {
    COLORREF v = c.in;
    MRender::CheckAlphaColor(v);
    EXPECT_EQ(v, c.out) << std::hex << c.in;
  }
}

TEST(ToolkitRenderPlacement, OriginPointFollowsTheAlignmentValues) {
  struct Case {
    UINT h, v;
    CPoint expected;
  } cases[] = {{0, 0, {0, 0}}, {1, 4, {40, 15}}, {2, 8, {80, 30}}, {1, 0, {40, 0}}};
  for (const Case& c : cases) {
    EXPECT_EQ(MRender::GetOriginPoint(100, 40, 20, 10, c.h, c.v), c.expected) << c.h << "/" << c.v;
  }
  EXPECT_EQ(MRender::GetOriginPoint(CRect(10, 20, 110, 60), 20, 10, 1, 4), CPoint(50, 37));
}

TEST(ToolkitRenderResources, CompiledInThumbStrips) {
  auto h = MRender::LoadImageFromIDResource(IDB_SCROLL_HORZ, "PNG", 0);
  auto v = MRender::LoadImageFromIDResource(IDB_SCROLL_VERT, "PNG", 0);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(h->GetWidth(), 22);
  EXPECT_EQ(h->GetHeight(), 20);
  EXPECT_EQ(v->GetWidth(), 28);
  EXPECT_EQ(v->GetHeight(), 239);
  const int alphas[4] = {255, 204, 153, 102};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Alpha(Pixel(h->GetSurface(), 10, k * 5 + 2)), alphas[k]) << "state " << k;
  EXPECT_EQ(MRender::LoadImageFromIDResource(103, "PNG", 0), nullptr);
  EXPECT_EQ(MRender::LoadImageFromIDResource(IDB_SCROLL_HORZ, "PNG", 1), nullptr) << "not an application resource";
}

TEST_F(ToolkitRenderTest, EmbeddedFontIsRegisteredWithFontconfig) {
  ASSERT_EQ(dlg.GetPaintManager().AddGDITempFont(IDR_FONT_OPENSANS), 1);
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("Open Sans:style=Semibold"));
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  bool embedded = false;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        std::strstr(reinterpret_cast<char*>(file), "lumoui-fonts-")) {
      embedded = true;
    }
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  EXPECT_TRUE(embedded) << "the library's own copy of the font is known to fontconfig";
}

namespace {

// Mean row of the ink of a text drawn into `r` with the given vertical alignment (-1 when none).
double InkRow(UINT vAlign, const char* face) {
  ScopedSurface s(200, 60);
  cairo_t* cr = cairo_create(s.s);
  FontSpec f;
  f.family = face;
  f.sizePx = 14;
  TextFormat fmt;
  fmt.vAlign = vAlign;
  MRender::DrawString(cr, "Hg Text", f, Color(0xFFFFFFFF), CRect(0, 0, 200, 60), fmt);
  cairo_destroy(cr);
  double sum = 0, n = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (Alpha(Pixel(s.s, x, y)) > 0) {
        sum += y;
        n += 1;
      }
    }
  }
  return n > 0 ? sum / n : -1;
}

}  // namespace

TEST(ToolkitRenderText, VerticalAlignmentPlacesTheTextAndAMissingFaceStillDraws) {
  toolkit_test::SkinRoot();
  double top = InkRow(VALIGN_TOP, "Sans"), centre = InkRow(VALIGN_CENTER, "Sans"),
         bottom = InkRow(VALIGN_BOTTOM, "Sans");
  ASSERT_GE(top, 0);
  EXPECT_LT(top, 20);
  EXPECT_NEAR(centre, 30, 6);
  EXPECT_GT(bottom, 40);
  // A face nobody has installed: the text falls back instead of vanishing.
  EXPECT_GE(InkRow(VALIGN_CENTER, "NoSuchFace-Regular"), 0);
  EXPECT_GT(MRender::GetTextBounds(FontSpec{"NoSuchFace-Regular", 14, 0}, "Hello").cx, 10);
}

TEST_F(ToolkitRenderTest, DefaultFaceMissingEverywhereFallsBackToAnInstalledFace) {
  CString saved = Manager::GetFontName();
  Manager::SetFontName("NoSuchFace-Regular");
  toolkit_test::RecordingDialog other;
  HWND h = toolkit_test::CreateShown(other, 200, 60);
  CString family = other.GetPaintManager().FindTempFont("whatever");
  EXPECT_FALSE(family.empty());
  EXPECT_NE(family, "NoSuchFace-Regular");
  auto* text = static_cast<MText*>(other.CreateControl("MText", 1, CRect(0, 0, 200, 60), "Visible text", 1, 1));
  ASSERT_NE(text, nullptr);
  text->SetTextColor(Color(0xFFFFFFFF));
  cairo_surface_t* shot = Headless::Snapshot(h);
  int lit = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) lit += Pixel(shot, x, y) != Pixel(shot, 199, 59);
  }
  EXPECT_GT(lit, 50) << "text drawn with a fallback face";
  other.DestroyWindow();
  Manager::SetFontName(saved);
}

// Runs last in this file: afterwards the default face resolves to the file in the skin's font folder.
TEST_F(ToolkitRenderTest, DefaultFaceFileInTheSkinFontFolderIsLoaded) {
  const char* source = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf";
  if (!g_file_test(source, G_FILE_TEST_EXISTS)) GTEST_SKIP() << "no font file to stand in for the default face";
  std::string folder = toolkit_test::SkinRoot() + "skins/theme1/font/";
  g_mkdir_with_parents(folder.c_str(), 0755);
  gchar* bytes = nullptr;
  gsize size = 0;
  ASSERT_TRUE(g_file_get_contents(source, &bytes, &size, nullptr));
  ASSERT_TRUE(
      g_file_set_contents((folder + "SourceHanSansCN-Regular.otf").c_str(), bytes, static_cast<gssize>(size), nullptr));
  g_free(bytes);
  toolkit_test::RecordingDialog other;
  toolkit_test::CreateShown(other, 100, 40);
  EXPECT_EQ(other.GetPaintManager().FindTempFont("MText's own face"), "Open Sans");
  other.DestroyWindow();
}

namespace {

// Rows of a 120 x 120 surface that hold ink after drawing `text` with `flags` and `style`.
int InkRows(const char* text, UINT flags, int style) {
  ScopedSurface s(120, 120);
  cairo_t* cr = cairo_create(s.s);
  TextFormat fmt;
  fmt.flags = flags;
  MRender::DrawString(cr, text, FontSpec{"Sans", 14, style}, Color(0xFFFFFFFF), CRect(0, 0, 120, 120), fmt);
  cairo_destroy(cr);
  int rows = 0;
  for (int y = 0; y < 120; ++y) {
    bool ink = false;
    for (int x = 0; x < 120 && !ink; ++x) ink = Alpha(Pixel(s.s, x, y)) > 0;
    rows += ink;
  }
  return rows;
}

}  // namespace

TEST(ToolkitRenderText, WrappingAndStylesChangeTheInk) {
  toolkit_test::SkinRoot();
  const char* longText = "several words that cannot fit on one line of this box";
  int oneLine = InkRows(longText, STRINGFORMAT_NOWRAP, FontStyleRegular);
  int wrapped = InkRows(longText, STRINGFORMAT_NOCLIP, FontStyleRegular);
  EXPECT_GT(wrapped, 2 * oneLine) << "wrapped text takes several lines";
  int plain = InkRows("xxxx", STRINGFORMAT_NOWRAP, FontStyleRegular);
  int underlined = InkRows("xxxx", STRINGFORMAT_NOWRAP, FontStyleUnderline);
  EXPECT_GT(underlined, plain) << "the underline adds rows below the letters";
}

TEST(ToolkitRenderImageList, ImagesAreKeptInOrderAndDrawnByFrame) {
  toolkit_test::SkinRoot();
  MImageList list;
  EXPECT_TRUE(list.AddImage("btn_demo.png", 5, 4));
  EXPECT_TRUE(list.InsertImage(0, "icon/dot.png", 6, 1));
  EXPECT_FALSE(list.AddImage("missing.png", 7, 1));
  ASSERT_EQ(list.GetImageCount(), 2);
  EXPECT_EQ(list.GetImagePath(0), "icon/dot.png");
  EXPECT_EQ(list.GetImagePathByID(5), "btn_demo.png");
  EXPECT_EQ(list.GetImagePath(9), "");
  MImageList::Item item;
  ASSERT_TRUE(list.GetImageDataByID(5, item));
  EXPECT_EQ(item.frameWidth, 40);
  ScopedSurface s(40, 32);
  cairo_t* cr = cairo_create(s.s);
  list.DrawItemIcon(cr, CRect(0, 0, 40, 32), 1, 2);  // the pressed frame
  list.DrawItemIcon(cr, CRect(0, 0, 40, 32), 7, 0);  // out of range: nothing
  cairo_destroy(cr);
  EXPECT_EQ(Pixel(s.s, 20, 16), LumoDemo::kButtonFrameColors[2]);
  list.DelAllImages();
  EXPECT_EQ(list.GetImageCount(), 0);
}

TEST_F(ToolkitRenderTest, BrokenImageFilesLoadAsNothing) {
  std::string skin = toolkit_test::SkinRoot() + "skins/theme1/";
  gchar* bytes = nullptr;
  gsize size = 0;
  ASSERT_TRUE(g_file_get_contents((skin + "btn_demo.png").c_str(), &bytes, &size, nullptr));
  ASSERT_TRUE(g_file_set_contents((skin + "truncated.png").c_str(), bytes, static_cast<gssize>(size / 3), nullptr));
  g_free(bytes);
  ASSERT_TRUE(g_file_set_contents((skin + "garbage.png").c_str(), "not an image at all", -1, nullptr));
  ASSERT_TRUE(g_file_set_contents((skin + "empty.png").c_str(), "", 0, nullptr));
  auto* button = static_cast<MButton*>(dlg.CreateControl("MButton", 3, CRect(0, 0, 50, 20), "Text", 1, 1));
  ASSERT_NE(button, nullptr);
  for (const char* name : {"truncated.png", "garbage.png", "empty.png", "skins", ""}) {
    EXPECT_EQ(dlg.GetPaintManager().AddImgResInfo(name, 4), nullptr) << name;
    EXPECT_EQ(button->SetImage(name, 4), 0) << name;
  }
  EXPECT_EQ(dlg.LoadBKImage("garbage.png"), 0);
  EXPECT_NE(Headless::Snapshot(hwnd), nullptr) << "the window still paints";
}
