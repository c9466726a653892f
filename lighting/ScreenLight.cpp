// Screen colour sync on X11: the root window read through a shared-memory image (XShm) and shrunk with cairo's
// filtered scaling.
#include "lighting/ScreenLight.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>

namespace keltrane::lighting {

// The X connection and the shared image of the root window's size.
struct ScreenLight::Capture {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  int width = 0;
  int height = 0;

  ~Capture() {
    if (image) {
      XShmDetach(display, &shm);
      XDestroyImage(image);
      shmdt(shm.shmaddr);
    }
    if (display) XCloseDisplay(display);
  }

  // Opens the display and the shared image; false without a display or XShm.
  bool Open(const std::string& name) {
    display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display || !XShmQueryExtension(display)) return false;
    int screen = DefaultScreen(display);
    width = DisplayWidth(display, screen);
    height = DisplayHeight(display, screen);
    image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, nullptr,
                            &shm, width, height);
    if (!image) return false;
    shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (shm.shmid < 0) {
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shmctl(shm.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    shm.readOnly = False;
    if (shm.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display, &shm)) {
      if (shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
      image->data = nullptr;
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    XSync(display, False);
    return image->bits_per_pixel == 32;
  }
};

ScreenLight::ScreenLight(std::string display) : m_displayName(std::move(display)) {}

ScreenLight::~ScreenLight() {
  Stop();
  delete m_capture;
}

void ScreenLight::Start(int columns, int rows) {
  if (columns < 1 || rows < 1) return;
  for (auto& colour : m_grid) colour.store(0);
  m_columns.store(std::min(columns, kGridColumnSlots));
  m_rows.store(std::min(rows, kGridRowSlots));
  std::lock_guard lock(m_mutex);
  if (m_thread.joinable()) return;
  m_running = true;
  m_thread = std::thread([this] { Run(); });
}

void ScreenLight::Stop() {
  {
    std::lock_guard lock(m_mutex);
    if (!m_thread.joinable()) return;
    m_running = false;
    m_wake.notify_all();
  }
  m_thread.join();
}

void ScreenLight::SetEnabled(bool enabled) {
  m_enabled.store(enabled);
  std::lock_guard lock(m_mutex);
  m_wake.notify_all();
}

std::uint32_t ScreenLight::Colour(int column, int row) const {
  if (column < 0 || column >= kGridColumnSlots || row < 0 || row >= kGridRowSlots) return 0;
  return m_grid[column * kGridRowSlots + row].load(std::memory_order_relaxed);
}

bool ScreenLight::CaptureFrame() {
  if (!m_capture) {
    m_capture = new Capture;
    if (!m_capture->Open(m_displayName)) {
      // Kept failed: a later frame tries again with a fresh connection.
      delete m_capture;
      m_capture = nullptr;
      return false;
    }
  }
  Capture& c = *m_capture;
  // A root window resized since the image was made would fail the read with an X
  // error (fatal under Xlib's default handler): start over with a new image.
  Window root;
  int x, y;
  unsigned width, height, border, depth;
  if (!XGetGeometry(c.display, DefaultRootWindow(c.display), &root, &x, &y, &width, &height, &border, &depth) ||
      static_cast<int>(width) != c.width || static_cast<int>(height) != c.height) {
    delete m_capture;
    m_capture = nullptr;
    return false;
  }
  if (!XShmGetImage(c.display, DefaultRootWindow(c.display), c.image, 0, 0, AllPlanes)) return false;

  cairo_surface_t* screen = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(c.image->data), CAIRO_FORMAT_RGB24, c.width, c.height, c.image->bytes_per_line);
  cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScreenGridColumns, kScreenGridRows);
  cairo_t* cr = cairo_create(small);
  cairo_scale(cr, static_cast<double>(kScreenGridColumns) / c.width, static_cast<double>(kScreenGridRows) / c.height);
  cairo_set_source_surface(cr, screen, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(small);
  bool ok = cairo_surface_status(small) == CAIRO_STATUS_SUCCESS && cairo_surface_status(screen) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    const unsigned char* data = cairo_image_surface_get_data(small);
    const int stride = cairo_image_surface_get_stride(small);
    const int columns = m_columns.load();
    const int rows = m_rows.load();
    std::uint32_t previous = 0;
    for (int x = 0; x < columns; ++x) {
      for (int y = 0; y < rows; ++y) {
        // A place beyond the small picture repeats the colour stored before it.
        if (x < kScreenGridColumns && y < kScreenGridRows) {
          std::uint32_t argb = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
          previous = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
        }
        m_grid[x * kGridRowSlots + y].store(previous, std::memory_order_relaxed);
      }
    }
  }
  cairo_surface_destroy(small);
  cairo_surface_destroy(screen);
  return ok;
}

void ScreenLight::Run() {
  std::unique_lock lock(m_mutex);
  while (m_running) {
    int pause = kScreenIdleMs;
    const bool wasEnabled = m_enabled.load();
    if (wasEnabled) {
      lock.unlock();
      bool captured = CaptureFrame();
      lock.lock();
      if (captured) pause = kScreenFrameMs;
    }
    // Disabled: an enable wakes it at once. A failed frame waits out the idle period.
    m_wake.wait_for(lock, std::chrono::milliseconds(pause),
                    [this, wasEnabled] { return !m_running || (!wasEnabled && m_enabled.load()); });
  }
}

}  // namespace keltrane::lighting
