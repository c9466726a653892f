// The screen cast's PipeWire stream against a real PipeWire daemon (scripts/services.sh
// start_screencast_services), fed by a video source of the test's own: frames in several pixel layouts with padded
// rows arrive shrunk (the daemon hands this source's frames over in plain memory, the portal's in memfd buffers),
// follow a change, and a frame within the period of the last one taken is kept for the period's end, not lost.
// Skipped without the daemon.
#include <gtest/gtest.h>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "lighting/ScreenCastStream.h"
#include "lighting/ScreenGrid.h"
#include "tests/WaitFor.h"

namespace keltrane::lighting {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 72;
constexpr int kHeight = 24;
constexpr int kStride = kWidth * 4 + 16;  // padded rows

using testing::WaitFor;

// A connection to the daemon's socket, as the portal hands one over.
int ConnectDaemon(const std::string& folder) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = folder + "/pipewire-0";
  if (path.size() >= sizeof address.sun_path) return -1;
  std::strcpy(address.sun_path, path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

// A video source driving its own graph: one frame of one colour each time Send is called, in `format`.
class VideoSource {
 public:
  VideoSource(const std::string& folder, std::uint32_t format) : m_format(format) {
    pw_init(nullptr, nullptr);
    m_loop = pw_thread_loop_new("test-source", nullptr);
    pw_thread_loop_lock(m_loop);
    m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
    const int fd = ConnectDaemon(folder);
    m_core = fd >= 0 ? pw_context_connect_fd(m_context, fd, nullptr, 0) : nullptr;
    if (m_core) {
      m_stream =
          pw_stream_new(m_core, "keltrane test source", pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", nullptr));
      m_events.version = PW_VERSION_STREAM_EVENTS;
      m_events.param_changed = [](void* self, uint32_t id, const spa_pod* param) {
        static_cast<VideoSource*>(self)->OnParam(id, param);
      };
      m_events.process = [](void* self) { static_cast<VideoSource*>(self)->OnProcess(); };
      pw_stream_add_listener(m_stream, &m_listener, &m_events, this);
      std::uint8_t buffer[512];
      spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
      const spa_rectangle size = SPA_RECTANGLE(kWidth, kHeight);
      const spa_fraction rate = SPA_FRACTION(0, 1);
      const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
          &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
          SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
          SPA_FORMAT_VIDEO_format, SPA_POD_Id(format), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
          SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
      pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    }
    pw_thread_loop_unlock(m_loop);
    pw_thread_loop_start(m_loop);
  }
  ~VideoSource() {
    pw_thread_loop_stop(m_loop);
    if (m_stream) pw_stream_destroy(m_stream);
    if (m_core) pw_core_disconnect(m_core);
    pw_context_destroy(m_context);
    pw_thread_loop_destroy(m_loop);
  }

  // The node's id once the daemon gave it one; SPA_ID_INVALID before.
  std::uint32_t Node() {
    pw_thread_loop_lock(m_loop);
    const std::uint32_t node = m_stream ? pw_stream_get_node_id(m_stream) : SPA_ID_INVALID;
    pw_thread_loop_unlock(m_loop);
    return node;
  }
  bool Streaming() {
    pw_thread_loop_lock(m_loop);
    const bool streaming = m_stream && pw_stream_get_state(m_stream, nullptr) == PW_STREAM_STATE_STREAMING;
    pw_thread_loop_unlock(m_loop);
    return streaming;
  }
  // Frames of `rgb` (0xRRGGBB). Two graph cycles: a driver's frame reaches the other end of the link in the cycle
  // after the one that made it.
  void Send(std::uint32_t rgb) {
    for (int cycle = 0; cycle < 2; ++cycle) {
      const int before = m_sent.load();
      pw_thread_loop_lock(m_loop);
      m_colour = rgb;
      pw_stream_trigger_process(m_stream);
      pw_thread_loop_unlock(m_loop);
      WaitFor([&] { return m_sent.load() > before; }, 100ms);
    }
  }
  int Sent() const { return m_sent.load(); }

 private:
  void OnParam(std::uint32_t id, const spa_pod* param) {
    if (id != SPA_PARAM_Format || !param) return;
    std::uint8_t buffer[256];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[] = {static_cast<const spa_pod*>(
        spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
                                   SPA_POD_Int(4), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
                                   SPA_POD_Int(kStride * kHeight), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(kStride),
                                   SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)))};
    pw_stream_update_params(m_stream, params, 1);
  }

  void OnProcess() {
    pw_buffer* b = pw_stream_dequeue_buffer(m_stream);
    if (!b) return;
    spa_data& d = b->buffer->datas[0];
    if (d.data && d.maxsize >= static_cast<std::uint32_t>(kStride * kHeight)) {
      const std::uint8_t r = (m_colour >> 16) & 0xFF, g = (m_colour >> 8) & 0xFF, bl = m_colour & 0xFF;
      std::uint8_t pixel[4];
      switch (m_format) {
        case SPA_VIDEO_FORMAT_RGBx:
          pixel[0] = r, pixel[1] = g, pixel[2] = bl, pixel[3] = 0x11;
          break;
        case SPA_VIDEO_FORMAT_xBGR:
          pixel[0] = 0x11, pixel[1] = bl, pixel[2] = g, pixel[3] = r;
          break;
        default:  // BGRA
          pixel[0] = bl, pixel[1] = g, pixel[2] = r, pixel[3] = 0xFF;
          break;
      }
      auto* bytes = static_cast<std::uint8_t*>(d.data);
      std::memset(bytes, 0xEE, static_cast<std::size_t>(kStride) * kHeight);  // the row padding stays 0xEE
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) std::memcpy(bytes + y * kStride + x * 4, pixel, 4);
      d.chunk->offset = 0;
      d.chunk->size = kStride * kHeight;
      d.chunk->stride = kStride;
      m_sent.fetch_add(1);
    }
    pw_stream_queue_buffer(m_stream, b);
  }

  const std::uint32_t m_format;
  pw_thread_loop* m_loop = nullptr;
  pw_context* m_context = nullptr;
  pw_core* m_core = nullptr;
  pw_stream* m_stream = nullptr;
  pw_stream_events m_events{};
  spa_hook m_listener{};
  std::uint32_t m_colour = 0;
  std::atomic<int> m_sent{0};
};

// What the stream hands over, shrunk.
struct Received {
  std::mutex mutex;
  ScreenGrid grid{};
  int grids = 0;
  std::uint32_t First() {
    std::lock_guard lock(mutex);
    return grid[0];
  }
  bool Uniform(std::uint32_t colour) {
    std::lock_guard lock(mutex);
    for (std::uint32_t c : grid)
      if (c != colour) return false;
    return grids > 0;
  }
};

constexpr std::uint32_t Bgr(std::uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

TEST(ScreenCastStream, FramesOfEachLayoutArriveShrunkAndTheLastIsNeverLost) {
  const char* folder = std::getenv("KELTRANE_PIPEWIRE_RUNTIME_DIR");
  if (!folder || !*folder) GTEST_SKIP() << "no PipeWire daemon (scripts/services.sh start_screencast_services)";
  for (std::uint32_t format : {SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_xBGR}) {
    SCOPED_TRACE(format);
    VideoSource source(folder, format);
    ASSERT_TRUE(WaitFor([&] { return source.Node() != SPA_ID_INVALID; }, 5s)) << "the source has no node";
    Received received;
    ScreenCastStream stream;
    ASSERT_TRUE(stream.Start(ConnectDaemon(folder), source.Node(), 50, [&](const FrameView& frame) {
      ScreenGrid grid;
      if (!ShrinkFrame(frame, grid)) return;
      std::lock_guard lock(received.mutex);
      received.grid = grid;
      ++received.grids;
    }));
    ASSERT_TRUE(WaitFor([&] { return source.Streaming(); }, 5s)) << "the stream was never linked";
    // Frames are sent until one arrives (the link may still be settling).
    bool arrived = false;
    for (int i = 0; i < 50 && !arrived; ++i) {
      source.Send(0x2080E0);
      arrived = WaitFor([&] { return received.Uniform(Bgr(0x2080E0)); }, 100ms);
    }
    ASSERT_TRUE(arrived) << "grid 0x" << std::hex << received.First() << ", " << std::dec << source.Sent() << " sent";
    // A second colour follows.
    arrived = false;
    for (int i = 0; i < 50 && !arrived; ++i) {
      source.Send(0xC02060);
      arrived = WaitFor([&] { return received.Uniform(Bgr(0xC02060)); }, 100ms);
    }
    EXPECT_TRUE(arrived) << "grid 0x" << std::hex << received.First();
    EXPECT_LE(stream.FramesTaken(), stream.FramesDelivered());
    // A frame delivered within the period after the last one taken waits for the period's end and is then taken,
    // although no newer frame follows (the screen changes no more). Pairs whose second frame the daemon did not
    // deliver in time are tried again.
    bool paired = false;
    for (int attempt = 0; attempt < 10 && !paired; ++attempt) {
      source.Send(0xFF0000);
      if (!WaitFor([&] { return received.Uniform(Bgr(0xFF0000)); }, 1s)) continue;
      const std::uint64_t delivered = stream.FramesDelivered();
      const auto taken = std::chrono::steady_clock::now();
      source.Send(0x0000FF);
      if (!WaitFor([&] { return stream.FramesDelivered() > delivered; }, 200ms)) continue;
      if (std::chrono::steady_clock::now() - taken > 40ms) continue;  // not within the period
      paired = true;
      EXPECT_TRUE(WaitFor([&] { return received.Uniform(Bgr(0x0000FF)); }, 1s))
          << "the frame within the period was lost: grid 0x" << std::hex << received.First();
    }
    EXPECT_TRUE(paired) << "no second frame was delivered within the period";
    EXPECT_FALSE(stream.Broken());
    stream.Stop();
  }
}

}  // namespace
}  // namespace keltrane::lighting
