// The one rule of a scale's text.
#include "platform/scale/scale_number.h"

namespace scale_number {

std::optional<int> Parse(std::string_view text) {
  if (text.size() != 1 || text[0] < '0' + kMin || text[0] > '0' + kMax) return std::nullopt;
  return text[0] - '0';
}

}  // namespace scale_number
