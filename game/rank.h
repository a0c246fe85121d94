// The 25 military ranks and how a finished game earns one.
#pragma once

constexpr int RANK_COUNT = 25;
extern const char* const RANK_NAMES[RANK_COUNT];  // code page 936

int EvaluateRank(int dodges, double liveTime);  // 0..24
int GetRankBarFill(int rank);                   // 4..120 pixels
