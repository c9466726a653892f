// Capture of what the computer plays: the default sink's monitor source recorded through the PulseAudio client
// library on its own thread, following changes of the default sink.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Realtime.h"

namespace keltrane::lighting {

struct AudioFormat {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;  // 16 (signed integers) or 32 (floats)
  int bytesPerFrame = 0;
  bool isFloat = false;
};

enum class SampleKind { kInt16, kFloat };

class AudioCapture {
 public:
  // The observer; its operations run on the capture thread.
  class IProxy {
   public:
    virtual ~IProxy() = default;
    // The capture thread ends (after a failed set-up too).
    virtual void stopped() = 0;
    // One captured block of 16-bit values, or null with count 0 when a period
    // passed without sound data. Float captures deliver through floatData instead.
    virtual void data(const std::int16_t* samples, std::size_t count, int bytesPerFrame, int bitsPerSample,
                      int channels) = 0;
    // The capture format, before the first block of each source.
    virtual void format(const AudioFormat& format) = 0;
    // One captured block of interleaved floats (float captures only).
    virtual void floatData(const float* /*samples*/, std::size_t /*count*/) {}
  };

  // `server` names a PulseAudio server ("unix:/path"); empty uses the default one.
  AudioCapture(IProxy& observer, SampleKind kind, int periodMs = 33, std::string server = {});
  ~AudioCapture();  // stops the thread
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // The scheduling calls the capture thread raises itself with (the system's by
  // default; tests give a stand-in). Set before Start.
  void SetScheduling(platform::SchedulingCalls& calls) { m_scheduling = &calls; }
  // Starts the capture thread unless it runs; returns at once.
  void Start();
  // Ends the thread and waits for it.
  void Stop();
  bool Running() const { return m_running.load(); }
  SampleKind Kind() const { return m_kind; }
  // The sink whose monitor is recorded now (empty before the first one); any thread.
  std::string CurrentSink() const;

 private:
  struct Loop;
  void Run();

  IProxy& m_observer;
  const SampleKind m_kind;
  const int m_periodMs;
  const std::string m_server;
  platform::SchedulingCalls* m_scheduling = &platform::SystemSchedulingCalls();
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;  // guards m_loop and m_sink
  Loop* m_loop = nullptr;
  std::string m_sink;
  mutable std::mutex m_sinkMutex;
  std::thread m_thread;
};

}  // namespace keltrane::lighting
