// A stand-in for the scheduling calls: refuses everything unless told otherwise,
// and records each call with the thread that made it.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Realtime.h"

namespace keltrane::testing {

class FakeSchedulingCalls : public platform::SchedulingCalls {
 public:
  // What the fake allows; everything off refuses every way.
  bool kitPresent = false;
  platform::RealtimeKitLimits kitLimits{20, -15, 200000};
  bool kitGrantsRealtime = false;
  bool kitGrantsNice = false;
  bool roundRobinAllowed = false;
  bool rtTimeLimitAllowed = true;
  int lowestNice = 0;
  int nice = 0;

  struct Call {
    std::string what;
    std::thread::id thread;
  };

  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_calls;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& c : Calls()) out.push_back(c.what);
    return out;
  }
  bool Saw(const std::string& what) const {
    for (auto& c : Calls())
      if (c.what == what) return true;
    return false;
  }

  // Adds a mark of the test's own to the record.
  void Note(std::string what) { Record(std::move(what)); }

  std::uint64_t ThreadId() override { return 4242; }
  void SetMinimalTimerSlack() override { Record("slack"); }
  bool LimitRealtimeCpu(long long usec, std::string& error) override {
    Record("rttime " + std::to_string(usec));
    return Answer(rtTimeLimitAllowed, error);
  }
  bool QueryRealtimeKit(platform::RealtimeKitLimits& limits, std::string& error) override {
    Record("kit query");
    if (kitPresent) limits = kitLimits;
    return Answer(kitPresent, error);
  }
  bool RealtimeKitMakeRealtime(std::uint64_t tid, int priority, std::string& error) override {
    Record("kit realtime " + std::to_string(tid) + " " + std::to_string(priority));
    return Answer(kitGrantsRealtime, error);
  }
  bool RealtimeKitMakeHighPriority(std::uint64_t tid, int n, std::string& error) override {
    Record("kit nice " + std::to_string(tid) + " " + std::to_string(n));
    if (kitGrantsNice) SetNiceValue(n);
    return Answer(kitGrantsNice, error);
  }
  bool SetRoundRobin(int priority, std::string& error) override {
    Record("rr " + std::to_string(priority));
    return Answer(roundRobinAllowed, error);
  }
  bool SetNormal(std::string& error) override {
    Record("normal");
    return Answer(true, error);
  }
  int CurrentNice() override {
    std::lock_guard<std::mutex> g(m_lock);
    return nice;
  }
  int LowestNiceAllowed() override { return lowestNice; }
  bool SetNice(int n, std::string& error) override {
    Record("nice " + std::to_string(n));
    bool ok = n >= lowestNice;
    if (ok) SetNiceValue(n);
    return Answer(ok, error);
  }

 private:
  void Record(std::string what) {
    std::lock_guard<std::mutex> g(m_lock);
    m_calls.push_back({std::move(what), std::this_thread::get_id()});
  }
  void SetNiceValue(int n) {
    std::lock_guard<std::mutex> g(m_lock);
    nice = n;
  }
  static bool Answer(bool ok, std::string& error) {
    if (!ok) error = "refused";
    return ok;
  }
  mutable std::mutex m_lock;
  std::vector<Call> m_calls;
};

}  // namespace keltrane::testing
