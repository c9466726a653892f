// Screen colour sync: a thread that shrinks the screen to a small grid of colours for the keys of a matrix. The
// picture comes from the X11 root window, or in a Wayland session from the desktop portal's screen cast.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "lighting/ScreenGrid.h"
#include "platform/Session.h"

namespace keltrane::lighting {

class ScreenCastPortal;
class ScreenCastStream;
enum class PortalOutcome;

inline constexpr int kGridRowSlots = 8;      // grid index = column x 8 + row
inline constexpr int kGridColumnSlots = 32;  // the widest key matrix
// Pause between frames while enabled (the screen cast is asked for this period too), and the check period while
// disabled, without a display, or with the screen cast unavailable.
inline constexpr int kScreenFrameMs = 50;
inline constexpr int kScreenIdleMs = 1000;

struct ScreenLightOptions {
  platform::ScreenBackend backend = platform::ScreenBackend::kXShm;
  std::string display;    // X display (XShm); empty: $DISPLAY
  std::string portalBus;  // the portal's D-Bus address (portal); empty: the session bus
  // The device name whose settings file keeps the portal's restore token; empty: no token is kept.
  std::string settingsName;
};

class ScreenLight {
 public:
  // The X11 root window of `display` (empty: $DISPLAY).
  explicit ScreenLight(std::string display = {});
  explicit ScreenLight(ScreenLightOptions options);
  ~ScreenLight();  // stops the thread
  ScreenLight(const ScreenLight&) = delete;
  ScreenLight& operator=(const ScreenLight&) = delete;

  // Clears the grid, takes the matrix size (clamped to 32 x 8) and starts the
  // thread unless it runs. Nothing starts without at least one row and column.
  void Start(int columns, int rows);
  void Stop();
  // Through the portal, enabling opens the screen cast (the portal may ask the user once) and disabling ends it.
  void SetEnabled(bool enabled);
  bool Enabled() const { return m_enabled.load(); }
  platform::ScreenBackend Backend() const { return m_options.backend; }

  // True while enabled when the screen cannot be read: no portal on the bus, a portal without the screen cast, the
  // user refused the cast, or the cast ended. The grid is cleared then, so no stale colours show. A refused cast
  // is not asked for again until the sync is disabled and enabled again. Any thread.
  bool Unavailable() const { return m_unavailable.load(); }
  // Whether a screen cast runs now (portal only); any thread.
  bool Casting() const { return m_casting.load(); }

  // The colour (0x00BBGGRR) of a matrix place; 0 outside the grid; any thread.
  std::uint32_t Colour(int column, int row) const;

  // One frame of the X11 root window shrunk into the grid. False (grid unchanged) when
  // there is no display or the picture cannot be read. Only while the thread is
  // not running, or from the thread itself.
  bool CaptureFrame();

  // Counts for the figures: grids made, and the nanoseconds spent making them (reading and shrinking a frame).
  std::uint64_t GridsMade() const { return m_grids.load(); }
  std::uint64_t GridNanoseconds() const { return m_gridNs.load(); }
  // Frames the current screen cast delivered, and those it gave back unread as extra (portal only).
  std::uint64_t FramesDelivered() const;
  std::uint64_t FramesDropped() const;

 private:
  struct Capture;
  void Run();
  void RunPortal(std::unique_lock<std::mutex>& lock);
  // Writes a shrunk frame into the matrix places: a place beyond the 18 x 6 grid repeats the colour before it.
  void StoreGrid(const ScreenGrid& grid);
  void ClearGrid();
  // Starts the screen cast and its stream (anything but kStarted leaves it closed), keeping the portal's new
  // restore token in the settings.
  PortalOutcome OpenCast();
  void CloseCast();
  // A frame of the screen cast, on PipeWire's thread.
  void OnCastFrame(const FrameView& frame);

  const ScreenLightOptions m_options;
  Capture* m_capture = nullptr;  // the X connection and shared image, made on first use
  std::unique_ptr<ScreenCastPortal> m_portal;
  std::unique_ptr<ScreenCastStream> m_stream;
  std::array<std::atomic<std::uint32_t>, kGridColumnSlots * kGridRowSlots> m_grid{};
  std::atomic<int> m_columns{0};
  std::atomic<int> m_rows{0};
  std::atomic<bool> m_enabled{false};
  std::atomic<bool> m_unavailable{false};
  std::atomic<bool> m_casting{false};
  std::atomic<std::uint64_t> m_grids{0};
  std::atomic<std::uint64_t> m_gridNs{0};
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::atomic<bool> m_running{false};  // changed under m_mutex, read by the portal's wait without it
  std::thread m_thread;
};

}  // namespace keltrane::lighting
