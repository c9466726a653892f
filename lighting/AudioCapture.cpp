// The PulseAudio capture thread: a private main loop, the default sink's monitor as a record stream, the server
// subscription that follows default-sink changes, and a null block for every quiet period.
#include "lighting/AudioCapture.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <vector>

#include "platform/Realtime.h"
#include "platform/ThreadName.h"

namespace keltrane::lighting {

// State of one run of the capture thread; lives on that thread.
struct AudioCapture::Loop {
  AudioCapture* owner = nullptr;
  pa_mainloop* mainloop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  std::string sink;        // the sink being recorded
  bool failed = false;     // ends the loop
  bool delivered = false;  // a block went out this period
  std::vector<std::int16_t> zeros16;
  std::vector<float> zerosFloat;

  void Fail() { failed = true; }

  // Asks for the server's default sink; the answer opens (or re-opens) the stream.
  void QueryDefaultSink() {
    pa_operation* op = pa_context_get_server_info(context, &Loop::OnServerInfo, this);
    if (op)
      pa_operation_unref(op);
    else
      Fail();
  }

  static void OnContextState(pa_context* c, void* self) {
    auto* loop = static_cast<Loop*>(self);
    switch (pa_context_get_state(c)) {
      case PA_CONTEXT_READY: {
        pa_context_set_subscribe_callback(c, &Loop::OnSubscription, loop);
        pa_operation* op = pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr);
        if (op) pa_operation_unref(op);
        loop->QueryDefaultSink();
        break;
      }
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        loop->Fail();
        break;
      default:
        break;
    }
  }

  static void OnSubscription(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER) {
      static_cast<Loop*>(self)->QueryDefaultSink();
    }
  }

  static void OnServerInfo(pa_context* c, const pa_server_info* info, void* self) {
    auto* loop = static_cast<Loop*>(self);
    if (!info || !info->default_sink_name || !*info->default_sink_name) {
      // No sink at all: nothing to record.
      if (!loop->stream) loop->Fail();
      return;
    }
    if (loop->stream && loop->sink == info->default_sink_name) return;
    pa_operation* op = pa_context_get_sink_info_by_name(c, info->default_sink_name, &Loop::OnSinkInfo, loop);
    if (op)
      pa_operation_unref(op);
    else
      loop->Fail();
  }

  static void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self) {
    auto* loop = static_cast<Loop*>(self);
    if (eol < 0 && !loop->stream) {
      loop->Fail();
      return;
    }
    if (eol != 0 || !info) return;
    loop->Open(*info);
  }

  void CloseStream() {
    if (!stream) return;
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
  }

  void Open(const pa_sink_info& info) {
    CloseStream();
    pa_sample_spec spec{};
    spec.format = owner->m_kind == SampleKind::kFloat ? PA_SAMPLE_FLOAT32NE : PA_SAMPLE_S16NE;
    spec.rate = info.sample_spec.rate;
    spec.channels = info.sample_spec.channels;
    if (!pa_sample_spec_valid(&spec)) {
      Fail();
      return;
    }
    stream = pa_stream_new(context, "Keltrane capture", &spec, nullptr);
    if (!stream) {
      Fail();
      return;
    }
    AudioFormat format;
    format.sampleRate = static_cast<int>(spec.rate);
    format.channels = spec.channels;
    format.bitsPerSample = static_cast<int>(pa_sample_size(&spec) * 8);
    format.bytesPerFrame = static_cast<int>(pa_frame_size(&spec));
    format.isFloat = owner->m_kind == SampleKind::kFloat;
    owner->m_observer.format(format);

    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(owner->m_periodMs * PA_USEC_PER_MSEC, &spec));
    pa_stream_set_read_callback(stream, &Loop::OnRead, this);
    pa_stream_set_state_callback(stream, &Loop::OnStreamState, this);
    if (pa_stream_connect_record(stream, info.monitor_source_name, &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
      Fail();
      return;
    }
    sink = info.name;
    std::lock_guard lock(owner->m_sinkMutex);
    owner->m_sink = sink;
  }

  static void OnStreamState(pa_stream* s, void* self) {
    if (pa_stream_get_state(s) == PA_STREAM_FAILED) static_cast<Loop*>(self)->Fail();
  }

  static void OnRead(pa_stream* s, size_t, void* self) {
    auto* loop = static_cast<Loop*>(self);
    const void* bytes = nullptr;
    size_t size = 0;
    while (pa_stream_readable_size(s) > 0) {
      if (pa_stream_peek(s, &bytes, &size) < 0) {
        loop->Fail();
        return;
      }
      if (size == 0) break;  // empty buffer
      loop->Deliver(bytes, size);
      pa_stream_drop(s);
    }
  }

  // One block to the observer; a hole in the stream (null data) is silence.
  void Deliver(const void* bytes, size_t size) {
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
    if (owner->m_kind == SampleKind::kFloat) {
      size_t count = size / sizeof(float);
      if (!bytes) {
        zerosFloat.assign(count, 0.0f);
        bytes = zerosFloat.data();
      }
      owner->m_observer.floatData(static_cast<const float*>(bytes), count);
    } else {
      size_t count = size / sizeof(std::int16_t);
      if (!bytes) {
        zeros16.assign(count, 0);
        bytes = zeros16.data();
      }
      owner->m_observer.data(static_cast<const std::int16_t*>(bytes), count, static_cast<int>(pa_frame_size(spec)), 16,
                             spec->channels);
    }
    delivered = true;
  }
};

AudioCapture::AudioCapture(IProxy& observer, SampleKind kind, int periodMs, std::string server)
    : m_observer(observer), m_kind(kind), m_periodMs(periodMs > 0 ? periodMs : 33), m_server(std::move(server)) {}

AudioCapture::~AudioCapture() { Stop(); }

void AudioCapture::Start() {
  if (m_thread.joinable()) {
    if (m_running.load()) return;
    m_thread.join();  // a thread that ended by itself
  }
  m_stop.store(false);
  m_running.store(true);
  m_thread = std::thread([this] {
    platform::NameThisThread("audio-capture");
    Run();
  });
}

void AudioCapture::Stop() {
  m_stop.store(true);
  {
    std::lock_guard lock(m_mutex);
    if (m_loop && m_loop->mainloop) pa_mainloop_wakeup(m_loop->mainloop);
  }
  if (m_thread.joinable()) m_thread.join();
}

std::string AudioCapture::CurrentSink() const {
  std::lock_guard lock(m_sinkMutex);
  return m_sink;
}

void AudioCapture::Run() {
  platform::RaiseCurrentThread("audio capture", *m_scheduling);
  Loop loop;
  loop.owner = this;
  loop.mainloop = pa_mainloop_new();
  if (loop.mainloop) {
    loop.context = pa_context_new(pa_mainloop_get_api(loop.mainloop), "Keltrane");
  }
  if (loop.context) {
    pa_context_set_state_callback(loop.context, &Loop::OnContextState, &loop);
    if (pa_context_connect(loop.context, m_server.empty() ? nullptr : m_server.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0) {
      loop.Fail();
    }
    {
      std::lock_guard lock(m_mutex);
      m_loop = &loop;
    }
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(m_periodMs);
    auto periodEnd = Clock::now() + period;
    while (!m_stop.load() && !loop.failed) {
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(periodEnd - Clock::now()).count();
      if (pa_mainloop_prepare(loop.mainloop, static_cast<int>(left > 0 ? left : 0)) < 0) break;
      if (pa_mainloop_poll(loop.mainloop) < 0) break;
      if (pa_mainloop_dispatch(loop.mainloop) < 0) break;
      if (Clock::now() >= periodEnd) {
        if (!loop.delivered && loop.stream) {
          if (m_kind == SampleKind::kFloat)
            m_observer.floatData(nullptr, 0);
          else
            m_observer.data(nullptr, 0, 0, 0, 0);
        }
        loop.delivered = false;
        periodEnd = Clock::now() + period;
      }
    }
    {
      std::lock_guard lock(m_mutex);
      m_loop = nullptr;
    }
    loop.CloseStream();
    pa_context_disconnect(loop.context);
    pa_context_unref(loop.context);
  }
  if (loop.mainloop) pa_mainloop_free(loop.mainloop);
  {
    std::lock_guard lock(m_sinkMutex);
    m_sink.clear();
  }
  m_running.store(false);
  m_observer.stopped();
}

}  // namespace keltrane::lighting
