// The clock a replay in the window runs by: the real time since the replay
// began, less the time it was held (Space).
#pragma once

#include <cstdint>

namespace script {

class ReplayClock {
 public:
  // All times are the caller's monotonic clock, in ns.
  void Start(std::int64_t now) { m_startNs = now; }
  void Hold(std::int64_t now) {
    if (m_held) return;
    m_held = true;
    m_heldAtNs = now;
  }
  void Release(std::int64_t now) {
    if (!m_held) return;
    m_held = false;
    m_startNs += now - m_heldAtNs;
  }
  bool Held() const { return m_held; }
  // The replay's time at `now`: it stands still while held.
  std::int64_t Elapsed(std::int64_t now) const { return (m_held ? m_heldAtNs : now) - m_startNs; }

 private:
  std::int64_t m_startNs = 0;
  std::int64_t m_heldAtNs = 0;
  bool m_held = false;
};

}  // namespace script
