// The shared random source.
#include "game/random.h"

namespace game_random {
namespace {

std::uint32_t g_state = 0;
std::uint64_t g_drawCount = 0;
std::vector<int> g_script;
std::size_t g_scriptNext = 0;
std::time_t (*g_timeSource)() = nullptr;

}  // namespace

// Leaves the script and the draw count alone, so pending scripted draws still come first.
void Seed(std::uint32_t seed) { g_state = seed; }

int Draw() {
  ++g_drawCount;
  // Scripted values pass unmasked and leave g_state untouched, so the generator later resumes
  // where it stood.
  if (g_scriptNext < g_script.size()) return g_script[g_scriptNext++];
  // From seed 1 the state becomes 2745024, and the draw is 41.
  g_state = g_state * 214013u + 2531011u;  // unsigned: wraps mod 2^32
  return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

std::time_t CalendarTime() { return g_timeSource ? g_timeSource() : std::time(nullptr); }

void SetCalendarTimeSource(std::time_t (*source)()) { g_timeSource = source; }

void ScriptDraws(const std::vector<int>& draws) {
  g_script = draws;
  g_scriptNext = 0;
}

std::uint64_t DrawCount() { return g_drawCount; }

void ResetDrawCount() { g_drawCount = 0; }

}  // namespace game_random
