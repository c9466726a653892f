// Static drawing helpers of LumoUI: image loading, nine-grid frames, rounded rectangles,
// alpha fades, text measuring and drawing, and the colour conventions.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "lumoui/MCanvas.h"
#include "lumoui/MImage.h"
#include "lumoui/Types.h"

namespace LumoUI {

// Font style bits: bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out.
enum FontStyle : int {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8,
};

// Horizontal alignment values (0 left, 1 centre, 2 right) and vertical ones (0 top, 4 centre,
// 8 bottom).
constexpr UINT ALIGN_LEFT = 0;
constexpr UINT ALIGN_CENTER = 1;
constexpr UINT ALIGN_RIGHT = 2;
constexpr UINT VALIGN_TOP = 0;
constexpr UINT VALIGN_CENTER = 4;
constexpr UINT VALIGN_BOTTOM = 8;

// Bits of TextFormat::flags.
constexpr UINT STRINGFORMAT_NOWRAP = 0x1000;
constexpr UINT STRINGFORMAT_MEASURE_TRAILING_SPACES = 0x0800;
constexpr UINT STRINGFORMAT_NOCLIP = 0x4000;

// What text is drawn with: the face (a family name resolved through the font registry), its
// size in pixels and the style bits.
struct FontSpec {
  CString family;
  int sizePx = 14;
  int style = FontStyleRegular;
};

// How text is placed in its box.
struct TextFormat {
  UINT hAlign = ALIGN_LEFT;
  UINT vAlign = VALIGN_TOP;
  UINT flags = STRINGFORMAT_NOWRAP | STRINGFORMAT_MEASURE_TRAILING_SPACES;
  bool ellipsis = false;  // cut with "…" when a single line does not fit
};

class MRender {
 public:
  // Decodes a file; null on failure. The caller owns the image.
  static std::unique_ptr<MImage> LoadImageFromFile(const CString& path);
  // Decodes a resource registered with Manager::RegisterResource (application) or compiled into
  // the library (fromApplication 0); null when the resource is missing or undecodable.
  static std::unique_ptr<MImage> LoadImageFromIDResource(UINT id, const CString& type, int fromApplication);
  // The picture that stands for a file: the file itself when it is an image, else null.
  static std::unique_ptr<MImage> LoadIconFromFile(const CString& path);

  // Draws the source rectangle of `image` stretched over `dest` (no-op for a null image or an
  // empty rectangle). Scaling uses bilinear filtering with padded edges.
  static void DrawImage(cairo_t* cr, const MImage* image, CRect dest, int srcX, int srcY, int srcW, int srcH,
                        double alpha = 1.0);
  // Nine-grid drawing with one corner size: corners unscaled, edges stretched along one axis,
  // centre stretched both ways.
  static void DrawImageFrame(cairo_t* cr, const MImage* image, CRect dest, int srcX, int srcY, int srcW, int srcH,
                             int corner);
  // Nine-grid drawing with four margins.
  static void DrawImageFrameMID(cairo_t* cr, const MImage* image, CRect dest, int srcX, int srcY, int srcW, int srcH,
                                int left, int top, int right, int bottom);

  // Corner half-sizes of DrawRoundRectange: rx = w / divisor * 0.5, ry = h / divisor * 0.5; when they
  // differ by more than 10 both become the smaller.
  static void RoundRectRadii(double w, double h, double divisor, double& rx, double& ry);
  // Rounded rectangle outline (and fill when `fill`); the fifth argument divides the size.
  static void DrawRoundRectange(cairo_t* cr, double x, double y, double w, double h, double divisor, Color pen,
                                float penWidth, bool fill, Color fillColour);
  static void DrawRoundRectange(cairo_t* cr, double x, double y, double w, double h, double divisor, Color pen);

  // A zeroed ARGB32 image surface; `bits` (when given) receives its first byte. Null on failure.
  static cairo_surface_t* CreateARGB32Bitmap(int width, int height, BYTE** bits);
  // A zeroed ARGB32 surface of width x height logical pixels at `scale` device pixels each (the
  // window's scale factor: 2 on a high-density screen); drawing on it uses logical coordinates.
  // Null on failure.
  static cairo_surface_t* CreateScaledBitmap(int width, int height, int scale);
  // The device scale of a surface (1 for an ordinary image, 2 for one made at scale 2).
  static int SurfaceScale(cairo_surface_t* surface);

  // Row-by-row fade of `src` onto `dst`: row i gets the constant alpha
  // start - i * (start - end) / rows, start = 255 * (100 - from) / 100, end = 255 * (100 - to) / 100
  // (ends truncated). Returns the alpha of the last row (or the start alpha for an empty rectangle).
  static int DrawVerticalTransition(MCanvas& dst, cairo_surface_t* src, CRect dstRect, CRect srcRect, int fromPercent,
                                    int toPercent);
  // The same per column.
  static int DrawHorizontalTransition(MCanvas& dst, cairo_surface_t* src, CRect dstRect, CRect srcRect, int fromPercent,
                                      int toPercent);
  // Radial fade from the top-left corner of a square; returns the alpha at the far corner.
  static int DrawRightBottomTransition(MCanvas& dst, cairo_surface_t* src, CRect dstRect, CRect srcRect,
                                       int fromPercent, int toPercent);

  // Size of a text in a font: width of the ink rounded up; height the line height plus 4 when it
  // has a fraction, else plus 1. `layoutWidth` > 0 wraps at that width.
  static CSize GetTextBounds(const FontSpec& font, const CString& text, int layoutWidth = 0);
  // Places an inner box in an outer box: x 0, centred or right for hAlign 0, 1, 2; y 0, centred
  // or bottom for vAlign 0, 4, 8.
  static CPoint GetOriginPoint(int outerW, int outerH, int innerW, int innerH, UINT hAlign, UINT vAlign);
  // The rectangle overload adds the rectangle's origin and 2 to y.
  static CPoint GetOriginPoint(CRect outer, int innerW, int innerH, UINT hAlign, UINT vAlign);

  // Draws text in a box with the format's alignment, wrapping and clipping.
  static void DrawString(cairo_t* cr, const CString& text, const FontSpec& font, Color colour, CRect box,
                         const TextFormat& format);
  // Text in a COLORREF colour, transparent background; `format` holds alignment values as
  // DrawString's hAlign | vAlign (DT_CENTER 1, DT_RIGHT 2, DT_VCENTER 4, DT_BOTTOM 8).
  static void DrawTextW(cairo_t* cr, CRect& rect, const CString& text, COLORREF colour, const FontSpec& font,
                        UINT format);

  // Fills a rectangle with an ARGB colour when its alpha is not 0.
  static void DrawColor(cairo_t* cr, CRect rect, Color colour);
  // Opaque fill with a COLORREF.
  static void FillSolidRect(cairo_t* cr, CRect rect, COLORREF colour);
  static void FillSolidRect(cairo_t* cr, int x, int y, int w, int h, COLORREF colour);
  // Copies (source operator) part of `src` to (x, y).
  static void BitBlt(cairo_t* cr, int x, int y, int w, int h, cairo_surface_t* src, int srcX, int srcY);
  // Writes the surface as PNG; false on failure.
  static bool SaveBitmapToFile(cairo_surface_t* surface, const CString& path);

  // Adds 1 to a colour whose low 24 bits are all 0, so pure black never equals a zero colour key.
  static void CheckAlphaColor(COLORREF& colour);
  // An opaque ARGB colour from a COLORREF.
  static Color ColorFromCOLORREF(COLORREF c) { return Color::FromCOLORREF(c); }
};

}  // namespace LumoUI
