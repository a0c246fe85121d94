// A recording made up in the recorder's shapes, for the link's tests and
// benchmark: one game of `seconds`, its ticks 30 ms apart, each late by 0
// to `jitterMs` ms (a busy window's or page's timers: each counts from the
// tick before, so the lateness adds up),
// the arrows changing every few ticks, a dodge's message timer now and then,
// and the results comment at the end.  Deterministic for a `seed`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace test_support {

inline std::string MadeSession(int seconds, int jitterMs, std::uint32_t seed = 1) {
  std::mt19937 rng(seed);
  const auto upTo = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n + 1)); };
  static const char* const kKeys[] = {"-", "L", "R", "U", "D", "LU", "RU", "LD", "RD"};
  std::string s =
      "# A Drovane session (Drovane 1.0.0.1), recorded as a drovane-sim script: drovane-sim FILE "
      "or drovane --replay FILE\nseed 1766426471\narena 0 0 327 277\ninit\n";
  std::int64_t clock = 1500 + upTo(900);
  s += "at " + std::to_string(clock) + "\nenter\n";
  std::int64_t tick = clock;
  std::int64_t message = -1;
  int nextKeys = 3;
  const int ticks = seconds * 1000 / 30;
  for (int i = 1; i <= ticks; ++i) {
    tick += 30 + (jitterMs > 0 ? upTo(jitterMs) : 0);
    if (message >= 0 && message <= tick) {
      const std::int64_t at = std::max(message, clock);
      if (at > clock) s += "at " + std::to_string(at) + "\n";
      clock = at;
      s += "timer 1\n";
      message = -1;
    }
    if (--nextKeys == 0) {
      s += std::string("keys ") + kKeys[upTo(8)] + "\n";
      nextKeys = 2 + upTo(14);
    }
    if (tick > clock) s += "at " + std::to_string(tick) + "\n";
    clock = std::max(clock, tick);
    s += "timer 0\n";
    if (upTo(60) == 0) message = tick + 1000;
  }
  s += reinterpret_cast<const char*>(
      u8"# results: 生存时间 60.017 秒, 活动时间 48.912 秒, 导弹数量 2514 枚, 绝妙躲避 37次, "
      u8"上校 (rank 19 of 25)\n");
  return s;
}

}  // namespace test_support
