// Conversions between COLORREF colours and hue, saturation and lightness (all in 0 … 1).
#pragma once

#include <algorithm>
#include <cmath>

#include "lumoui/Types.h"

namespace LumoUI::ColourMath {

// Standard HSL to RGB; grey when the saturation is 0. Inputs are clamped to 0 … 1.
inline COLORREF HslToRgb(double h, double s, double l) {
  h = std::clamp(h, 0.0, 1.0);
  s = std::clamp(s, 0.0, 1.0);
  l = std::clamp(l, 0.0, 1.0);
  auto to8 = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  if (s == 0) return RGB(to8(l), to8(l), to8(l));
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  double p = 2 * l - q;
  auto hue = [&](double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  return RGB(to8(hue(h + 1.0 / 3)), to8(hue(h)), to8(hue(h - 1.0 / 3)));
}

// Standard RGB to HSL; hue 0 for greys.
inline void RgbToHsl(COLORREF c, double& h, double& s, double& l) {
  double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  if (mx == mn) {
    h = s = 0;
    return;
  }
  double d = mx - mn;
  s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r) {
    h = (g - b) / d + (g < b ? 6 : 0);
  } else if (mx == g) {
    h = (b - r) / d + 2;
  } else {
    h = (r - g) / d + 4;
  }
  h /= 6;
}

}  // namespace LumoUI::ColourMath
