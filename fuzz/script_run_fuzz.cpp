// A bounded run of any script: every line runs or is refused with a script
// error, within a replay's rules and small bounds of time and events (no
// shot is written).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "game/game.h"
#include "replay/script.h"
#include "res/embedded.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DrovaneInstallResources();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (in == nullptr) return 0;
  // An hour of simulated time and 20,000 events: a few milliseconds a run.
  constexpr script::ScriptLimits kLimits{4096, std::uint64_t{1} << 20, 3'600'000, 20'000,
                                         "a fuzzed script"};
  script::ScriptHost host;
  auto game = std::make_unique<CGame>(host);
  script::Runner runner(*game, host, nullptr, false);
  const script::RunEnd end = script::RunScript(in, runner, kLimits);
  std::fclose(in);
  if (end.kind == script::RunEnd::Kind::Refused && (end.what.empty() || end.line <= 0))
    __builtin_trap();
  if (host.now > std::int64_t{3'600'000} * timerq::kNanosPerMs) __builtin_trap();
  return 0;
}
