// Rank evaluation: three dodges or six seconds of survival are worth a rank.
#include "game/rank.h"

// clang-format off
const char* const RANK_NAMES[RANK_COUNT] = {
    "\xC8\xFD\xB5\xC8\xB1\xF8" /* 三等兵 */,
    "\xB6\xFE\xB5\xC8\xB1\xF8" /* 二等兵 */,
    "\xD2\xBB\xB5\xC8\xB1\xF8" /* 一等兵 */,
    "\xCF\xC2\xCA\xBF" /* 下士 */,
    "\xD6\xD0\xCA\xBF" /* 中士 */,
    "\xC9\xCF\xCA\xBF" /* 上士 */,
    "\xC8\xFD\xBC\xB6\xBE\xFC\xCA\xBF\xB3\xA4" /* 三级军士长 */,
    "\xB6\xFE\xBC\xB6\xBE\xFC\xCA\xBF\xB3\xA4" /* 二级军士长 */,
    "\xD2\xBB\xBC\xB6\xBE\xFC\xCA\xBF\xB3\xA4" /* 一级军士长 */,
    "\xCE\xE5\xBC\xB6\xD7\xBC\xCE\xBE" /* 五级准尉 */,
    "\xCB\xC4\xBC\xB6\xD7\xBC\xCE\xBE" /* 四级准尉 */,
    "\xC8\xFD\xBC\xB6\xD7\xBC\xCE\xBE" /* 三级准尉 */,
    "\xB6\xFE\xBC\xB6\xD7\xBC\xCE\xBE" /* 二级准尉 */,
    "\xD2\xBB\xBC\xB6\xD7\xBC\xCE\xBE" /* 一级准尉 */,
    "\xC9\xD9\xCE\xBE" /* 少尉 */,
    "\xD6\xD0\xCE\xBE" /* 中尉 */,
    "\xC9\xCF\xCE\xBE" /* 上尉 */,
    "\xC9\xD9\xD0\xA3" /* 少校 */,
    "\xD6\xD0\xD0\xA3" /* 中校 */,
    "\xC9\xCF\xD0\xA3" /* 上校 */,
    "\xD7\xBC\xBD\xAB" /* 准将 */,
    "\xC9\xD9\xBD\xAB" /* 少将 */,
    "\xD6\xD0\xBD\xAB" /* 中将 */,
    "\xC9\xCF\xBD\xAB" /* 上将 */,
    "\xCE\xE5\xD0\xC7\xC9\xCF\xBD\xAB" /* 五星上将 */,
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
