// How a message shows words, names and arguments from outside.
#include "platform/quote/shown.h"

#include <algorithm>
#include <cstdio>

namespace quote {

namespace {

constexpr std::size_t kShownBytes = 40;

void AppendEscape(std::string& out, unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", c);
  out += buf;
}

// The length of the well-formed UTF-8 character at `at` whose code point is
// U+00A0 or above (no C1 control, no surrogate, no overlong form), or 0.
std::size_t PrintableCharacter(const std::string& s, std::size_t at) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const unsigned char c = b(0);
  std::size_t n = 0;
  char32_t cp = 0;
  // C0 and C1 could only begin overlong forms, and F5 and above only code points past U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop, which would otherwise read past the end of a truncated character.
  if (at + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // Two-byte forms start at A0, not 80, to refuse the C1 controls: C2 9B decodes to 0x9B, so
  // Escaped writes \xc2\x9b.
  const char32_t least = n == 2 ? 0xA0 : n == 3 ? 0x800 : 0x10000;
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string Shown(const std::string& word) {
  std::string out;
  const std::size_t n = std::min(word.size(), kShownBytes);
  // The limit counts input bytes, so the result can be longer than 40. A cut inside a UTF-8
  // character does no harm, as its bytes are escaped singly.
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      AppendEscape(out, c);
    }
  }
  if (word.size() > n) out += "...";
  return out;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Doubled so that a backslash in the text can't be mistaken for the start of an escape.
    if (c == '\\') {
      out += "\\\\";
      ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t n = PrintableCharacter(text, i)) {
      out.append(text, i, n);
      i += n;
    } else {
      // Only one byte is consumed, so the next is judged afresh: E4 followed by 'A' gives \xe4A.
      AppendEscape(out, c);
      ++i;
    }
  }
  return out;
}

}  // namespace quote
