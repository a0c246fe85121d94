// The embedded face (face 0 of WenQuanYi Zen Hei cut down to the program's
// characters) renders exactly as the whole collection does: for every
// character the program can draw, at every pixel size up to past the largest
// the program uses, plain and emboldened, the same advance, the same bitmap
// position and the same coverage, and the face's metrics that the text
// system reads are the same.  A text is laid out from its glyphs' advances
// alone, so its drawing is then the same too.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/texts.h"
#include "tests/support/utf8.h"

namespace {

constexpr int kLargestPpem = 80;

std::u32string ReadCharacters(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return testsupport::DecodeUtf8(utf8);
}

struct Rendered {
  FT_Error error = 0;
  long advance = 0;
  int left = 0, top = 0;
  unsigned width = 0, rows = 0;
  std::vector<unsigned char> coverage;

  bool operator==(const Rendered&) const = default;
};

// As platform/gdi/font.cpp renders a glyph.
Rendered Render(FT_Face face, char32_t c, int ppem, bool embolden) {
  Rendered r;
  r.error = FT_Set_Pixel_Sizes(face, 0, ppem);
  if (r.error == 0)
    r.error =
        FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL);
  if (r.error != 0) return r;
  FT_GlyphSlot slot = face->glyph;
  if (embolden) FT_GlyphSlot_Embolden(slot);
  r.advance = slot->advance.x;
  r.error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
  if (r.error != 0) return r;
  r.left = slot->bitmap_left;
  r.top = slot->bitmap_top;
  r.width = slot->bitmap.width;
  r.rows = slot->bitmap.rows;
  for (unsigned row = 0; row < r.rows; ++row) {
    const unsigned char* line = slot->bitmap.buffer + static_cast<long>(row) * slot->bitmap.pitch;
    r.coverage.insert(r.coverage.end(), line, line + r.width);
  }
  return r;
}

class FontSubset : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FT_Init_FreeType(&m_library), 0);
    ASSERT_EQ(FT_New_Face(m_library, DROVANE_FULL_FONT, 0, &m_full), 0) << DROVANE_FULL_FONT;
    ASSERT_EQ(FT_New_Face(m_library, DROVANE_SUBSET_FONT, 0, &m_subset), 0) << DROVANE_SUBSET_FONT;
    m_characters = ReadCharacters(DROVANE_FONT_CHARACTERS);
    ASSERT_GT(m_characters.size(), 50u) << DROVANE_FONT_CHARACTERS;
  }
  void TearDown() override {
    if (m_subset) FT_Done_Face(m_subset);
    if (m_full) FT_Done_Face(m_full);
    if (m_library) FT_Done_FreeType(m_library);
  }

  FT_Library m_library = nullptr;
  FT_Face m_full = nullptr;
  FT_Face m_subset = nullptr;
  std::u32string m_characters;
};

TEST_F(FontSubset, HasEveryCharacterAndTheSameMetrics) {
  for (char32_t c : m_characters) {
    EXPECT_NE(FT_Get_Char_Index(m_full, c), 0u) << "U+" << std::hex << unsigned(c);
    EXPECT_NE(FT_Get_Char_Index(m_subset, c), 0u) << "U+" << std::hex << unsigned(c);
  }
  EXPECT_EQ(m_subset->units_per_EM, m_full->units_per_EM);
  EXPECT_EQ(m_subset->ascender, m_full->ascender);
  EXPECT_EQ(m_subset->descender, m_full->descender);
  EXPECT_EQ(m_subset->style_flags, m_full->style_flags);
  const auto* full = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_full, FT_SFNT_OS2));
  const auto* subset = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_subset, FT_SFNT_OS2));
  ASSERT_NE(full, nullptr);
  ASSERT_NE(subset, nullptr);
  EXPECT_EQ(subset->usWinAscent, full->usWinAscent);
  EXPECT_EQ(subset->usWinDescent, full->usWinDescent);
  EXPECT_EQ(subset->usWeightClass, full->usWeightClass);
}

// The characters the subset is cut for (read from the sources at build time,
// tools/web/program_characters.py) hold every character of the program's
// texts as the program itself gathers them.
TEST_F(FontSubset, HoldsEveryCharacterOfTheProgramsTexts) {
  const std::u32string program = DrovaneProgramCharacters();
  ASSERT_FALSE(program.empty());
  for (char32_t c : program) {
    EXPECT_NE(m_characters.find(c), std::u32string::npos) << "U+" << std::hex << unsigned(c);
    EXPECT_NE(FT_Get_Char_Index(m_subset, c), 0u) << "U+" << std::hex << unsigned(c);
  }
}

TEST_F(FontSubset, RendersEveryCharacterAsTheCollection) {
  int compared = 0;
  for (int ppem = 1; ppem <= kLargestPpem; ++ppem) {
    for (const bool embolden : {false, true}) {
      for (char32_t c : m_characters) {
        const Rendered full = Render(m_full, c, ppem, embolden);
        const Rendered subset = Render(m_subset, c, ppem, embolden);
        ASSERT_EQ(full.error, 0);
        EXPECT_TRUE(subset == full) << "U+" << std::hex << unsigned(c) << std::dec << " at " << ppem
                                    << " ppem" << (embolden ? ", emboldened" : "");
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, kLargestPpem * 2 * static_cast<int>(m_characters.size()));
}

}  // namespace
