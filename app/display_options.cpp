/*
 * Reads the display options in one pass from left to right, so a repeated --scale keeps the last
 * number, and stops with a message at the first argument it cannot use.
 */
#include "app/display_options.h"

#include <cstring>

#include "platform/win/scale.h"

namespace {

// The argument quoted for a message: at most 40 bytes, unprintable ones
// as \xNN escapes.
std::string Quote(const char* arg) {
  std::string q;
  std::size_t n = 0;
  // The bytes are read as unsigned so that *p >> 4 stays within 0 to 15: byte 0xE9 becomes \xe9,
  // where a negative char would index before hex.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(arg); *p; ++p, ++n) {
    if (n == 40) {
      q += "...";
      break;
    }
    if (*p >= 0x20 && *p < 0x7F) {
      q += static_cast<char>(*p);
    } else {
      static const char hex[] = "0123456789abcdef";
      q += "\\x";
      q += hex[*p >> 4];
      q += hex[*p & 15];
    }
  }
  return "'" + q + "'";
}

}  // namespace

std::string ParseDisplayOptions(int argc, char** argv, winlayer::DisplayOptions& out) {
  // Nothing from an earlier call survives, but after an error out still holds the options read
  // before the bad argument.
  out = winlayer::DisplayOptions{};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = nullptr;
    if (std::strcmp(arg, "--fullscreen") == 0) {
      out.fullscreen = true;
      continue;
    }
    if (std::strcmp(arg, "--scale") == 0) {
      if (i + 1 >= argc) return "--scale needs a number from 1 to 8";
      value = argv[++i];
    } else if (std::strncmp(arg, "--scale=", 8) == 0) {
      value = arg + 8;
    } else {
      return "unknown argument " + Quote(arg);
    }
    const auto k = winlayer::ParseScale(value);
    if (!k) return "--scale needs a whole number from 1 to 8, not " + Quote(value);
    out.scale = *k;
  }
  return {};
}
