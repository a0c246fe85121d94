// The kept sessions at the store's bounds: 200 sessions of 100 KB (20 MB),
// each a recording of the recorder's form (games of a tick line every
// 30 ms, a key change now and then, a results comment after each).  What a
// new session and --records pay: the check and the games of every file,
// read from the disk under the store's lock, and the table over them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "replay/records.h"
#include "replay/store.h"

namespace {

constexpr int kSessions = 200;
constexpr std::size_t kSessionBytes = 100'000;

// One session's text, about kSessionBytes long.
std::string SessionText(int seed) {
  std::string t =
      "# A Drovane session (Drovane 1.0.0.1), recorded as a drovane-sim script: drovane-sim FILE "
      "or drovane --replay FILE\nseed " +
      std::to_string(seed) + "\narena 0 0 327 277\ninit\n";
  // The seeds are calendar times: their arithmetic in 64 bits.
  const std::int64_t seed64 = seed;
  std::int64_t ms = 0;
  const char* keys[] = {"R", "L", "U", "D", "-"};
  for (int game = 0; t.size() < kSessionBytes; ++game) {
    ms += 700;
    t += "at " + std::to_string(ms) + "\nenter\n";
    for (int tick = 0; tick < 400; ++tick) {
      ms += 30;
      t += "at " + std::to_string(ms) + "\ntimer 0\n";
      if (tick % 25 == 0) t += std::string("keys ") + keys[(tick / 25 + game) % 5] + "\n";
    }
    char results[256];
    std::snprintf(results, sizeof results,
                  "# results: \xE7\x94\x9F\xE5\xAD\x98\xE6\x97\xB6\xE9\x97\xB4 %d.%03d "
                  "\xE7\xA7\x92, \xE6\xB4\xBB\xE5\x8A\xA8\xE6\x97\xB6\xE9\x97\xB4 3.000 "
                  "\xE7\xA7\x92, \xE5\xAF\xBC\xE5\xBC\xB9\xE6\x95\xB0\xE9\x87\x8F 80 "
                  "\xE6\x9E\x9A, \xE7\xBB\x9D\xE5\xA6\x99\xE8\xBA\xB2\xE9\x81\xBF %d\xE6\xAC\xA1, "
                  "NAME (rank %d of 25)\n",
                  static_cast<int>(12 + (seed64 * 7 + game) % 50),
                  static_cast<int>((seed64 * 13) % 1000), game % 9,
                  static_cast<int>(1 + (seed64 + game) % 25));
    t += results;
  }
  return t;
}

void BM_CheckSessions(benchmark::State& state) {
  std::vector<std::string> texts;
  std::size_t bytes = 0;
  for (int i = 0; i < kSessions; ++i) {
    texts.push_back(SessionText(1'800'000'000 + i));
    bytes += texts.back().size();
  }
  for (auto _ : state) {
    std::vector<records::Session> sessions(kSessions);
    std::string reason;
    for (int i = 0; i < kSessions; ++i) {
      if (!records::ParseRecording(texts[i], sessions[i], reason)) {
        state.SkipWithError(reason.c_str());
        return;
      }
    }
    benchmark::DoNotOptimize(sessions.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CheckSessions)->Unit(benchmark::kMillisecond);

// The whole of --records but the printing: the store read from the disk
// under its lock, every file checked, the table and its JSON.
void BM_LoadStoreAndTable(benchmark::State& state) {
  char tmpl[] = "/tmp/drovane-bench-store-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = std::string(tmpl) + "/drovane";
  const std::string runs = dir + "/runs";
  std::system(("mkdir -p '" + runs + "'").c_str());
  for (int i = 0; i < kSessions; ++i) {
    const std::string name = records::MakeSessionName(1'800'000'000 + i, 1'800'000'000 + i, 1);
    if (std::FILE* f = std::fopen((runs + "/" + name).c_str(), "wb")) {
      const std::string text = SessionText(1'800'000'000 + i);
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
  }
  std::size_t games = 0;
  for (auto _ : state) {
    std::vector<records::Session> sessions;
    std::vector<records::SetAside> setAside;
    std::string reason;
    if (!records::LoadStore(dir, sessions, setAside, reason) || !setAside.empty()) {
      state.SkipWithError("the store did not load whole");
      break;
    }
    const records::Table table = records::MakeTable(sessions);
    benchmark::DoNotOptimize(records::FormatJson(table));
    games = 0;
    for (const records::Session& s : sessions) games += s.games.size();
  }
  state.counters["sessions"] = kSessions;
  state.counters["games"] = static_cast<double>(games);
  std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}
BENCHMARK(BM_LoadStoreAndTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
