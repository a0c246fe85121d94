// Periodic timers on a clock that the caller reads: the one timer queue of
// both drivers, the window's modal loop (on the monotonic clock) and
// drovane-sim (on its simulated one).  No SDL, no window.
//
// The rules:
//   - Set (re)starts a timer due `ms` after now, then every `ms` after its
//     previous due time, so a periodic timer does not drift.  Periods below
//     kMinimumPeriodMs are raised to it.
//   - Of the timers due, the one due earliest fires first; timers due at the
//     same time fire in the order they were started (restarting a running
//     timer keeps its place).
//   - A timer that has fallen behind (due more than one period ago) fires
//     once, then returns to its grid of due times: no burst of catch-up
//     firings.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace timerq {

// Time points and durations in nanoseconds.
using TimePoint = std::int64_t;
using Duration = std::int64_t;
constexpr Duration kNanosPerMs = 1'000'000;

// A timer is named by its owner (a window; null will do) and an id.
struct TimerName {
  void* owner = nullptr;
  std::uintptr_t id = 0;
};

class TimerQueue {
 public:
  static constexpr std::uint32_t kMinimumPeriodMs = 10;

  void Set(void* owner, std::uintptr_t id, std::uint32_t ms, TimePoint now);
  // False when no such timer runs (harmless).
  bool Kill(void* owner, std::uintptr_t id);
  void KillAll(void* owner);
  bool IsRunning(void* owner, std::uintptr_t id) const;

  // The timer that fires at `now` by the rules above, moved on to its next
  // due time after `now`; nothing when none is due.
  std::optional<TimerName> TakeDue(TimePoint now);
  // When the next timer falls due; nothing when none runs.
  std::optional<TimePoint> NextDue() const;

 private:
  struct Timer {
    void* owner;
    std::uintptr_t id;
    Duration period;
    TimePoint due;
    std::uint64_t order;
  };
  std::vector<Timer> m_timers;
  std::uint64_t m_nextOrder = 0;
};

}  // namespace timerq
