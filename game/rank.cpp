// Rank evaluation: three dodges or six seconds of survival are worth a rank.
#include "game/rank.h"

// clang-format off
const char* const RANK_NAMES[RANK_COUNT] = {
    "三等兵",   "二等兵",     "一等兵",     "下士",       "中士",
    "上士",     "三级军士长", "二级军士长", "一级军士长", "五级准尉",
    "四级准尉", "三级准尉",   "二级准尉",   "一级准尉",   "少尉",
    "中尉",     "上尉",       "少校",       "中校",       "上校",
    "准将",     "少将",       "中将",       "上将",       "五星上将",
};
// clang-format on

int EvaluateRank(int dodges, double liveTime) {
  // Multiplications by the doubles nearest 1/3 and 1/6, summed, then
  // truncated: a sum just below a whole number gives the rank below it.
  const double a = static_cast<double>(dodges) * 0.3333333333333333;
  const double b = liveTime * 0.16666666666666666;
  const double sum = a + b;
  // The cap is decided on the double, so that no sum is ever truncated
  // outside the range of an int; below 25 this is the same truncation.
  if (sum >= 25.0) return RANK_COUNT - 1;
  return static_cast<int>(sum);
}

int GetRankBarFill(int rank) { return (120 * rank + 120) / 25; }
