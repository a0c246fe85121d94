// A kept file's check on any text: what it accepts, the replay accepts too
// (run headless within a replay's limits, bounded smaller here), and its
// table prints as JSON without a raw control character.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "replay/records.h"
#include "replay/script.h"
#include "res/embedded.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DrovaneInstallResources();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<records::Session> sessions(1);
  sessions[0].file = "20270102T003202Z-1.run";
  sessions[0].name = *records::ParseSessionName(sessions[0].file);
  std::string reason;
  if (!records::ParseRecording(text, sessions[0], reason)) {
    if (reason.empty()) __builtin_trap();
    return 0;
  }
  const std::string json = records::FormatJson(records::MakeTable(sessions));
  for (unsigned char c : json)
    if (c < 0x20 && c != '\n') __builtin_trap();
  // The replay's check, with its limits but a shorter clock, so that a run
  // stays short; a clock past it is the one refusal allowed.
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size() ? text.size() : 1, "rb");
  if (in == nullptr || text.empty()) {
    if (in) std::fclose(in);
    return 0;
  }
  script::ScriptLimits limits = script::kReplayLimits;
  limits.clockMs = 3'600'000;
  limits.events = 20'000;
  script::ScriptHost host;
  auto game = std::make_unique<CGame>(host);
  script::Runner runner(*game, host, nullptr, false);
  const script::RunEnd end = script::RunScript(in, runner, limits);
  std::fclose(in);
  if (end.kind == script::RunEnd::Kind::Refused &&
      end.what.find("clock past") == std::string::npos &&
      end.what.find("events") == std::string::npos)
    __builtin_trap();
  return 0;
}
