/*
 * Builds the text byte by byte; the limit counts input bytes, so 40 escaped ones plus the dots
 * give 163 characters.
 */
#include "platform/quote/shown.h"

#include <algorithm>
#include <cstdio>

namespace quote {

namespace {
constexpr std::size_t kShownBytes = 40;
}  // namespace

std::string Shown(const std::string& word) {
  std::string out;
  const std::size_t n = std::min(word.size(), kShownBytes);
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, since a negative char would reach snprintf sign-extended: 0xE4 must give \xe4, not
    // \xffffffe4 cut to fit buf.
    const auto c = static_cast<unsigned char>(word[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  if (word.size() > n) out += "...";
  return out;
}

}  // namespace quote
