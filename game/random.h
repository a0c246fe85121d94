// The shared random source: one process-wide source of draws 0..32767.
// It is the classic linear congruential generator of the C runtime the game
// was written for, so a seed gives the same sequence as there:
//   state = state * 214013 + 2531011 (mod 2^32), draw = (state >> 16) & 0x7FFF.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

namespace game_random {

void Seed(std::uint32_t seed);  // seeding sets the state to the seed
int Draw();                     // one draw, 0..32767

// The remainder of draw r by an Arena extent n; an empty extent (a minimised
// window) counts as 0 so that nothing divides by zero.
inline int Remainder(int r, int n) { return n > 0 ? r % n : 0; }

// The calendar time in seconds that window initialisation seeds with.
std::time_t CalendarTime();
// Tests and tools replace the clock (nullptr restores the real one).
void SetCalendarTimeSource(std::time_t (*source)());

// Tests feed a scripted list of draws; they are returned first, in order,
// before the generator is consulted again.
void ScriptDraws(const std::vector<int>& draws);
// Draws taken since the last ResetDrawCount (for counting tests).
std::uint64_t DrawCount();
void ResetDrawCount();

}  // namespace game_random
