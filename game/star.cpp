// The star field: random placement and the slow fall with wrap-around.
#include "game/star.h"

#include "game/random.h"

// Scatters a star at random in the arena, then moves it by its speed on each call. Place sets the
// fall speed that Move adds, and both end in Recolor, Move only when a star wraps past the right
// or bottom edge.
void CStar::Recolor() {
  const int blue = (game_random::Draw() % 3) * 127;
  const int green = (game_random::Draw() % 3) * 127;
  const int red = (game_random::Draw() % 3) * 127;
  color = static_cast<COLORREF>(blue * 65536 + green * 256 + red);
}

void CStar::Place(const RECT& arena) {
  const int rx = game_random::Draw();
  x = static_cast<double>(arena.left + game_random::Remainder(rx, arena.right - arena.left));
  const int ry = game_random::Draw();
  y = static_cast<double>(arena.top + game_random::Remainder(ry, arena.bottom - arena.top));
  vx = 0.0;
  const int rv = game_random::Draw();
  // A non-negative draw gives 0.02 to 1.00 per move; the + 1 keeps a star from standing still.
  vy = static_cast<double>(rv % 50 + 1) * 0.02;
  Recolor();
}

void CStar::Move(const RECT& arena) {
  x = x + vx;
  y = y + vy;
  if (x > static_cast<double>(arena.right)) {
    x = (static_cast<double>(arena.left) + x) - static_cast<double>(arena.right);
    Recolor();
  }
  if (y > static_cast<double>(arena.bottom)) {
    // The overshoot is kept: in an arena from 0 to 600, 600.4 becomes 0.4.
    y = (static_cast<double>(arena.top) + y) - static_cast<double>(arena.bottom);
    Recolor();
  }
}
