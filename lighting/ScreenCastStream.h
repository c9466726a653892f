// The frames of a screen cast: a PipeWire stream on the remote the portal opened, read on PipeWire's own thread
// (pw_thread_loop), in the shared-memory video formats of a desktop's screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "lighting/ScreenGrid.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_pod;
struct spa_source;
struct pw_buffer;

namespace keltrane::lighting {

// The pixel layout of a raw SPA video format (spa_video_format); false for a format the screen sync does not read.
bool LayoutOfVideoFormat(std::uint32_t spaFormat, PixelLayout& layout);

class ScreenCastStream {
 public:
  // Called on PipeWire's thread with each frame taken.
  using FrameSink = std::function<void(const FrameView&)>;

  ScreenCastStream();
  ~ScreenCastStream();  // stops
  ScreenCastStream(const ScreenCastStream&) = delete;
  ScreenCastStream& operator=(const ScreenCastStream&) = delete;

  // Connects to the remote `fd` (taken over, closed in every case) and streams node `node`, asking for one frame
  // per `frameMs` and handing at most one frame per `frameMs` to `sink`: a frame arriving sooner waits for the
  // period's end, and is given back unread when a newer one comes first. False when PipeWire refuses the remote or
  // the stream.
  bool Start(int fd, std::uint32_t node, int frameMs, FrameSink sink);
  void Stop();
  bool Running() const { return m_loop != nullptr; }
  // The stream ended or failed since Start (the cast was stopped, the compositor went away).
  bool Broken() const { return m_broken.load(); }

  // Counts since Start: frames the stream delivered, frames handed to the sink.
  std::uint64_t FramesDelivered() const { return m_delivered.load(); }
  std::uint64_t FramesTaken() const { return m_taken.load(); }

 private:
  struct Events;
  void OnParamChanged(std::uint32_t id, const spa_pod* param);
  void OnProcess();
  // Hands the held frame to the sink and gives its buffer back (PipeWire's thread).
  void TakeHeldFrame();
  void OnState(int state);

  pw_thread_loop* m_loop = nullptr;
  pw_context* m_context = nullptr;
  pw_core* m_core = nullptr;
  pw_stream* m_stream = nullptr;
  Events* m_events = nullptr;
  FrameSink m_sink;
  std::int64_t m_frameNs = 0;
  struct spa_source* m_timer = nullptr;  // ends the wait of a held frame
  pw_buffer* m_held = nullptr;           // the newest frame, waiting for the period's end
  std::int64_t m_lastTaken = 0;          // monotonic ns of the last frame handed over (PipeWire's thread only)
  // The negotiated format (PipeWire's thread only).
  bool m_formatKnown = false;
  PixelLayout m_layout = PixelLayout::kBGRx;
  int m_width = 0;
  int m_height = 0;
  std::atomic<bool> m_broken{false};
  std::atomic<std::uint64_t> m_delivered{0};
  std::atomic<std::uint64_t> m_taken{0};
};

}  // namespace keltrane::lighting
