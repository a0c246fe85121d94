// Utf8ToGbk: by the C library's iconv where it encodes code page 936
// (glibc), else by the layer's decoder turned round (emscripten's C library
// decodes the code page but cannot encode it).
#include "tests/support/code_page.h"

#include <iconv.h>

#include <cstdint>
#include <unordered_map>

#include "platform/gdi/cstring.h"
#include "tests/support/utf8.h"

namespace {

// The names code page 936 goes by, most exact first: glibc knows "GBK" and
// "CP936", emscripten's C library "GBK" and "GB18030" but not "CP936".
constexpr const char* kCodePage936Names[] = {"GBK", "CP936", "GB18030"};

// One encoder for the whole run (the tests are single-threaded); -1 when the
// C library has none.
iconv_t Encoder() {
  static const iconv_t cd = [] {
    for (const char* name : kCodePage936Names) {
      const iconv_t d = iconv_open(name, "UTF-32LE");
      if (d != reinterpret_cast<iconv_t>(-1)) return d;
    }
    return reinterpret_cast<iconv_t>(-1);
  }();
  return cd;
}

// The decoder's table turned round, built once from every two-byte code
// (lead 0x81..0xFE, trail 0x40..0xFE but 0x7F) that decodes to one
// character; where two codes decode to one character, the lower code is kept.
const std::unordered_map<char32_t, std::uint16_t>& ReverseTable() {
  static const auto* table = [] {
    auto* t = new std::unordered_map<char32_t, std::uint16_t>;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        const std::u32string decoded =
            GbkToUtf32(std::string{static_cast<char>(lead), static_cast<char>(trail)});
        if (decoded.size() != 1 || decoded[0] == 0xFFFD) continue;
        t->emplace(decoded[0], static_cast<std::uint16_t>((lead << 8) | trail));
      }
    }
    // The euro sign is the single byte 0x80, as glibc encodes it.
    (*t)[0x20AC] = 0x80;
    return t;
  }();
  return *table;
}

}  // namespace

std::string Utf8ToGbk(const std::string& utf8) {
  std::string out;
  const iconv_t cd = Encoder();
  for (char32_t c : testsupport::DecodeUtf8(utf8)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      const auto& table = ReverseTable();
      const auto it = table.find(c);
      if (it == table.end()) {
        out += '?';
      } else if (it->second <= 0xFF) {
        out += static_cast<char>(it->second);
      } else {
        out += static_cast<char>(it->second >> 8);
        out += static_cast<char>(it->second & 0xFF);
      }
      continue;
    }
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                  static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
    char* inPtr = in;
    std::size_t inLeft = sizeof in;
    char buffer[8];
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      out += '?';
    } else {
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    }
  }
  return out;
}

std::string Utf8ToGbk(std::u8string_view utf8) {
  return Utf8ToGbk(std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}
