// The timer queue: due times on the caller's clock, and the order timers
// that fall due together fire in.
#include "platform/timer/timer_queue.h"

#include <algorithm>

namespace timerq {

namespace {

// Matches the timer of `owner` named `id`.
auto Named(void* owner, std::uintptr_t id) {
  return [=](const auto& t) { return t.owner == owner && t.id == id; };
}

}  // namespace

void TimerQueue::Set(void* owner, std::uintptr_t id, std::uint32_t ms, TimePoint now) {
  const Duration period = Duration{std::max(ms, kMinimumPeriodMs)} * kNanosPerMs;
  const auto it = std::find_if(m_timers.begin(), m_timers.end(), Named(owner, id));
  if (it != m_timers.end()) {
    it->period = period;
    it->due = now + period;
    return;
  }
  m_timers.push_back(Timer{owner, id, period, now + period, m_nextOrder++});
}

bool TimerQueue::Kill(void* owner, std::uintptr_t id) {
  const auto it = std::find_if(m_timers.begin(), m_timers.end(), Named(owner, id));
  if (it == m_timers.end()) return false;
  m_timers.erase(it);
  return true;
}

void TimerQueue::KillAll(void* owner) {
  std::erase_if(m_timers, [&](const Timer& t) { return t.owner == owner; });
}

bool TimerQueue::IsRunning(void* owner, std::uintptr_t id) const {
  return std::any_of(m_timers.begin(), m_timers.end(), Named(owner, id));
}

std::optional<TimerName> TimerQueue::TakeDue(TimePoint now) {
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
  return TimerName{best->owner, best->id};
}

std::optional<TimePoint> TimerQueue::NextDue() const {
  std::optional<TimePoint> next;
  for (const Timer& t : m_timers)
    if (!next || t.due < *next) next = t.due;
  return next;
}

}  // namespace timerq
