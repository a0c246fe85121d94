// A run packed into a link and unpacked: the time each takes, and the
// link's length for one game of 60 s recorded in a window (its ticks late
// by 0 to 2 ms, as a window's timers are) or on an even clock, which must
// stay within 4,000 characters (counter link_chars).
#include <benchmark/benchmark.h>

#include <string>

#include "replay/link.h"
#include "tests/support/made_session.h"

namespace {

void LinkOf60s(benchmark::State& state) {
  const std::string text = test_support::MadeSession(60, static_cast<int>(state.range(0)));
  std::string link;
  for (auto _ : state) {
    link = runlink::Encode(text);
    benchmark::DoNotOptimize(link);
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["link_chars"] = static_cast<double>(link.size() + 1);  // and its '#'
  state.counters["within_4000"] = link.size() + 1 <= 4000 ? 1 : 0;
}
BENCHMARK(LinkOf60s)
    ->ArgName("jitter_ms")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Unit(benchmark::kMicrosecond);

void UnpackLinkOf60s(benchmark::State& state) {
  const std::string link = runlink::Encode(test_support::MadeSession(60, 2));
  runlink::Decoded out;
  std::string error;
  for (auto _ : state) {
    if (!runlink::Decode(link, out, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(UnpackLinkOf60s)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
