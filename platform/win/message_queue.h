// The message source of the modal loop, free of SDL so that it can be tested
// with a hand-driven clock: queued input, one coalesced paint per
// invalidated window, and window timers, handed out in the platform's
// priority (input first, then paint, then timers).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/win/messages.h"

namespace winlayer {

// Monotonic time and durations in nanoseconds.
using TimePoint = std::int64_t;
using Duration = std::int64_t;
constexpr Duration kNanosPerMs = 1'000'000;
TimePoint MonotonicNow();

struct Message {
  CWnd* wnd = nullptr;
  UINT message = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Window timers.  SetTimer (re)starts a timer due `ms` after now and then
// every `ms` after its previous due time, so a periodic timer does not drift;
// a timer that has fallen behind fires once and then returns to its grid of
// due times (no burst of catch-up firings).
class TimerQueue {
 public:
  // Periods below the platform's minimum of 10 ms are raised to it.
  static constexpr std::uint32_t kMinimumPeriodMs = 10;

  void Set(CWnd* wnd, UINT_PTR id, std::uint32_t ms, TimePoint now);
  // False when no such timer runs (harmless).
  bool Kill(CWnd* wnd, UINT_PTR id);
  void KillAll(CWnd* wnd);
  bool IsRunning(CWnd* wnd, UINT_PTR id) const;

  // The timer that is due at `now` (the earliest due, ties in the order the
  // timers were set), moved on to its next due time after `now`.
  std::optional<Message> TakeDue(TimePoint now);
  // When the next timer falls due; nothing when none runs.
  std::optional<TimePoint> NextDue() const;

 private:
  struct Timer {
    CWnd* wnd;
    UINT_PTR id;
    Duration period;
    TimePoint due;
    std::uint64_t order;
  };
  std::vector<Timer> m_timers;
  std::uint64_t m_nextOrder = 0;
};

class MessageQueue {
 public:
  void PostInput(const Message& msg) { m_input.push_back(msg); }
  void Invalidate(CWnd* wnd);
  void Validate(CWnd* wnd);
  bool IsInvalid(CWnd* wnd) const;
  // Forgets everything that belongs to a window that goes away.
  void RemoveWindow(CWnd* wnd);

  TimerQueue& Timers() { return m_timers; }
  const TimerQueue& Timers() const { return m_timers; }

  // The next message to dispatch at `now`: the oldest input; else WM_PAINT
  // for the first invalidated window (which becomes valid: however many
  // requests came, one paint answers them); else a due WM_TIMER.
  std::optional<Message> Next(TimePoint now);
  // How long the loop may sleep: zero when a message is ready, nothing when
  // only new input can wake it.
  std::optional<Duration> WaitTime(TimePoint now) const;

 private:
  std::deque<Message> m_input;
  std::vector<CWnd*> m_invalid;  // in the order of their first request
  TimerQueue m_timers;
};

}  // namespace winlayer
