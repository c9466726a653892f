// Screen colour sync: on X11 the root window read through a shared-memory image (XShm); in a Wayland session the
// desktop portal's screen cast, whose PipeWire frames arrive on PipeWire's thread. Both shrink through ShrinkFrame.
#include "lighting/ScreenLight.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdio>

#include "lighting/ScreenCastPortal.h"
#include "lighting/ScreenCastStream.h"
#include "platform/Settings.h"
#include "platform/ThreadName.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace keltrane::lighting {

namespace {

std::uint64_t ElapsedNs(std::chrono::steady_clock::time_point since) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - since).count());
}

}  // namespace

// The X connection and the shared image of the root window's size.
struct ScreenLight::Capture {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  int width = 0;
  int height = 0;
  PixelLayout layout = PixelLayout::kBGRx;

  ~Capture() {
    if (image) {
      XShmDetach(display, &shm);
      XDestroyImage(image);
      shmdt(shm.shmaddr);
    }
    if (display) XCloseDisplay(display);
  }

  // Opens the display and the shared image; false without a display or XShm, or with pixels that are not 32-bit
  // true colour with 8-bit channels.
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
    if (image->bits_per_pixel != 32) return false;
    // The pixel's bytes in memory follow from its channel masks and the image's byte order.
    const bool lsbFirst = image->byte_order == LSBFirst;
    if (image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF) {
      layout = lsbFirst ? PixelLayout::kBGRx : PixelLayout::kxRGB;
      return true;
    }
    if (image->red_mask == 0xFF && image->green_mask == 0xFF00 && image->blue_mask == 0xFF0000) {
      layout = lsbFirst ? PixelLayout::kRGBx : PixelLayout::kxBGR;
      return true;
    }
    return false;
  }
};

ScreenLight::ScreenLight(std::string display) : ScreenLight(ScreenLightOptions{{}, std::move(display), {}, {}}) {}

ScreenLight::ScreenLight(ScreenLightOptions options) : m_options(std::move(options)) {
  if (m_options.backend == platform::ScreenBackend::kPortal) {
    m_portal = std::make_unique<ScreenCastPortal>(m_options.portalBus);
    m_stream = std::make_unique<ScreenCastStream>();
  }
}

ScreenLight::~ScreenLight() {
  Stop();
  delete m_capture;
}

void ScreenLight::Start(int columns, int rows) {
  if (columns < 1 || rows < 1) return;
  ClearGrid();
  m_columns.store(std::min(columns, kGridColumnSlots));
  m_rows.store(std::min(rows, kGridRowSlots));
  std::lock_guard lock(m_mutex);
  if (m_thread.joinable()) return;
  m_running = true;
  m_thread = std::thread([this] {
    platform::NameThisThread("screen-light");
    Run();
  });
}

void ScreenLight::Stop() {
  {
    std::lock_guard lock(m_mutex);
    if (!m_thread.joinable()) return;
    m_running = false;
    m_wake.notify_all();
  }
  if (m_portal) m_portal->Wake();  // a request waiting for the portal gives up
  m_thread.join();
}

void ScreenLight::SetEnabled(bool enabled) {
  m_enabled.store(enabled);
  {
    std::lock_guard lock(m_mutex);
    m_wake.notify_all();
  }
  if (!enabled && m_portal) m_portal->Wake();
}

std::uint32_t ScreenLight::Colour(int column, int row) const {
  if (column < 0 || column >= kGridColumnSlots || row < 0 || row >= kGridRowSlots) return 0;
  return m_grid[column * kGridRowSlots + row].load(std::memory_order_relaxed);
}

std::uint64_t ScreenLight::FramesDelivered() const { return m_stream ? m_stream->FramesDelivered() : 0; }

std::uint64_t ScreenLight::FramesDropped() const {
  return m_stream ? m_stream->FramesDelivered() - m_stream->FramesTaken() : 0;
}

void ScreenLight::ClearGrid() {
  for (auto& colour : m_grid) colour.store(0, std::memory_order_relaxed);
}

void ScreenLight::StoreGrid(const ScreenGrid& grid) {
  const int columns = m_columns.load();
  const int rows = m_rows.load();
  std::uint32_t previous = 0;
  for (int x = 0; x < columns; ++x) {
    for (int y = 0; y < rows; ++y) {
      // A place beyond the small picture repeats the colour stored before it.
      if (x < kScreenGridColumns && y < kScreenGridRows) previous = grid[y * kScreenGridColumns + x];
      m_grid[x * kGridRowSlots + y].store(previous, std::memory_order_relaxed);
    }
  }
}

bool ScreenLight::CaptureFrame() {
  const auto started = std::chrono::steady_clock::now();
  if (!m_capture) {
    m_capture = new Capture;
    if (!m_capture->Open(m_options.display)) {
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

  FrameView frame;
  frame.pixels = reinterpret_cast<const std::uint8_t*>(c.image->data);
  frame.bytes = static_cast<std::size_t>(c.image->bytes_per_line) * c.height;
  frame.width = c.width;
  frame.height = c.height;
  frame.stride = c.image->bytes_per_line;
  frame.layout = c.layout;
  ScreenGrid grid;
  if (!ShrinkFrame(frame, grid)) return false;
  StoreGrid(grid);
  m_gridNs.fetch_add(ElapsedNs(started), std::memory_order_relaxed);
  m_grids.fetch_add(1, std::memory_order_relaxed);
  return true;
}

PortalOutcome ScreenLight::OpenCast() {
  const bool keep = !m_options.settingsName.empty();
  const std::string token =
      keep ? platform::ReadSettingText(m_options.settingsName, platform::kSettingScreenCastToken) : std::string();
  ScreenCastGrant grant;
  PortalOutcome outcome = m_portal->Open(
      token, [this] { return m_running.load() && m_enabled.load(); }, grant);
  if (outcome == PortalOutcome::kStarted) {
    // A token is good for one start only: the new one replaces it, or its absence clears it.
    if (keep && grant.restoreToken != token)
      platform::WriteSetting(m_options.settingsName, platform::kSettingScreenCastToken, grant.restoreToken);
    if (!m_stream->Start(grant.fd, grant.node, kScreenFrameMs,
                         [this](const FrameView& frame) { OnCastFrame(frame); })) {
      std::fprintf(stderr, "screen sync: PipeWire refused the screen cast's stream\n");
      m_portal->Close();
      outcome = PortalOutcome::kFailed;
    } else {
      m_casting = true;
    }
  } else if (outcome != PortalOutcome::kStopped) {
    std::fprintf(stderr, "screen sync: screen cast %s (%s)\n", PortalOutcomeName(outcome),
                 m_portal->LastError().c_str());
  }
  return outcome;
}

void ScreenLight::CloseCast() {
  m_casting = false;
  m_stream->Stop();
  m_portal->Close();
}

void ScreenLight::OnCastFrame(const FrameView& frame) {
  const auto started = std::chrono::steady_clock::now();
  ScreenGrid grid;
  if (!ShrinkFrame(frame, grid)) return;
  StoreGrid(grid);
  m_gridNs.fetch_add(ElapsedNs(started), std::memory_order_relaxed);
  m_grids.fetch_add(1, std::memory_order_relaxed);
}

void ScreenLight::RunPortal(std::unique_lock<std::mutex>& lock) {
  // After a refusal (or no portal, or a cast that ended) nothing is asked again until the next enable, so the
  // user is not shown the portal's dialog over and over.
  bool givenUp = false;
  while (m_running) {
    const bool enabled = m_enabled.load();
    if (!enabled) {
      givenUp = false;
      m_unavailable = false;
      if (m_stream->Running()) {
        lock.unlock();
        CloseCast();
        lock.lock();
      }
    } else if (!givenUp && m_stream->Running() && m_stream->Broken()) {
      lock.unlock();
      CloseCast();
      ClearGrid();
      lock.lock();
      std::fprintf(stderr, "screen sync: the screen cast ended\n");
      m_unavailable = givenUp = true;
    } else if (!givenUp && !m_stream->Running()) {
      lock.unlock();
      const PortalOutcome outcome = OpenCast();
      lock.lock();
      if (outcome == PortalOutcome::kStarted) {
        m_unavailable = false;
      } else if (outcome != PortalOutcome::kStopped) {
        ClearGrid();
        m_unavailable = givenUp = true;
      }
    }
    // A change of the enabled state wakes it at once; while casting it looks at the stream once a period.
    m_wake.wait_for(lock, std::chrono::milliseconds(kScreenIdleMs),
                    [this, enabled] { return !m_running || m_enabled.load() != enabled; });
  }
  lock.unlock();
  CloseCast();
  lock.lock();
}

void ScreenLight::Run() {
  std::unique_lock lock(m_mutex);
  if (m_options.backend == platform::ScreenBackend::kPortal) {
    RunPortal(lock);
    return;
  }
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
