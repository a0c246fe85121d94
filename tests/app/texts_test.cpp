// The characters of the program's texts: each set ascending, each character
// once, no control character; the frame's texts as the text pass draws them
// (numbers formatted in) within the frame's set; the characters a hand-made
// list once missed; the UTF-8 form the same set.
#include "app/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "game/game.h"
#include "game/rank.h"
#include "platform/gdi/cstring.h"
#include "render/renderer.h"
#include "tests/support/code_page.h"

namespace {

// The characters of a code page 936 text that `set` lacks, as "U+XXXX ...".
std::string Missing(const std::u32string& set, const std::string& gbk) {
  std::ostringstream out;
  for (char32_t c : GbkToUtf32(gbk))
    if (set.find(c) == std::u32string::npos) out << "U+" << std::hex << unsigned(c) << ' ';
  return out.str();
}

TEST(ProgramCharacters, EachSetIsAscendingWithEachCharacterOnceAndNoControlCharacter) {
  for (const std::u32string& set : {DrovaneFrameCharacters(), DrovaneProgramCharacters()}) {
    ASSERT_FALSE(set.empty());
    EXPECT_TRUE(std::adjacent_find(set.begin(), set.end(),
                                   [](char32_t a, char32_t b) { return a >= b; }) == set.end());
    EXPECT_GE(set.front(), U' ');
    EXPECT_EQ(set.find(U'\x7F'), std::u32string::npos);
  }
  const std::u32string program = DrovaneProgramCharacters();
  for (char32_t c : DrovaneFrameCharacters())
    EXPECT_NE(program.find(c), std::u32string::npos) << "U+" << std::hex << unsigned(c);
}

// What the text pass draws: its own texts with numbers of every shape
// formatted into the value lines, the status texts, the rank names.
TEST(ProgramCharacters, TheFramesTextsAsDrawnAreAmongTheFramesCharacters) {
  const std::u32string frame = DrovaneFrameCharacters();
  for (const char* text : FRAME_TEXTS) {
    const bool integer = std::string(text).find("%d") != std::string::npos;
    for (double v : {0.0, -12.5, 1234567.891, 9.9995}) {
      CString line;
      if (integer) {
        line.Format(text, static_cast<int>(v));
      } else {
        line.Format(text, v);
      }
      EXPECT_EQ(Missing(frame, static_cast<const char*>(line)), "") << GbkToUtf8(text);
    }
  }
  for (const char* text : STATUS_TEXTS) EXPECT_EQ(Missing(frame, text), "") << GbkToUtf8(text);
  for (const char* text : RANK_NAMES) EXPECT_EQ(Missing(frame, text), "") << GbkToUtf8(text);
}

// The About box's line, the system menu's two items and their accelerator:
// what the list the font check once had by hand lacked.
TEST(ProgramCharacters, HoldWhatTheHandMadeListLacked) {
  EXPECT_EQ(Missing(DrovaneProgramCharacters(), Utf8ToGbk(u8"街机游戏移动关闭CMFlt")), "");
}

TEST(ProgramCharacters, TheUtf8FormIsTheSameSet) {
  EXPECT_EQ(GbkToUtf32(Utf8ToGbk(DrovaneProgramCharactersUtf8())), DrovaneProgramCharacters());
}

}  // namespace
