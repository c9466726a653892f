// PipeWire video stream of a screen cast, shared-memory buffers only (plain memory, or a memfd mapped while the
// stream holds the buffer).
#include "lighting/ScreenCastStream.h"

#include <pipewire/pipewire.h>
#include <spa/debug/types.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/type-info.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace keltrane::lighting {

namespace {

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr std::uint32_t kFormats[] = {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx,
                                      SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_ARGB,
                                      SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR};

}  // namespace

bool LayoutOfVideoFormat(std::uint32_t spaFormat, PixelLayout& layout) {
  switch (spaFormat) {
    case SPA_VIDEO_FORMAT_BGRx:
      layout = PixelLayout::kBGRx;
      return true;
    case SPA_VIDEO_FORMAT_BGRA:
      layout = PixelLayout::kBGRA;
      return true;
    case SPA_VIDEO_FORMAT_RGBx:
      layout = PixelLayout::kRGBx;
      return true;
    case SPA_VIDEO_FORMAT_RGBA:
      layout = PixelLayout::kRGBA;
      return true;
    case SPA_VIDEO_FORMAT_xRGB:
      layout = PixelLayout::kxRGB;
      return true;
    case SPA_VIDEO_FORMAT_ARGB:
      layout = PixelLayout::kARGB;
      return true;
    case SPA_VIDEO_FORMAT_xBGR:
      layout = PixelLayout::kxBGR;
      return true;
    case SPA_VIDEO_FORMAT_ABGR:
      layout = PixelLayout::kABGR;
      return true;
    default:
      return false;
  }
}

struct ScreenCastStream::Events {
  pw_stream_events stream{};
  spa_hook listener{};
};

namespace {

// A memfd buffer mapped once when the stream adds it, and unmapped when it goes: mapping per frame would fault in
// every page the shrink reads again on each frame.
struct Mapping {
  void* base = MAP_FAILED;
  std::size_t bytes = 0;
};

void MapBuffer(pw_buffer* buffer) {
  spa_buffer* b = buffer->buffer;
  buffer->user_data = nullptr;
  if (b->n_datas == 0 || b->datas[0].type != SPA_DATA_MemFd || b->datas[0].fd < 0) return;
  auto* mapping = new Mapping;
  mapping->bytes = static_cast<std::size_t>(b->datas[0].mapoffset) + b->datas[0].maxsize;
  mapping->base = mmap(nullptr, mapping->bytes, PROT_READ, MAP_SHARED, static_cast<int>(b->datas[0].fd), 0);
  if (mapping->base == MAP_FAILED) {
    delete mapping;
    return;
  }
  buffer->user_data = mapping;
}

void UnmapBuffer(pw_buffer* buffer) {
  auto* mapping = static_cast<Mapping*>(buffer->user_data);
  if (!mapping) return;
  munmap(mapping->base, mapping->bytes);
  delete mapping;
  buffer->user_data = nullptr;
}

}  // namespace

ScreenCastStream::ScreenCastStream() = default;

ScreenCastStream::~ScreenCastStream() { Stop(); }

bool ScreenCastStream::Start(int fd, std::uint32_t node, int frameMs, FrameSink sink) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
  Stop();
  m_sink = std::move(sink);
  m_frameNs = static_cast<std::int64_t>(frameMs > 0 ? frameMs : 0) * 1000000;
  m_lastTaken = 0;
  m_formatKnown = false;
  m_broken = false;
  m_delivered = 0;
  m_taken = 0;

  m_loop = pw_thread_loop_new("keltrane-screen", nullptr);
  if (!m_loop) {
    if (fd >= 0) close(fd);
    return false;
  }
  pw_thread_loop_lock(m_loop);
  m_held = nullptr;
  m_timer = pw_loop_add_timer(
      pw_thread_loop_get_loop(m_loop),
      [](void* self, std::uint64_t) { static_cast<ScreenCastStream*>(self)->TakeHeldFrame(); }, this);
  m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
  m_core = m_context ? pw_context_connect_fd(m_context, fd, nullptr, 0) : nullptr;  // owns fd from here
  if (!m_context && fd >= 0) close(fd);  // pw_context_connect_fd closes it itself when it fails
  if (m_core) {
    m_stream = pw_stream_new(m_core, "keltrane screen sync",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                               PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  }
  bool ok = m_stream != nullptr;
  if (ok) {
    m_events = new Events;
    m_events->stream.version = PW_VERSION_STREAM_EVENTS;
    m_events->stream.state_changed = [](void* self, pw_stream_state, pw_stream_state state, const char*) {
      static_cast<ScreenCastStream*>(self)->OnState(state);
    };
    m_events->stream.param_changed = [](void* self, uint32_t id, const spa_pod* param) {
      static_cast<ScreenCastStream*>(self)->OnParamChanged(id, param);
    };
    m_events->stream.process = [](void* self) { static_cast<ScreenCastStream*>(self)->OnProcess(); };
    m_events->stream.add_buffer = [](void*, pw_buffer* buffer) { MapBuffer(buffer); };
    m_events->stream.remove_buffer = [](void* self, pw_buffer* buffer) {
      auto* stream = static_cast<ScreenCastStream*>(self);
      if (stream->m_held == buffer) stream->m_held = nullptr;
      UnmapBuffer(buffer);
    };
    pw_stream_add_listener(m_stream, &m_events->listener, &m_events->stream, this);

    // Raw video in any of the readable layouts, any size, at the rate the grid is wanted.
    const int rate = frameMs > 0 ? std::max(1, 1000 / frameMs) : 30;
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_pod_frame frame;
    spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(&builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_frame choice;
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
    spa_pod_builder_id(&builder, kFormats[0]);  // the default
    for (std::uint32_t format : kFormats) spa_pod_builder_id(&builder, format);
    spa_pod_builder_pop(&builder, &choice);
    const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080), minSize = SPA_RECTANGLE(1, 1),
                        maxSize = SPA_RECTANGLE(16384, 16384);
    const spa_fraction defaultRate = SPA_FRACTION(static_cast<std::uint32_t>(rate), 1), minRate = SPA_FRACTION(0, 1),
                       maxRate = SPA_FRACTION(1000, 1);
    spa_pod_builder_add(&builder, SPA_FORMAT_VIDEO_size,
                        SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize), SPA_FORMAT_VIDEO_framerate,
                        SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate), SPA_FORMAT_VIDEO_maxFramerate,
                        SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate), 0);
    const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &frame))};
    ok = pw_stream_connect(m_stream, PW_DIRECTION_INPUT, node, PW_STREAM_FLAG_AUTOCONNECT, params, 1) == 0;
  }
  if (ok) ok = pw_thread_loop_start(m_loop) == 0;
  pw_thread_loop_unlock(m_loop);
  if (!ok) Stop();
  return ok;
}

void ScreenCastStream::Stop() {
  if (!m_loop) return;
  pw_thread_loop_stop(m_loop);
  m_held = nullptr;                           // the stream's buffers go with it
  if (m_stream) pw_stream_destroy(m_stream);  // also removes the listener
  if (m_core) pw_core_disconnect(m_core);
  if (m_context) pw_context_destroy(m_context);
  if (m_timer) pw_loop_destroy_source(pw_thread_loop_get_loop(m_loop), m_timer);
  m_timer = nullptr;
  pw_thread_loop_destroy(m_loop);
  delete m_events;
  m_events = nullptr;
  m_stream = nullptr;
  m_core = nullptr;
  m_context = nullptr;
  m_loop = nullptr;
  m_sink = nullptr;
}

void ScreenCastStream::OnState(int state) {
  if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) m_broken = true;
}

void ScreenCastStream::OnParamChanged(std::uint32_t id, const spa_pod* param) {
  if (id != SPA_PARAM_Format) return;
  m_formatKnown = false;  // a cleared format reads nothing until the next one
  if (!param) return;
  std::uint32_t mediaType = 0, mediaSubtype = 0;
  spa_video_info_raw info{};
  m_formatKnown = spa_format_parse(param, &mediaType, &mediaSubtype) >= 0 && mediaType == SPA_MEDIA_TYPE_video &&
                  mediaSubtype == SPA_MEDIA_SUBTYPE_raw && spa_format_video_raw_parse(param, &info) >= 0 &&
                  LayoutOfVideoFormat(info.format, m_layout);
  m_width = static_cast<int>(info.size.width);
  m_height = static_cast<int>(info.size.height);
  if (!m_formatKnown) return;

  // Buffers in shared memory we can read: plain memory or a memfd.
  std::uint8_t buffer[256];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  const spa_pod* params[] = {static_cast<const spa_pod*>(
      spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
                                 SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))))};
  pw_stream_update_params(m_stream, params, 1);
}

void ScreenCastStream::OnProcess() {
  // Only the newest frame counts; older ones go back unread.
  pw_buffer* newest = nullptr;
  while (pw_buffer* b = pw_stream_dequeue_buffer(m_stream)) {
    m_delivered.fetch_add(1, std::memory_order_relaxed);
    if (newest) pw_stream_queue_buffer(m_stream, newest);
    newest = b;
  }
  if (!newest) return;
  if (m_held) pw_stream_queue_buffer(m_stream, m_held);
  m_held = newest;
  // A frame within the period of the last one taken waits for the period's end unless a newer one replaces it
  // first. It is not dropped: the compositor sends frames only when the screen changes, so the last frame of a
  // change may be the only one for a long time.
  const std::int64_t due = m_lastTaken == 0 ? 0 : m_lastTaken + m_frameNs;
  const std::int64_t now = MonotonicNs();
  if (now >= due) {
    TakeHeldFrame();
    return;
  }
  timespec wait{};
  wait.tv_sec = static_cast<time_t>((due - now) / 1000000000);
  wait.tv_nsec = static_cast<long>((due - now) % 1000000000);
  pw_loop_update_timer(pw_thread_loop_get_loop(m_loop), m_timer, &wait, nullptr, false);
}

void ScreenCastStream::TakeHeldFrame() {
  pw_buffer* held = m_held;
  if (!held) return;
  m_held = nullptr;
  spa_buffer* buffer = held->buffer;
  if (m_formatKnown && m_sink && buffer->n_datas > 0) {
    spa_data& data = buffer->datas[0];
    const spa_chunk* chunk = data.chunk;
    const bool corrupted = !chunk || (chunk->flags & SPA_CHUNK_FLAG_CORRUPTED);
    // The chunk as the producer describes it, kept inside the memory that really is there.
    const bool inside = !corrupted && chunk->offset <= data.maxsize && chunk->size <= data.maxsize - chunk->offset;
    const std::uint8_t* base = nullptr;
    if (inside && data.type == SPA_DATA_MemPtr && data.data) {
      base = static_cast<const std::uint8_t*>(data.data);
    } else if (inside && data.type == SPA_DATA_MemFd) {
      if (auto* mapping = static_cast<Mapping*>(held->user_data))
        base = static_cast<const std::uint8_t*>(mapping->base) + data.mapoffset;
    }
    if (base) {
      FrameView view;
      view.pixels = base + chunk->offset;
      view.bytes = chunk->size != 0 ? chunk->size : data.maxsize - chunk->offset;
      view.width = m_width;
      view.height = m_height;
      view.stride = chunk->stride != 0 ? chunk->stride : m_width * 4;
      view.layout = m_layout;
      m_lastTaken = MonotonicNs();
      m_taken.fetch_add(1, std::memory_order_relaxed);
      m_sink(view);
    }
  }
  pw_stream_queue_buffer(m_stream, held);
}

}  // namespace keltrane::lighting
