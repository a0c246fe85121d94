// Names and words from outside as messages show them: nothing a terminal
// would obey gets through, and a readable name stays readable.
#include <gtest/gtest.h>

#include <string>

#include "platform/quote/shown.h"

namespace {

TEST(Quote, EscapedKeepsCharactersAndEscapesEveryControl) {
  using namespace std::string_literals;
  const struct {
    std::string in, want;
  } cases[] = {
      {"best.run", "best.run"},
      {"\x1b[31mred", "\\x1b[31mred"},                 // ESC
      {"a\nb\rc\td\x7f", "a\\x0ab\\x0dc\\x09d\\x7f"},  // line ends, tab, DEL
      {"nul\0x"s, "nul\\x00x"},
      {"back\\slash", "back\\\\slash"},
      {"\xe9\xa3\x9e.run", "\xe9\xa3\x9e.run"},  // a Chinese character in UTF-8 stays itself
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},                                // U+009B, the C1 CSI
      {"\xc2\xa0", "\xc2\xa0"},                        // U+00A0, the first after the C1s
      {"\xff\xfe", "\\xff\\xfe"},                      // no character
      {"\xe9\xa3", "\\xe9\\xa3"},                      // a character cut short
      {"\xc0\x9b", "\\xc0\\x9b"},                      // an overlong form
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},             // a surrogate
      {"\xf0\x9f\x9a\x80", "\xf0\x9f\x9a\x80"},        // four bytes
      {std::string(100, 'x'), std::string(100, 'x')},  // whole, not cut
  };
  for (const auto& c : cases) EXPECT_EQ(quote::Escaped(c.in), c.want) << c.want;
}

TEST(Quote, ShownCutsAWordAndEscapesAllButPrintableAscii) {
  EXPECT_EQ(quote::Shown("\x1b[2J"), "\\x1b[2J");
  EXPECT_EQ(quote::Shown("\xe9\xa3\x9e"), "\\xe9\\xa3\\x9e");
  EXPECT_EQ(quote::Shown(std::string(41, 'a')), std::string(40, 'a') + "...");
}

}  // namespace
