// Screen colour sync: a thread that shrinks the X11 root window to a small grid of colours for the keys of a matrix.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace keltrane::lighting {

inline constexpr int kScreenGridColumns = 18;
inline constexpr int kScreenGridRows = 6;
inline constexpr int kGridRowSlots = 8;      // grid index = column x 8 + row
inline constexpr int kGridColumnSlots = 32;  // the widest key matrix
// Pause between frames while enabled, and the check period while disabled or
// without a display.
inline constexpr int kScreenFrameMs = 50;
inline constexpr int kScreenIdleMs = 1000;

class ScreenLight {
 public:
  // `display` names the X display; empty uses $DISPLAY.
  explicit ScreenLight(std::string display = {});
  ~ScreenLight();  // stops the thread
  ScreenLight(const ScreenLight&) = delete;
  ScreenLight& operator=(const ScreenLight&) = delete;

  // Clears the grid, takes the matrix size (clamped to 32 x 8) and starts the
  // thread unless it runs. Nothing starts without at least one row and column.
  void Start(int columns, int rows);
  void Stop();
  void SetEnabled(bool enabled);
  bool Enabled() const { return m_enabled.load(); }

  // The colour (0x00BBGGRR) of a matrix place; 0 outside the grid; any thread.
  std::uint32_t Colour(int column, int row) const;

  // One frame: the root window shrunk into the grid. False (grid unchanged) when
  // there is no display or the picture cannot be read. Only while the thread is
  // not running, or from the thread itself.
  bool CaptureFrame();

 private:
  struct Capture;
  void Run();

  const std::string m_displayName;
  Capture* m_capture = nullptr;  // the X connection and shared image, made on first use
  std::array<std::atomic<std::uint32_t>, kGridColumnSlots * kGridRowSlots> m_grid{};
  std::atomic<int> m_columns{0};
  std::atomic<int> m_rows{0};
  std::atomic<bool> m_enabled{false};
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_running = false;
  std::thread m_thread;
};

}  // namespace keltrane::lighting
