// TipPaint: the paint path of self-drawn windows and the look they share.
#include "TipPaint.h"

#include <glib.h>

#include <algorithm>

#include "FontRegistry.h"
#include "WindowHandle.h"
#include "lumoui/MRender.h"
#include "lumoui/Manager.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

bool PaintSelfDrawn(HWND hwnd, const std::function<void(cairo_t*, int, int)>& draw) {
  auto h = WindowHandle::Lookup(hwnd);
  if (!h || !h->native) return false;
  int w = h->rect.Width(), ht = h->rect.Height();
  if (w <= 0 || ht <= 0) return false;
  cairo_surface_t* buffer = MRender::CreateARGB32Bitmap(w, ht, nullptr);
  if (!buffer) return false;
  cairo_t* cr = cairo_create(buffer);
  draw(cr, w, ht);
  cairo_destroy(cr);
  cairo_surface_flush(buffer);
  h->native->Present(buffer, CRect(0, 0, w, ht));
  if (!h->native->IsComposited()) h->native->SetShapeFromAlpha(buffer);
  cairo_surface_destroy(buffer);
  return true;
}

CString TipFontFamily() {
  CString family = FontRegistry::Instance().EnsureBuiltinFont();
  return family.empty() ? PaintManager::ResolveDefaultFace() : family;
}

void RoundedPath(cairo_t* cr, CRect box, double radius) {
  double r = std::min<double>(radius, std::min(box.Width(), box.Height()) / 2.0);
  double x = box.left, y = box.top, w = box.Width(), h = box.Height();
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
  cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

void DrawTipBackground(cairo_t* cr, const MImage* image, CRect box, int corner, Color fill, Color border) {
  if (image && image->GetWidth() > 0) {
    MRender::DrawImageFrame(cr, image, box, 0, 0, image->GetWidth(), image->GetHeight(), corner);
    return;
  }
  cairo_save(cr);
  CRect inner(box.left, box.top, box.right - 1, box.bottom - 1);
  cairo_translate(cr, 0.5, 0.5);
  RoundedPath(cr, inner, corner);
  cairo_translate(cr, -0.5, -0.5);
  cairo_set_source_rgba(cr, fill.GetR() / 255.0, fill.GetG() / 255.0, fill.GetB() / 255.0, fill.GetA() / 255.0);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, border.GetR() / 255.0, border.GetG() / 255.0, border.GetB() / 255.0, border.GetA() / 255.0);
  cairo_stroke(cr);
  cairo_restore(cr);
}

std::unique_ptr<MImage> LoadTipSkin(const CString& file) {
  return file.empty() ? nullptr : MImage::FromFile(Manager::SkinPath(file));
}

}  // namespace LumoUI
