#include "platform/win/message_queue.h"

#include <algorithm>
#include <ctime>

namespace winlayer {

TimePoint MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<TimePoint>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void TimerQueue::Set(CWnd* wnd, UINT_PTR id, std::uint32_t ms, TimePoint now) {
  const Duration period = Duration{std::max(ms, kMinimumPeriodMs)} * kNanosPerMs;
  for (Timer& t : m_timers) {
    if (t.wnd == wnd && t.id == id) {
      t.period = period;
      t.due = now + period;
      return;
    }
  }
  m_timers.push_back(Timer{wnd, id, period, now + period, m_nextOrder++});
}

bool TimerQueue::Kill(CWnd* wnd, UINT_PTR id) {
  auto it = std::find_if(m_timers.begin(), m_timers.end(),
                         [&](const Timer& t) { return t.wnd == wnd && t.id == id; });
  if (it == m_timers.end()) return false;
  m_timers.erase(it);
  return true;
}

void TimerQueue::KillAll(CWnd* wnd) {
  std::erase_if(m_timers, [&](const Timer& t) { return t.wnd == wnd; });
}

bool TimerQueue::IsRunning(CWnd* wnd, UINT_PTR id) const {
  return std::any_of(m_timers.begin(), m_timers.end(),
                     [&](const Timer& t) { return t.wnd == wnd && t.id == id; });
}

std::optional<Message> TimerQueue::TakeDue(TimePoint now) {
  Timer* best = nullptr;
  for (Timer& t : m_timers) {
    if (t.due > now) continue;
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  }
  if (!best) return std::nullopt;
  best->due += best->period;
  if (best->due <= now) {
    // Fallen behind: skip the missed due times, stay on the grid.
    const auto missed = (now - best->due) / best->period + 1;
    best->due += missed * best->period;
  }
  return Message{best->wnd, WM_TIMER, static_cast<WPARAM>(best->id), 0};
}

std::optional<TimePoint> TimerQueue::NextDue() const {
  std::optional<TimePoint> next;
  for (const Timer& t : m_timers)
    if (!next || t.due < *next) next = t.due;
  return next;
}

void MessageQueue::Invalidate(CWnd* wnd) {
  if (!IsInvalid(wnd)) m_invalid.push_back(wnd);
}

void MessageQueue::Validate(CWnd* wnd) { std::erase(m_invalid, wnd); }

bool MessageQueue::IsInvalid(CWnd* wnd) const {
  return std::find(m_invalid.begin(), m_invalid.end(), wnd) != m_invalid.end();
}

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
    m_invalid.erase(m_invalid.begin());
    return Message{wnd, WM_PAINT, 0, 0};
  }
  return m_timers.TakeDue(now);
}

std::optional<Duration> MessageQueue::WaitTime(TimePoint now) const {
  if (!m_input.empty() || !m_invalid.empty()) return 0;
  auto due = m_timers.NextDue();
  if (!due) return std::nullopt;
  return *due > now ? *due - now : Duration{0};
}

}  // namespace winlayer
