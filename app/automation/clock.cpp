#include "app/automation/clock.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zendri::automation {

namespace {
using Steady = std::chrono::steady_clock;

Steady::time_point to_time_point(double seconds) {
  return Steady::time_point(
      std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds)));
}
}  // namespace

double RealClock::now() {
  return std::chrono::duration<double>(Steady::now().time_since_epoch()).count();
}

bool RealClock::wait_until(double deadline, const StopTest& stop, double sample) {
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard lock(mutex_);
      seen = generation_;
    }
    // The stop test runs without the lock: it may talk to the display server.
    if (stop && stop()) return true;
    const double t = now();
    if (t >= deadline) return false;
    // Wake-up times are absolute, so sampling adds no drift to the pause.
    const double until = stop ? std::min(deadline, t + sample) : deadline;
    std::unique_lock lock(mutex_);
    cv_.wait_until(lock, to_time_point(until), [&] { return generation_ != seen; });
  }
}

void RealClock::wake() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  cv_.notify_all();
}

VirtualClock::VirtualClock(double start) : now_us_(to_us(start)) {}

int64_t VirtualClock::to_us(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1e6)); }

double VirtualClock::now() { return static_cast<double>(now_us_) / 1e6; }

void VirtualClock::schedule(double at, std::function<void()> action) {
  scheduled_.emplace(to_us(at), std::move(action));
}

void VirtualClock::run_due() {
  while (!scheduled_.empty() && scheduled_.begin()->first <= now_us_) {
    auto action = std::move(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
    action();
  }
}

bool VirtualClock::wait_until(double deadline, const StopTest& stop, double sample) {
  const int64_t end = to_us(deadline);
  const int64_t step = std::max<int64_t>(1, to_us(sample));
  run_due();
  if (stop && stop()) return true;
  while (now_us_ < end) {
    int64_t next = stop ? std::min(end, now_us_ + step) : end;
    if (!scheduled_.empty()) next = std::min(next, std::max(now_us_, scheduled_.begin()->first));
    waited_us_ += next - now_us_;
    now_us_ = next;
    run_due();
    if (stop && stop()) return true;
  }
  return false;
}

}  // namespace zendri::automation
