// The shared random source and the rank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/random.h"
#include "game/rank.h"
#include "platform/gdi/cstring.h"
#include "tests/support/code_page.h"

namespace {

TEST(RandomSource, SeedGivesTheRuntimeSequence) {
  struct Case {
    std::uint32_t seed;
    std::vector<int> draws;
  };
  const Case cases[] = {
      {0, {38, 7719, 21238, 2437, 8855}},
      {1, {41, 18467, 6334, 26500, 19169}},
      {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308}},  // the state wraps mod 2^32
  };
  // Reseeding restarts the sequence, so no case depends on the draws of the one before.
  for (const Case& c : cases) {
    game_random::Seed(c.seed);
    std::vector<int> got;
    for (std::size_t i = 0; i < c.draws.size(); ++i) got.push_back(game_random::Draw());
    EXPECT_EQ(got, c.draws) << "seed " << c.seed;
  }
}

TEST(RandomSource, ScriptedDrawsComeFirstAndAreCounted) {
  // Seeding first fixes what the generator gives once the script runs out: 41, the first draw for
  // seed 1. The count of 3 covers two scripted draws and one generated.
  game_random::Seed(1);
  game_random::ResetDrawCount();
  game_random::ScriptDraws({7, 32767});
  EXPECT_EQ(game_random::Draw(), 7);
  EXPECT_EQ(game_random::Draw(), 32767);
  EXPECT_EQ(game_random::Draw(), 41);  // the generator, untouched by the script
  EXPECT_EQ(game_random::DrawCount(), 3u);
}

TEST(RandomSource, CalendarTimeIsReplaceable) {
  game_random::SetCalendarTimeSource([] { return std::time_t{1234567}; });
  EXPECT_EQ(game_random::CalendarTime(), 1234567);
  // The source is shared by the whole program, so the fixed clock must not outlive this test.
  game_random::SetCalendarTimeSource(nullptr);
  EXPECT_GT(game_random::CalendarTime(), 1600000000);  // the real clock again
}

// What 3750 additions of 0.032 to 0.0 give.
double LiveTimeAfterTicks(int ticks) {
  // Added tick by tick to keep the rounding error: 3750 * 0.032 would give 120, while the running
  // sum ends just below it.
  double t = 0.0;
  for (int i = 0; i < ticks; ++i) t += 0.032;
  return t;
}

TEST(Rank, Evaluation) {
  ASSERT_EQ(LiveTimeAfterTicks(3750), 119.99999999999034);
  // The expected ranks fit a third of a point per dodge plus a sixth per second, truncated and
  // capped at 24: 150 s scores 25 and gives 24.
  struct Case {
    int dodges;
    double live;
    int rank;
  } const cases[] = {
      {0, 0.0, 0},
      {0, 5.999, 0},
      {3, 0.0, 1},                        // 3 x 0.3333333333333333 is exactly 1.0
      {1, 10.0, 1},                       // 1.9999999999999998, not 2
      {2, 8.0, 2},                        // exactly 2.0
      {0, LiveTimeAfterTicks(3750), 19},  // 19.999999999998387
      {72, 0.0, 24},
      {74, 0.0, 24},
      {75, 0.0, 24},
      {0, 150.0, 24},
      {1000, 1000.0, 24},
      {2147483647, 1e300, 24},
  };
  // The last row scores far beyond the range of int, so the cap has to apply before any
  // conversion.
  for (const auto& c : cases) {
    EXPECT_EQ(EvaluateRank(c.dodges, c.live), c.rank) << c.dodges << " dodges, " << c.live << " s";
  }
}

TEST(Rank, NamesAndBarFill) {
  EXPECT_EQ(std::string(RANK_NAMES[0]), Utf8ToGbk(u8"三等兵"));
  EXPECT_EQ(std::string(RANK_NAMES[9]), Utf8ToGbk(u8"五级准尉"));
  EXPECT_EQ(std::string(RANK_NAMES[19]), Utf8ToGbk(u8"上校"));
  EXPECT_EQ(std::string(RANK_NAMES[24]), Utf8ToGbk(u8"五星上将"));
  // The fills match (rank + 1) * 120 / 25 rounded down: rank 5 gives 28.8, so 28.
  const int fills[][2] = {{0, 4}, {1, 9}, {2, 14}, {5, 28}, {12, 62}, {23, 115}, {24, 120}};
  for (const auto& f : fills) EXPECT_EQ(GetRankBarFill(f[0]), f[1]) << "rank " << f[0];
}

}  // namespace
