// The modal loop's message source: queued input first, then one paint per
// invalidated window, then the timers that are due.
#include "platform/win/message_queue.h"

#include <algorithm>
#include <ctime>

namespace winlayer {

TimePoint MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The cast to TimePoint comes before the multiplication, so the seconds are scaled to
  // nanoseconds in that type and not in time_t.
  return static_cast<TimePoint>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::optional<Message> TimerQueue::TakeDue(TimePoint now) {
  const std::optional<timerq::TimerName> due = m_queue.TakeDue(now);
  if (!due) return std::nullopt;
  // TimerQueue::Set passes the CWnd* as the owner, so the cast turns it back into the window it
  // was.
  return Message{static_cast<CWnd*>(due->owner), WM_TIMER, static_cast<WPARAM>(due->id), 0};
}

void MessageQueue::Invalidate(CWnd* wnd) {
  // One entry per window keeps the place of its first request, and lets Next make the window valid
  // by erasing a single entry.
  if (!IsInvalid(wnd)) m_invalid.push_back(wnd);
}

void MessageQueue::Validate(CWnd* wnd) { std::erase(m_invalid, wnd); }

bool MessageQueue::IsInvalid(CWnd* wnd) const {
  return std::find(m_invalid.begin(), m_invalid.end(), wnd) != m_invalid.end();
}

// All three stores hold plain CWnd pointers, so an entry left in one would make Next hand out a
// message for a window that is gone.
void MessageQueue::RemoveWindow(CWnd* wnd) {
  Validate(wnd);
  m_timers.KillAll(wnd);
  std::erase_if(m_input, [&](const Message& m) { return m.wnd == wnd; });
}

std::optional<Message> MessageQueue::Next(TimePoint now) {
  if (!m_input.empty()) {
    Message m = m_input.front();
    m_input.pop_front();
    return m;
  }
  if (!m_invalid.empty()) {
    CWnd* wnd = m_invalid.front();
    // The entry goes before the paint is dispatched, so an Invalidate made while painting queues a
    // fresh WM_PAINT.
    m_invalid.erase(m_invalid.begin());
    return Message{wnd, WM_PAINT, 0, 0};
  }
  return m_timers.TakeDue(now);
}

std::optional<Duration> MessageQueue::WaitTime(TimePoint now) const {
  if (!m_input.empty() || !m_invalid.empty()) return 0;
  auto due = m_timers.NextDue();
  if (!due) return std::nullopt;
  // An overdue timer gives zero, not a negative wait: due at 5 ms and asked at 7 ms, the answer is
  // 0.
  return *due > now ? *due - now : Duration{0};
}

}  // namespace winlayer
