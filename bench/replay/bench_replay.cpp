// The headless check of a replay (what drovane --replay runs before its
// window opens) on the costliest files within a replay's limits: the most
// ticks of a running game a replay may hold, given one line each or by one
// long wait, and
// 8 MiB of lines that cost only their reading.  The counters give the
// memory the kept script holds and the process's peak resident size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "game/game.h"
#include "replay/script.h"
#include "res/embedded.h"

namespace {

// A file of `head`, then `line` as often as the limits allow (or `count`
// times).
std::string MakeFile(const char* name, const std::string& head, const std::string& line,
                     std::size_t count = 0) {
  const std::string path = "/tmp/drovane-bench-" + std::to_string(getpid()) + "-" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return path;
  std::fputs(head.c_str(), f);
  const std::uint64_t room = script::kReplayLimits.fileBytes - head.size();
  if (count == 0) count = room / line.size();
  for (std::size_t i = 0; i < count; ++i) std::fputs(line.c_str(), f);
  std::fclose(f);
  return path;
}

void CheckReplay(benchmark::State& state, const std::string& path) {
  std::size_t kept = 0;
  for (auto _ : state) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
      state.SkipWithError("cannot open the file");
      return;
    }
    script::ScriptHost host;
    auto game = std::make_unique<CGame>(host);
    script::Runner runner(*game, host, nullptr, false);
    script::StoredScript lines;
    const script::RunEnd end = script::RunScript(in, runner, script::kReplayLimits, &lines);
    std::fclose(in);
    if (end.kind != script::RunEnd::Kind::Done) {
      state.SkipWithError(("refused: " + end.what).c_str());
      return;
    }
    kept = lines.Bytes();
    benchmark::DoNotOptimize(kept);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["kept_MB"] = static_cast<double>(kept) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
  std::remove(path.c_str());
}

// 149,997 tick lines, with the init and the Enter: the most events a replay
// may deliver, in a game on its own Arena, and in one that never ends (in an
// empty Arena, where every tick relaunches missiles: the costliest ticks).
void BM_ReplayCheckTickLines(benchmark::State& state) {
  CheckReplay(state, MakeFile("ticks", "seed 1\ninit\nenter\nkeys R\n", "timer 0\n", 149'997));
}
BENCHMARK(BM_ReplayCheckTickLines)->Unit(benchmark::kMillisecond);

void BM_ReplayCheckTickLinesEmptyArena(benchmark::State& state) {
  CheckReplay(state,
              MakeFile("empty", "seed 1\ninit\nenter\narena 0 0 0 0\n", "timer 0\n", 149'997));
}
BENCHMARK(BM_ReplayCheckTickLinesEmptyArena)->Unit(benchmark::kMillisecond);

// Nearly as many events from one wait in that game: 148,333 ticks.
void BM_ReplayCheckLongWaits(benchmark::State& state) {
  CheckReplay(state,
              MakeFile("waits", "seed 1\ninit\nenter\narena 0 0 0 0\n", "wait 4450000\n", 1));
}
BENCHMARK(BM_ReplayCheckLongWaits)->Unit(benchmark::kMillisecond);

// 8 MiB of short lines that deliver no event.
void BM_ReplayCheckKeyLines(benchmark::State& state) {
  CheckReplay(state, MakeFile("keys", "seed 1\ninit\nenter\n", "keys R\nkeys L\n"));
}
BENCHMARK(BM_ReplayCheckKeyLines)->Unit(benchmark::kMillisecond);

// 8 MiB of lines of the longest length.
void BM_ReplayCheckLongLines(benchmark::State& state) {
  CheckReplay(state, MakeFile("long", "", std::string(4095, '#') + "\n"));
}
BENCHMARK(BM_ReplayCheckLongLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  DrovaneInstallResources();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
