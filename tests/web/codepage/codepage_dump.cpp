// Prints what the layer's code page 936 conversions make of every single
// byte (0x00..0xFF, the euro sign's 0x80 among them) and every two-byte code
// (lead 0x81..0xFE, trail 0x40..0xFE but 0x7F) and back, one line each:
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

void Print(const std::string& code) {
  const std::string utf8 = GbkToUtf8(code);
  std::printf("%s %s %s\n", Hex(code).c_str(), Hex(utf8).c_str(), Hex(Utf8ToGbk(utf8)).c_str());
}

int main() {
  for (unsigned byte = 0x00; byte <= 0xFF; ++byte) Print(std::string(1, static_cast<char>(byte)));
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      Print(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  return 0;
}
