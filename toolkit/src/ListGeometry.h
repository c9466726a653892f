// ListGeometry: which rows of a scrolled single-column list are visible and where they sit.
#pragma once

#include <algorithm>

#include "lumoui/Types.h"

namespace LumoUI {

// The visible part of a list of `count` rows of `rowHeight` pixels in a view `viewHeight` high,
// scrolled to `pos` of a bar whose range is `range`.
struct ListGeometry {
  int offset = 0;       // how far the content is scrolled, in pixels
  int first = -1;       // first visible row (-1 without rows)
  int last = -1;        // last visible row (-1 without rows)
  int innerOffset = 0;  // how much of the first visible row is scrolled out of view

  static ListGeometry Compute(int count, int rowHeight, int viewHeight, int pos, int range) {
    ListGeometry g;
    if (count <= 0 || rowHeight <= 0) return g;
    long long content = static_cast<long long>(count) * rowHeight;
    if (range > 0 && content > viewHeight) {
      g.offset = static_cast<int>((content - viewHeight) * std::clamp(pos, 0, range) / range);
    }
    g.first = std::max(0, g.offset / rowHeight);
    g.last = std::max(0, std::min(count - 1, (viewHeight + g.offset) / rowHeight));
    g.innerOffset = std::max(0, g.offset - g.first * rowHeight);
    return g;
  }

  // The row under `y` (a distance from the top of the view), or -1 off the rows.
  int RowAt(int y, int count, int rowHeight) const {
    if (y < 0 || rowHeight <= 0) return -1;
    int row = (y + offset) / rowHeight;
    return row < count ? row : -1;
  }
};

}  // namespace LumoUI
