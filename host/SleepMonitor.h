// Tells when the computer wakes from sleep, from the login manager's PrepareForSleep signal on the system bus.
#pragma once

#include <functional>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace keltrane::host {

// The keyboard may lose what the program wrote to it while the computer sleeps; the program writes it again when
// this says the computer woke. Start, Stop and the callback belong to one thread (the one whose main context runs).
class SleepMonitor {
 public:
  // `onResume` runs in the main context that was the thread default when Start was called.
  explicit SleepMonitor(std::function<void()> onResume);
  ~SleepMonitor();
  SleepMonitor(const SleepMonitor&) = delete;
  SleepMonitor& operator=(const SleepMonitor&) = delete;

  // Subscribes to PrepareForSleep of the login manager. False, with a line on standard error, when there is no
  // system bus (the program then simply does not learn of resumes).
  bool Start();
  void Stop();

 private:
  static void OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                       void* self);

  std::function<void()> m_onResume;
  GDBusConnection* m_bus = nullptr;
  unsigned m_subscription = 0;
};

}  // namespace keltrane::host
