// The message source of the modal loop, free of SDL so that it can be tested
// with a hand-driven clock: queued input, one coalesced paint per
// invalidated window, and window timers, handed out in the platform's
// priority (input first, then paint, then timers).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/timer/timer_queue.h"
#include "platform/win/messages.h"

namespace winlayer {

// Monotonic time and durations in nanoseconds.
using TimePoint = timerq::TimePoint;
using Duration = timerq::Duration;
constexpr Duration kNanosPerMs = timerq::kNanosPerMs;
TimePoint MonotonicNow();

struct Message {
  CWnd* wnd = nullptr;
  UINT message = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Window timers: the shared timer queue (platform/timer/timer_queue.h, whose
// rules they follow), with windows as the owners and WM_TIMER as what fires.
class TimerQueue {
 public:
  void Set(CWnd* wnd, UINT_PTR id, std::uint32_t ms, TimePoint now) {
    m_queue.Set(wnd, id, ms, now);
  }
  // False when no such timer runs (harmless).
  bool Kill(CWnd* wnd, UINT_PTR id) { return m_queue.Kill(wnd, id); }
  void KillAll(CWnd* wnd) { m_queue.KillAll(wnd); }
  bool IsRunning(CWnd* wnd, UINT_PTR id) const { return m_queue.IsRunning(wnd, id); }

  // The WM_TIMER of the timer that fires at `now`.
  std::optional<Message> TakeDue(TimePoint now);
  // When the next timer falls due; nothing when none runs.
  std::optional<TimePoint> NextDue() const { return m_queue.NextDue(); }

 private:
  timerq::TimerQueue m_queue;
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
