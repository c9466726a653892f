// The headless backend: windows that paint into an off-screen surface and take synthetic input.
#include <glib.h>

#include "WindowHandle.h"
#include "lumoui/Headless.h"
#include "lumoui/MRender.h"
#include "lumoui/Manager.h"

namespace LumoUI {

std::unique_ptr<NativeWindow> CreateGtkWindow(WindowHandle* handle);
CRect GtkWorkArea();

namespace {

class HeadlessWindow : public NativeWindow {
 public:
  explicit HeadlessWindow(WindowHandle* handle) : m_handle(handle) {}
  ~HeadlessWindow() override {
    if (m_idle) g_source_remove(m_idle);
  }

  void Show(int) override {}
  void Hide() override {}
  int ScaleFactor() override { return Headless::ScaleFactorForTesting(); }
  void SetBounds(CRect) override {}
  void SetTitle(const CString&) override {}
  void SetOwner(NativeWindow*) override {}

  // Paints once the loop is idle, like a window system's expose.
  void Invalidate(CRect) override {
    if (m_idle) return;
    m_idle = g_idle_add_full(G_PRIORITY_HIGH_IDLE + 20, &HeadlessWindow::OnIdle, this, nullptr);
  }

  void Present(cairo_surface_t* buffer, CRect area) override {
    // The picture keeps the buffer's device pixels and scale (a snapshot at scale 2 is twice as big).
    int w = cairo_image_surface_get_width(buffer), h = cairo_image_surface_get_height(buffer);
    const int scale = MRender::SurfaceScale(buffer);
    cairo_surface_t*& screen = m_handle->screen;
    if (!screen || cairo_image_surface_get_width(screen) != w || cairo_image_surface_get_height(screen) != h ||
        MRender::SurfaceScale(screen) != scale) {
      if (screen) cairo_surface_destroy(screen);
      screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_surface_set_device_scale(screen, scale, scale);
      area = CRect(0, 0, w / scale, h / scale);
    }
    cairo_t* cr = cairo_create(screen);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, buffer, 0, 0);
    cairo_rectangle(cr, area.left, area.top, area.Width(), area.Height());
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(screen);
  }

  bool BeginMoveDrag(int, CPoint, uint32_t) override { return false; }
  void SetCursor(int) override {}
  void ShowTooltip(const CString&, CPoint) override {}
  void HideTooltip() override {}
  bool IsComposited() override { return true; }
  void Raise() override {}
  void Iconify() override {}
  void SetOpacity(double) override {}
  void GrabFocus() override {}
  void SetIcon(cairo_surface_t*) override {}
  void SetShapeFromAlpha(cairo_surface_t*) override {}
  void SetSizeHints(CSize, CSize) override {}
  void SetInputTransparent() override {}
  void RetakeInput() override {}

 private:
  static gboolean OnIdle(gpointer data) {
    auto* self = static_cast<HeadlessWindow*>(data);
    self->m_idle = 0;
    self->m_handle->PaintNow(CRect());
    return G_SOURCE_REMOVE;
  }

  WindowHandle* m_handle;
  unsigned m_idle = 0;
};

}  // namespace

std::unique_ptr<NativeWindow> CreateNativeWindow(WindowHandle* handle) {
  if (Manager::GetBackend() == BackendKind::Gtk) return CreateGtkWindow(handle);
  return std::make_unique<HeadlessWindow>(handle);
}

CRect ScreenWorkArea() {
  if (Manager::GetBackend() == BackendKind::Gtk) return GtkWorkArea();
  return CRect(0, 0, 1920, 1080);
}

}  // namespace LumoUI
