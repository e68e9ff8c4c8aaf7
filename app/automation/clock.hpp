// Time for the automation: every wait and pause of a run goes through a Clock, so
// that tests can replay a whole run in virtual time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace zendri::automation {

// How often a wait asks its stop test at the latest.
inline constexpr double STOP_SAMPLE_INTERVAL = 0.01;

class Clock {
 public:
  using StopTest = std::function<bool()>;
  virtual ~Clock() = default;

  // Seconds on a monotonic scale.
  virtual double now() = 0;
  // Waits until now() reaches `deadline`. With a stop test, asks it on entry, at
  // least every `sample` seconds and whenever wake() is called, and returns true
  // at once when it answers true. Returns false when the deadline was reached.
  virtual bool wait_until(double deadline, const StopTest& stop, double sample = STOP_SAMPLE_INTERVAL) = 0;
  // Makes every wait going on ask its stop test now (call after setting a stop flag).
  virtual void wake() = 0;

  bool wait_for(double seconds, const StopTest& stop, double sample = STOP_SAMPLE_INTERVAL) {
    return wait_until(now() + seconds, stop, sample);
  }
};

// The steady system clock; waits block on a condition variable.
class RealClock : public Clock {
 public:
  double now() override;
  bool wait_until(double deadline, const StopTest& stop, double sample = STOP_SAMPLE_INTERVAL) override;
  void wake() override;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  uint64_t generation_ = 0;
};

// Virtual time for tests, kept in whole microseconds so that sums of pauses are
// exact. Waiting advances the time; actions can be scheduled at given moments
// (for example a stop request) and run when the time passes them. Single-threaded.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(double start = 0.0);

  double now() override;
  bool wait_until(double deadline, const StopTest& stop, double sample = STOP_SAMPLE_INTERVAL) override;
  void wake() override {}

  int64_t now_us() const { return now_us_; }
  // Runs `action` once the time reaches `at` (inside a wait).
  void schedule(double at, std::function<void()> action);
  // Time spent waiting so far.
  double waited() const { return static_cast<double>(waited_us_) / 1e6; }

  static int64_t to_us(double seconds);

 private:
  void run_due();
  int64_t now_us_;
  int64_t waited_us_ = 0;
  std::multimap<int64_t, std::function<void()>> scheduled_;
};

}  // namespace zendri::automation
