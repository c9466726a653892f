// Shrinking a frame of any accepted pixel layout into the screen grid.
#include "lighting/ScreenGrid.h"

#include <algorithm>

namespace keltrane::lighting {

namespace {

// The points read per frame at most, across and down: the whole picture is covered evenly, so a screen of any
// size costs about the same.
constexpr int kLatticeColumns = 480;
constexpr int kLatticeRows = 270;

struct ChannelBytes {
  int red, green, blue;
};

constexpr ChannelBytes BytesOf(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kBGRx:
    case PixelLayout::kBGRA:
      return {2, 1, 0};
    case PixelLayout::kRGBx:
    case PixelLayout::kRGBA:
      return {0, 1, 2};
    case PixelLayout::kxRGB:
    case PixelLayout::kARGB:
      return {1, 2, 3};
    case PixelLayout::kxBGR:
    case PixelLayout::kABGR:
      return {3, 2, 1};
  }
  return {2, 1, 0};
}

}  // namespace

bool ShrinkFrame(const FrameView& frame, ScreenGrid& grid) {
  if (!frame.pixels || frame.width < kScreenGridColumns || frame.height < kScreenGridRows) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
  if (frame.stride < 0 || static_cast<std::size_t>(frame.stride) < rowBytes) return false;
  if (static_cast<std::size_t>(frame.stride) * (frame.height - 1) + rowBytes > frame.bytes) return false;

  const ChannelBytes at = BytesOf(frame.layout);
  const int stepX = std::max(1, frame.width / kLatticeColumns);
  const int stepY = std::max(1, frame.height / kLatticeRows);
  ScreenGrid result{};
  for (int row = 0; row < kScreenGridRows; ++row) {
    // The place's share of the picture: [top, bottom) x [left, right), never empty as the frame is at least the
    // grid's size.
    const int top = row * frame.height / kScreenGridRows;
    const int bottom = (row + 1) * frame.height / kScreenGridRows;
    for (int column = 0; column < kScreenGridColumns; ++column) {
      const int left = column * frame.width / kScreenGridColumns;
      const int right = (column + 1) * frame.width / kScreenGridColumns;
      std::uint32_t red = 0, green = 0, blue = 0, count = 0;
      for (int y = top; y < bottom; y += stepY) {
        const std::uint8_t* line = frame.pixels + static_cast<std::size_t>(frame.stride) * y;
        for (int x = left; x < right; x += stepX) {
          const std::uint8_t* p = line + static_cast<std::size_t>(x) * 4;
          red += p[at.red];
          green += p[at.green];
          blue += p[at.blue];
          ++count;
        }
      }
      const std::uint32_t half = count / 2;  // rounded to the nearest value
      result[row * kScreenGridColumns + column] =
          ((red + half) / count) | ((green + half) / count) << 8 | ((blue + half) / count) << 16;
    }
  }
  grid = result;
  return true;
}

}  // namespace keltrane::lighting
