// MCanvas: a cairo context on a window's back buffer.
#include "lumoui/MCanvas.h"

#include "lumoui/MRender.h"

namespace LumoUI {

MCanvas::MCanvas(cairo_surface_t* target) : m_target(cairo_surface_reference(target)), m_cr(cairo_create(target)) {}

MCanvas::~MCanvas() {
  cairo_destroy(m_cr);
  cairo_surface_destroy(m_target);
}

int MCanvas::Scale() const { return MRender::SurfaceScale(m_target); }
int MCanvas::Width() const { return cairo_image_surface_get_width(m_target) / Scale(); }
int MCanvas::Height() const { return cairo_image_surface_get_height(m_target) / Scale(); }

}  // namespace LumoUI
