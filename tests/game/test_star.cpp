// The star field: placement draws, the fall and the wrap.
#include <gtest/gtest.h>

#include "game/random.h"
#include "game/star.h"

namespace {

TEST(Star, PlaceTakesSixDrawsInOrder) {
  struct Case {
    RECT arena;
    std::vector<int> draws;  // x, y, speed, blue, green, red
    double x, y, vy;
    COLORREF color;
  } const cases[] = {
      {{0, 0, 327, 277}, {330, 280, 49, 1, 2, 0}, 3.0, 3.0, 1.0, 127u * 65536 + 254u * 256},
      {{0, 0, 327, 277}, {326, 276, 0, 0, 0, 0}, 326.0, 276.0, 0.02, 0u},  // black is a colour
      {{10, 20, 337, 297}, {0, 0, 24, 5, 4, 3}, 10.0, 20.0, 0.5, 254u * 65536 + 127u * 256},
      // An empty Arena (a minimised window): the same draws, remainders 0.
      {{0, 0, 0, 0}, {123, 456, 9, 2, 2, 2}, 0.0, 0.0, 0.2, 254u * 65536 + 254u * 256 + 254u},
      {{5, 7, 5, 3}, {123, 456, 9, 0, 0, 1}, 5.0, 7.0, 0.2, 127u},
  };
  for (const auto& c : cases) {
    CStar star;
    star.vx = 9.0;
    game_random::ResetDrawCount();
    game_random::ScriptDraws(c.draws);
    star.Place(c.arena);
    EXPECT_EQ(game_random::DrawCount(), 6u);
    EXPECT_EQ(star.x, c.x);
    EXPECT_EQ(star.y, c.y);
    EXPECT_EQ(star.vx, 0.0);
    EXPECT_DOUBLE_EQ(star.vy, c.vy);
    EXPECT_EQ(star.color, c.color);
  }
}

TEST(Star, VerticalWrapIsStrict) {
  const RECT arena{0, 0, 327, 277};
  CStar star;
  star.x = 40.0;
  star.y = 276.5;
  star.vy = 0.5;
  star.color = 1;
  game_random::ResetDrawCount();
  star.Move(arena);
  EXPECT_EQ(star.y, 277.0);  // on the bottom edge: not wrapped
  EXPECT_EQ(star.color, 1u);
  EXPECT_EQ(game_random::DrawCount(), 0u);

  game_random::ScriptDraws({2, 1, 0});
  star.Move(arena);
  EXPECT_EQ(star.y, 0.5);  // (0 + 277.5) - 277
  EXPECT_EQ(star.x, 40.0);
  EXPECT_EQ(star.vy, 0.5);
  EXPECT_EQ(star.color, 254u * 65536 + 127u * 256);
  EXPECT_EQ(game_random::DrawCount(), 3u);
}

TEST(Star, WrapsOnBothAxesHorizontalFirst) {
  // The right edge left of the star: moved left by the Arena's width.
  const RECT arena{10, 20, 110, 220};
  CStar star;
  star.x = 150.0;
  star.y = 219.75;
  star.vy = 0.5;
  game_random::ResetDrawCount();
  game_random::ScriptDraws({1, 1, 1, 0, 0, 2});
  star.Move(arena);
  EXPECT_EQ(star.x, 50.0);      // (10 + 150) - 110
  EXPECT_EQ(star.y, 20.25);     // (20 + 220.25) - 220
  EXPECT_EQ(star.color, 254u);  // the second, vertical recolour wins
  EXPECT_EQ(game_random::DrawCount(), 6u);
}

}  // namespace
