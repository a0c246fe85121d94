// Prints what the layer's code page 936 conversions make of every two-byte
// code (lead 0x81..0xFE, trail 0x40..0xFE but 0x7F) and back, one line each:
//   CODE UTF-8-HEX BACK
// where BACK is Utf8ToGbk of the decoded text.  Built natively (glibc's
// iconv) and for WebAssembly (emscripten's, which cannot encode code page
// 936, so Utf8ToGbk encodes by the decoder's table turned round), so the two can be compared.
#include <cstdio>
#include <string>

#include "platform/gdi/cstring.h"
#include "tests/support/code_page.h"

namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    out += buf;
  }
  return out.empty() ? "-" : out;
}

}  // namespace

int main() {
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = GbkToUtf8(code);
      std::printf("%02X%02X %s %s\n", lead, trail, Hex(utf8).c_str(), Hex(Utf8ToGbk(utf8)).c_str());
    }
  }
  return 0;
}
