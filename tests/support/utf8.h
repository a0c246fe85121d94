// UTF-8 decoding for the tests and the dumps that compare builds: a byte that
// does not start a well-formed sequence (overlong forms and surrogates
// included) becomes U+FFFD and decoding resumes at the next byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

inline std::u32string DecodeUtf8(std::string_view s) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::u32string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out += b;
      ++i;
      continue;
    }
    int len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, c = b & 0x07, min = 0x10000;
    }
    bool good = len > 0 && n - i >= static_cast<std::size_t>(len);
    for (int k = 1; good && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        good = false;
      else
        c = (c << 6) | (p[i + k] & 0x3F);
    }
    if (good && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) good = false;
    if (good) {
      out += c;
      i += len;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

}  // namespace testsupport
