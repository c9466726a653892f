// Basic value types of LumoUI: integer aliases, points, sizes, rectangles and colours.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace LumoUI {

using UINT = unsigned int;
using DWORD = uint32_t;
using BYTE = uint8_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
// A colour as the program stores it: 0x00BBGGRR.
using COLORREF = uint32_t;
// Texts are UTF-8 in memory.
using CString = std::string;

struct HWND__;
// A toolkit window: an opaque token, never reused within a process. Every function that takes one
// looks it up and does nothing when the window is gone, so a stale handle is harmless.
using HWND = HWND__*;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

constexpr WPARAM MAKEWPARAM(int lo, int hi) {
  return static_cast<WPARAM>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
constexpr int LOWORD(uintptr_t v) { return static_cast<int>(v & 0xFFFF); }
constexpr int HIWORD(uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<int16_t>((w >> 16) & 0xFFFF); }

struct CPoint {
  int x = 0;
  int y = 0;
  constexpr CPoint() = default;
  constexpr CPoint(int px, int py) : x(px), y(py) {}
  constexpr bool operator==(const CPoint&) const = default;
  void Offset(int dx, int dy) {
    x += dx;
    y += dy;
  }
};

struct CSize {
  int cx = 0;
  int cy = 0;
  constexpr CSize() = default;
  constexpr CSize(int w, int h) : cx(w), cy(h) {}
  constexpr bool operator==(const CSize&) const = default;
};

// A rectangle whose right and bottom edges are exclusive.
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  constexpr bool operator==(const CRect&) const = default;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr CPoint TopLeft() const { return {left, top}; }
  constexpr CPoint BottomRight() const { return {right, bottom}; }
  constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void OffsetRect(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void DeflateRect(int dx, int dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
  }
  void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
  void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }

  // True when the two rectangles share at least one pixel.
  constexpr bool Intersects(const CRect& o) const {
    return !IsRectEmpty() && !o.IsRectEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  // The common part; an empty rectangle (all zero) when they do not meet. Returns whether they meet.
  bool IntersectRect(const CRect& a, const CRect& b) {
    if (!a.Intersects(b)) {
      SetRectEmpty();
      return false;
    }
    SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    return true;
  }
  // The smallest rectangle holding both; an empty operand is ignored.
  bool UnionRect(const CRect& a, const CRect& b) {
    if (a.IsRectEmpty()) {
      *this = b;
      return !b.IsRectEmpty();
    }
    if (b.IsRectEmpty()) {
      *this = a;
      return true;
    }
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
    return true;
  }
};

// A drawing colour as 0xAARRGGBB.
class Color {
 public:
  constexpr Color() = default;
  constexpr Color(uint32_t argb) : m_argb(argb) {}  // NOLINT: ARGB literals are colours
  constexpr Color(int a, int r, int g, int b)
      : m_argb((uint32_t(a & 0xFF) << 24) | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) |
               uint32_t(b & 0xFF)) {}
  // An opaque colour from a COLORREF (0x00BBGGRR): 0xFF000000 | R << 16 | G << 8 | B.
  static constexpr Color FromCOLORREF(COLORREF c) { return Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
  constexpr COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
  constexpr uint32_t GetValue() const { return m_argb; }
  constexpr int GetA() const { return (m_argb >> 24) & 0xFF; }
  constexpr int GetR() const { return (m_argb >> 16) & 0xFF; }
  constexpr int GetG() const { return (m_argb >> 8) & 0xFF; }
  constexpr int GetB() const { return m_argb & 0xFF; }
  constexpr bool operator==(const Color&) const = default;

 private:
  uint32_t m_argb = 0xFF000000;
};

}  // namespace LumoUI
