// What a whole-number scale is, wherever one is written: the command line's
// --scale, GDK_SCALE, the settings file's scale=.  One rule for all of them.
#pragma once

#include <optional>
#include <string_view>

namespace scale_number {

constexpr int kMin = 1;
constexpr int kMax = 8;

// One decimal digit from 1 to 8 and nothing else; nothing for any other text
// (empty, signs, spaces, leading zeros, fractions, out of range).
std::optional<int> Parse(std::string_view text);

}  // namespace scale_number
