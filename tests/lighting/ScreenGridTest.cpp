// The one shrink routine of the screen colour sync over small fixture frames: every accepted pixel layout with a
// padded stride, the averaging of a place's share, frames it must refuse, and the PipeWire formats it reads.
#include <gtest/gtest.h>
#include <spa/param/video/raw.h>

#include <cstdint>
#include <vector>

#include "lighting/ScreenCastStream.h"
#include "lighting/ScreenGrid.h"

namespace keltrane::lighting {
namespace {

// A frame of `width` x `height` pixels in `layout`, with 12 spare bytes after each row.
struct Fixture {
  int width, height, stride;
  PixelLayout layout;
  std::vector<std::uint8_t> bytes;

  Fixture(int w, int h, PixelLayout l) : width(w), height(h), stride(w * 4 + 12), layout(l), bytes(stride * h, 0xEE) {}

  // Sets pixel (x, y) to `colour` (0x00BBGGRR), writing the unused or alpha byte as 0x11 so it cannot pass as a
  // channel.
  void Set(int x, int y, std::uint32_t colour) {
    const std::uint8_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF, x8 = 0x11;
    std::uint8_t* p = bytes.data() + y * stride + x * 4;
    std::uint8_t order[4];
    switch (layout) {
      case PixelLayout::kBGRx:
      case PixelLayout::kBGRA:
        order[0] = b, order[1] = g, order[2] = r, order[3] = x8;
        break;
      case PixelLayout::kRGBx:
      case PixelLayout::kRGBA:
        order[0] = r, order[1] = g, order[2] = b, order[3] = x8;
        break;
      case PixelLayout::kxRGB:
      case PixelLayout::kARGB:
        order[0] = x8, order[1] = r, order[2] = g, order[3] = b;
        break;
      case PixelLayout::kxBGR:
      case PixelLayout::kABGR:
        order[0] = x8, order[1] = b, order[2] = g, order[3] = r;
        break;
    }
    for (int i = 0; i < 4; ++i) p[i] = order[i];
  }

  FrameView View() const {
    FrameView view;
    view.pixels = bytes.data();
    view.bytes = bytes.size();
    view.width = width;
    view.height = height;
    view.stride = stride;
    view.layout = layout;
    return view;
  }
};

std::uint32_t At(const ScreenGrid& grid, int column, int row) { return grid[row * kScreenGridColumns + column]; }

// Four quadrants (red, green over blue, white) in each layout: every place of the grid takes its quadrant's colour.
TEST(ScreenGrid, EachLayoutShrinksFourQuadrants) {
  const PixelLayout layouts[] = {PixelLayout::kBGRx, PixelLayout::kBGRA, PixelLayout::kRGBx, PixelLayout::kRGBA,
                                 PixelLayout::kxRGB, PixelLayout::kARGB, PixelLayout::kxBGR, PixelLayout::kABGR};
  const std::uint32_t quadrant[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};  // 0x00BBGGRR
  for (PixelLayout layout : layouts) {
    SCOPED_TRACE(static_cast<int>(layout));
    Fixture frame(36, 12, layout);
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) frame.Set(x, y, quadrant[(y >= 6) * 2 + (x >= 18)]);
    ScreenGrid grid{};
    ASSERT_TRUE(ShrinkFrame(frame.View(), grid));
    for (int row = 0; row < kScreenGridRows; ++row)
      for (int column = 0; column < kScreenGridColumns; ++column)
        EXPECT_EQ(At(grid, column, row), quadrant[(row >= 3) * 2 + (column >= 9)]) << column << "," << row;
  }
}

// A place is the average of its share, not one pixel of it: columns alternating black and a colour give half of
// it (rounded), and a frame not a multiple of the grid's size still covers every pixel once.
TEST(ScreenGrid, APlaceIsTheAverageOfItsShare) {
  Fixture frame(36, 12, PixelLayout::kBGRx);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) frame.Set(x, y, x % 2 ? 0x0A64C8 : 0);
  ScreenGrid grid{};
  ASSERT_TRUE(ShrinkFrame(frame.View(), grid));
  EXPECT_EQ(At(grid, 0, 0), 0x053264u);
  EXPECT_EQ(At(grid, 17, 5), 0x053264u);

  Fixture odd(19, 7, PixelLayout::kRGBA);  // one place of 2 x 2 pixels, the rest 1 x 1
  for (int y = 0; y < odd.height; ++y)
    for (int x = 0; x < odd.width; ++x) odd.Set(x, y, x == 18 && y == 6 ? 0xFFFFFF : 0x000000);
  ASSERT_TRUE(ShrinkFrame(odd.View(), grid));
  EXPECT_EQ(At(grid, 17, 5), 0x404040u);  // one white pixel in four
  EXPECT_EQ(At(grid, 16, 5), 0u);
}

// A screen-sized frame is read on a lattice, and still gives its colours by region.
TEST(ScreenGrid, AFullSizeFrameGivesItsRegions) {
  Fixture frame(1920, 1080, PixelLayout::kBGRA);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) frame.Set(x, y, x < 960 ? 0x2080E0 : 0xC02060);
  ScreenGrid grid{};
  ASSERT_TRUE(ShrinkFrame(frame.View(), grid));
  EXPECT_EQ(At(grid, 8, 2), 0x2080E0u);
  EXPECT_EQ(At(grid, 9, 2), 0xC02060u);
}

// Frames that cannot be read whole leave the grid as it was.
TEST(ScreenGrid, FramesThatCannotBeReadLeaveTheGrid) {
  Fixture frame(36, 12, PixelLayout::kBGRx);
  struct Case {
    const char* what;
    void (*spoil)(FrameView&);
  };
  const Case cases[] = {
      {"no pixels", [](FrameView& v) { v.pixels = nullptr; }},
      {"narrower than the grid", [](FrameView& v) { v.width = kScreenGridColumns - 1; }},
      {"lower than the grid", [](FrameView& v) { v.height = kScreenGridRows - 1; }},
      {"stride shorter than a row", [](FrameView& v) { v.stride = v.width * 4 - 4; }},
      {"negative stride", [](FrameView& v) { v.stride = -v.stride; }},
      {"last row beyond the bytes",
       [](FrameView& v) { v.bytes = static_cast<std::size_t>(v.stride) * 11 + 36 * 4 - 1; }},
      {"height beyond the bytes", [](FrameView& v) { v.height = 13; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameView view = frame.View();
    c.spoil(view);
    ScreenGrid grid;
    grid.fill(0x123456);
    EXPECT_FALSE(ShrinkFrame(view, grid));
    EXPECT_EQ(grid[0], 0x123456u);
    EXPECT_EQ(grid[grid.size() - 1], 0x123456u);
  }
  // The last row needs only its pixels, not a whole stride.
  FrameView tight = frame.View();
  tight.bytes = static_cast<std::size_t>(tight.stride) * 11 + 36 * 4;
  ScreenGrid grid{};
  EXPECT_TRUE(ShrinkFrame(tight, grid));
}

TEST(ScreenGrid, PipeWireFormatsMapToTheirLayouts) {
  struct Case {
    std::uint32_t format;
    bool read;
    PixelLayout layout;
  };
  const Case cases[] = {
      {SPA_VIDEO_FORMAT_BGRx, true, PixelLayout::kBGRx},
      {SPA_VIDEO_FORMAT_BGRA, true, PixelLayout::kBGRA},
      {SPA_VIDEO_FORMAT_RGBx, true, PixelLayout::kRGBx},
      {SPA_VIDEO_FORMAT_RGBA, true, PixelLayout::kRGBA},
      {SPA_VIDEO_FORMAT_xRGB, true, PixelLayout::kxRGB},
      {SPA_VIDEO_FORMAT_ARGB, true, PixelLayout::kARGB},
      {SPA_VIDEO_FORMAT_xBGR, true, PixelLayout::kxBGR},
      {SPA_VIDEO_FORMAT_ABGR, true, PixelLayout::kABGR},
      {SPA_VIDEO_FORMAT_RGB, false, {}},
      {SPA_VIDEO_FORMAT_NV12, false, {}},
      {SPA_VIDEO_FORMAT_xRGB_210LE, false, {}},
      {SPA_VIDEO_FORMAT_UNKNOWN, false, {}},
  };
  for (const Case& c : cases) {
    PixelLayout layout = PixelLayout::kBGRx;
    EXPECT_EQ(LayoutOfVideoFormat(c.format, layout), c.read) << c.format;
    if (c.read) {
      EXPECT_EQ(layout, c.layout) << c.format;
    }
  }
}

}  // namespace
}  // namespace keltrane::lighting
