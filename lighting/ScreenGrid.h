// The screen picture shrunk to the small grid of colours the screen colour sync reads per key: one routine for
// every capture path (the X11 root window, the portal's PipeWire frames).
#pragma once

#include <array>
#include <cstdint>

namespace keltrane::lighting {

inline constexpr int kScreenGridColumns = 18;
inline constexpr int kScreenGridRows = 6;

// 32-bit pixel layouts by their bytes in memory, first byte first (x: an unused byte, A: alpha, which is ignored).
enum class PixelLayout { kBGRx, kBGRA, kRGBx, kRGBA, kxRGB, kARGB, kxBGR, kABGR };

// A frame in memory: `stride` bytes from the start of one row to the next, `bytes` readable from `pixels`.
struct FrameView {
  const std::uint8_t* pixels = nullptr;
  std::size_t bytes = 0;
  int width = 0;
  int height = 0;
  int stride = 0;
  PixelLayout layout = PixelLayout::kBGRx;
};

// The grid, row by row (index = row x kScreenGridColumns + column), each colour 0x00BBGGRR.
using ScreenGrid = std::array<std::uint32_t, kScreenGridColumns * kScreenGridRows>;

// Shrinks `frame` into `grid`: each place is the average colour of its share of the picture, read on a lattice of
// at most 480 x 270 points over the whole frame (a full-size screen costs a fraction of a millisecond). False, with
// the grid unchanged, when the frame is empty, smaller than the grid, its stride shorter than a row, or its rows
// would reach beyond `bytes`.
bool ShrinkFrame(const FrameView& frame, ScreenGrid& grid);

}  // namespace keltrane::lighting
